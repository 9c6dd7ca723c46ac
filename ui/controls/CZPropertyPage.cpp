/*
 * Passes the template id and parent on to CZCustomPage.
 */
#include "controls/CZPropertyPage.h"

CZPropertyPage::CZPropertyPage(int templateId, QWidget* parent) : CZCustomPage(templateId, parent) {}

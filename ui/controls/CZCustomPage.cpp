#include "controls/CZCustomPage.h"

#include "controls/SkinLook.h"

#include <QPainter>

CZCustomPage::CZCustomPage(int templateId, QWidget* parent) : QWidget(parent), m_templateId(templateId) { hide(); }

CZCustomPage::~CZCustomPage() = default;

void CZCustomPage::CreatePage(QWidget* sheet) {
    if (m_created) return;
    if (parentWidget() != sheet) setParent(sheet);
    setWindowFlags(Qt::Widget);  // a child, without caption or frame
    m_created = true;
    OnInitDialog();
}

BOOL CZCustomPage::ApplyPage() { return TRUE; }

BOOL CZCustomPage::OnInitDialog() {
    // Return and Escape are kept from closing anything by the sheet's key preview.
    return TRUE;
}

LRESULT CZCustomPage::WindowProc(UINT, WPARAM, LPARAM) { return 0; }

void CZCustomPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(Palette::kWindowFace));
}

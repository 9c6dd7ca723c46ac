/*
 * Builds a page row by row: each control is created as a child of the page and goes through one
 * placing step, which adds the label, sets both ids and rectangles, remembers the id pair and
 * moves m_top down a row. The remembered pairs are used at the end, once the labels have texts, to
 * copy each label's accessible name to its control.
 */
#include "pages/PageRows.h"

#include <QRegularExpressionValidator>

#include "controls/CZCheckBox.h"
#include "controls/CZComboBox.h"
#include "controls/CZEdit.h"
#include "controls/CZTransStatic.h"
#include "platform/ui/DialogItems.h"

namespace {

constexpr int kLabelLeft = 16;

}  // namespace

PageRows::PageRows(QWidget* page, int controlLeft) : m_page(page), m_controlLeft(controlLeft) {}

CZTransStatic* PageRows::Label(int labelId, int left, int width) {
    auto* label = new CZTransStatic(m_page);
    SetDlgCtrlID(label, labelId);
    // Three pixels down and six shorter: a 16 pixel label centred on the 22 pixel control.
    label->setGeometry(left, m_top + 3, width, kControlHeight - 6);
    return label;
}

void PageRows::Place(QWidget* control, int labelId, int controlId, int width) {
    // With the default m_controlLeft of 180 the label is 158 wide and ends at 174, six pixels
    // short of the control.
    Label(labelId, kLabelLeft, m_controlLeft - kLabelLeft - 6);
    SetDlgCtrlID(control, controlId);
    control->setGeometry(m_controlLeft, m_top, width, kControlHeight);
    m_named.emplace_back(labelId, controlId);
    NextRow();
}

CZEdit* PageRows::Edit(int labelId, int editId, int limit, bool digits) {
    auto* edit = new CZEdit(m_page);
    if (limit > 0) edit->setMaxLength(limit);
    // The pattern also matches an empty text, so the operator can clear the field.
    if (digits) edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
    Place(edit, labelId, editId, kControlWidth);
    return edit;
}

CZEdit* PageRows::PasswordEdit(int labelId, int editId, int limit) {
    CZEdit* edit = Edit(labelId, editId, limit);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

CZComboBox* PageRows::Combo(int labelId, int comboId) {
    auto* combo = new CZComboBox(m_page);
    Place(combo, labelId, comboId, kControlWidth);
    return combo;
}

CZCheckBox* PageRows::Check(int labelId, int boxId) {
    auto* box = new CZCheckBox(m_page);
    Place(box, labelId, boxId, kControlHeight);
    return box;
}

void PageRows::NameControlsAfterLabels() const {
    for (const auto& [labelId, controlId] : m_named) {
        QWidget* label = GetDlgItem(m_page, labelId);
        QWidget* control = GetDlgItem(m_page, controlId);
        if (label && control) control->setAccessibleName(label->accessibleName());
    }
}

/*
 * Creates the controls of a settings page as its children and later reads or selects their values
 * by id. Every builder goes through one helper that sets the id and rectangle and shows the
 * control; a page needs to keep only the ids, since the readers look each control up again through
 * GetDlgItem. Combo boxes carry each item's number as item data, which is what the value functions
 * read and match.
 */
#include "pages/SettingsPageControls.h"

#include <QGroupBox>
#include <QRegularExpressionValidator>

#include "controls/CImgButton.h"
#include "controls/CZCheckBox.h"
#include "controls/CZComboBox.h"
#include "controls/CZEdit.h"
#include "controls/CZRadioButton.h"
#include "controls/CZTransStatic.h"
#include "pages/PageControls.h"
#include "palette/LiveDialogPalette.h"
#include "platform/ui/DialogItems.h"

namespace {

template <class Control>
Control* Place(Control* control, int id, const QRect& rect) {
    SetDlgCtrlID(control, id);
    control->setGeometry(rect);
    // Qt leaves a child hidden when it is added to a page that is already visible, so it is shown
    // here.
    control->show();
    return control;
}

}  // namespace

CZTransStatic* AddPageLabel(QWidget* page, int id, const QRect& rect, const std::wstring& text) {
    auto* label = Place(new CZTransStatic(page), id, rect);
    label->SetWindowText(QString::fromStdWString(text));
    return label;
}

CZCheckBox* AddPageCheck(QWidget* page, int id, const QRect& rect, const std::wstring& text) {
    auto* check = Place(new CZCheckBox(page), id, rect);
    check->setText(QString::fromStdWString(text));
    check->setAccessibleName(QString::fromStdWString(text));
    return check;
}

CZRadioButton* AddPageRadio(QWidget* page, int id, const QRect& rect, const std::wstring& text) {
    auto* radio = Place(new CZRadioButton(page), id, rect);
    radio->SetBkColor(Palette::kSettingsRadioFace);
    radio->setText(QString::fromStdWString(text));
    radio->setAccessibleName(QString::fromStdWString(text));
    return radio;
}

CZComboBox* AddPageCombo(QWidget* page, int id, const QRect& rect, const std::wstring& name, const ComboItems& items) {
    auto* combo = Place(new CZComboBox(page), id, rect);
    for (const auto& [text, value] : items) combo->addItem(QString::fromStdWString(text), value);
    combo->setAccessibleName(QString::fromStdWString(name));
    return combo;
}

CZComboBox* AddPageArrowCombo(QWidget* page, int id, const QRect& rect, const std::wstring& name) {
    // The owner must add each item with its number as data, since ComboValue reads the data and
    // not the text.
    CZComboBox* combo = AddPageCombo(page, id, rect, name, {});
    combo->SetArrowImages("realtime\\cu_ptz_pre.jpg", "realtime\\cu_sel_ptz_pre.jpg");
    return combo;
}

CZEdit* AddPageEdit(QWidget* page, int id, const QRect& rect, const std::wstring& name, int limit, bool digitsOnly) {
    auto* edit = Place(new CZEdit(page), id, rect);
    edit->SetLimitText(static_cast<UINT>(limit));
    if (digitsOnly)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->setAccessibleName(QString::fromStdWString(name));
    return edit;
}

CImgButton* AddPageButton(QWidget* page, int id, const QRect& rect, const std::wstring& text,
                          const std::wstring& name) {
    auto* button = new CImgButton(12, page);
    button->SetImages("realtime\\cu_property_btn.jpg", "realtime\\cu_property_sel_btn.jpg", 0, 0, false);
    button->setText(QString::fromStdWString(text));
    button->setAccessibleName(QString::fromStdWString(name));
    // Placed last because Place shows the button, which by then has its pictures and texts.
    return Place(button, id, rect);
}

QGroupBox* AddPageGroup(QWidget* page, int id, const QRect& rect) {
    auto* group = Place(new QGroupBox(page), id, rect);
    // Put beneath its siblings, so the frame neither covers nor takes the clicks of controls that
    // were added before it.
    group->lower();
    return group;
}

int ComboValue(QWidget* page, int id) {
    // The cast from QWidget is unchecked: the id must belong to a CZComboBox.
    return GetComboSelValue(static_cast<const QComboBox*>(static_cast<CZComboBox*>(GetDlgItem(page, id))), true);
}

void SelectComboValue(QWidget* page, int id, int value) {
    SetComboSelValue(static_cast<CZComboBox*>(GetDlgItem(page, id)), value, true);
}

int CheckState(QWidget* page, int id) {
    QWidget* control = GetDlgItem(page, id);
    // Both kinds are tried because the id may name either; a missing control or one of another
    // kind reads as 0.
    if (auto* check = dynamic_cast<CZCheckBox*>(control)) return check->GetCheck();
    if (auto* radio = dynamic_cast<CZRadioButton*>(control)) return radio->GetCheck();
    return 0;
}

std::string EditTextUtf8(QWidget* page, int id) {
    auto* edit = static_cast<CZEdit*>(GetDlgItem(page, id));
    // toStdString gives UTF-8. A missing edit reads the same as an empty one.
    return edit ? edit->text().toStdString() : std::string();
}

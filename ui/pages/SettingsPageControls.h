#pragma once
// Building the controls of the settings pages of every plug-in: each control
// gets its id and, where it shows no text of its own, the accessible name of
// its label.
#include <QRect>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/DialogItems.h"

class CImgButton;
class CZCheckBox;
class CZComboBox;
class CZEdit;
class CZRadioButton;
class CZTransStatic;
class QGroupBox;
class QWidget;

using ComboItems = std::vector<std::pair<std::wstring, int>>;  // text and value

CZTransStatic* AddPageLabel(QWidget* page, int id, const QRect& rect, const std::wstring& text);
CZCheckBox* AddPageCheck(QWidget* page, int id, const QRect& rect, const std::wstring& text);
CZRadioButton* AddPageRadio(QWidget* page, int id, const QRect& rect, const std::wstring& text);
CZComboBox* AddPageCombo(QWidget* page, int id, const QRect& rect, const std::wstring& name, const ComboItems& items);
// A combo box with the pages' arrow pictures, empty: its owner fills it.
CZComboBox* AddPageArrowCombo(QWidget* page, int id, const QRect& rect, const std::wstring& name);
// `limit` in bytes; digits only when asked.
CZEdit* AddPageEdit(QWidget* page, int id, const QRect& rect, const std::wstring& name, int limit, bool digitsOnly);
// The property pages' button pictures.
CImgButton* AddPageButton(QWidget* page, int id, const QRect& rect, const std::wstring& text, const std::wstring& name);
QGroupBox* AddPageGroup(QWidget* page, int id, const QRect& rect);

// The page's control with the id, as the kind the page made.
template <class Control>
Control* PageControl(const QWidget* page, int id) {
    return static_cast<Control*>(GetDlgItem(page, id));
}

// The combo box's selected value, and selecting by value (the first item when none matches).
int ComboValue(QWidget* page, int id);
void SelectComboValue(QWidget* page, int id, int value);
int CheckState(QWidget* page, int id);
std::string EditTextUtf8(QWidget* page, int id);

#pragma once
// The one loop between a page's controls and its record: each binding's
// control (found by its id in the page) is filled from its wire field, and
// read back into a fresh record with the binding's check. User-interface
// thread only.
#include <vector>

#include "pages/FieldBinding.h"

class QComboBox;
class QWidget;

using FieldBindings = std::vector<FieldBinding>;

// Numbers as "%d", texts through the code page, check boxes by state, combo
// boxes with ShowComboValue.
void FillControls(QWidget* page, const FieldBindings& bindings, const void* record);

// Reading back, a combo box that is disabled or shows no selection leaves
// its field as it was (the edited record starts as the stored one).
// The result of reading the controls: null when every check passed, else the
// "public" key of the first failed check (the record is then incomplete).
struct ControlsRead {
    const char* failedKey = nullptr;
};
ControlsRead ReadControls(QWidget* page, const FieldBindings& bindings, void* record);

// The selected item's value: its data (byData) or its text as a decimal
// number; 0 when the combo box is disabled or nothing valid is selected.
int GetComboSelValue(const QComboBox* combo, bool byData);
// Selects the first item whose value is `value`, item 0 when none is; does
// nothing to a disabled combo box.
void SetComboSelValue(QComboBox* combo, int value, bool byData);
// As SetComboSelValue, but a value no item carries shows no selection, so the
// page neither shows nor sends a value the device did not report.
void ShowComboValue(QComboBox* combo, int value, bool byData);

#pragma once
// What the video pages share beyond the page layer: filling a combo box from
// a value list, and keeping a device value the list does not carry (it gets
// an item of its own, so an untouched page reads back what the device
// reported and an OK on it sends nothing).
#include <functional>
#include <string>

#include "pages/PageControls.h"
#include "plugins/rtvideo/models/VideoParamLists.h"

class QComboBox;
class QWidget;

void FillComboItems(QComboBox* combo, const ValueItems& items);

// Selects the item carrying `value`; without one, adds it (named `text`) and selects that.
void SelectKeepingValue(QComboBox* combo, int value, const std::wstring& text);

// After a load: each combo box binding whose selection is not the record's
// value gets that value as an item of its own (named by `textOf`) and selects it.
void KeepDeviceValues(QWidget* page, const FieldBindings& bindings, const void* record,
                      const std::function<std::wstring(int controlId, int value)>& textOf);

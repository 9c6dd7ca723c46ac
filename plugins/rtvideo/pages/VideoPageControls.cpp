/*
 * Fills combo boxes from value lists and gives a device value that its list lacks an item of its
 * own. Each item carries its number as item data, and lookups go by that data, not by text or
 * position. KeepDeviceValues compares each enabled box with the record's field and hands a
 * mismatch to SelectKeepingValue.
 */
#include "plugins/rtvideo/pages/VideoPageControls.h"

#include <QComboBox>

#include "platform/ui/DialogItems.h"

void FillComboItems(QComboBox* combo, const ValueItems& items) {
    if (!combo) return;
    for (const ValueItem& item : items) combo->addItem(QString::fromStdWString(item.text), item.value);
}

void SelectKeepingValue(QComboBox* combo, int value, const std::wstring& text) {
    if (!combo) return;
    const int index = combo->findData(value);
    if (index >= 0) {
        combo->setCurrentIndex(index);
        return;
    }
    combo->addItem(QString::fromStdWString(text), value);
    combo->setCurrentIndex(combo->count() - 1);
}

void KeepDeviceValues(QWidget* page, const FieldBindings& bindings, const void* record,
                      const std::function<std::wstring(int controlId, int value)>& textOf) {
    for (const FieldBinding& binding : bindings) {
        if (binding.kind != ControlKind::ComboByData) continue;
        auto* combo = qobject_cast<QComboBox*>(GetDlgItem(page, binding.controlId));
        if (!combo || !combo->isEnabled()) continue;
        const int value = FieldNumber(record, *binding.field);
        // The index check matters for 0: with nothing selected, currentData() is invalid and
        // converts to 0, so a record value of 0 would pass for selected.
        if (combo->currentIndex() >= 0 && combo->currentData().toInt() == value) continue;
        SelectKeepingValue(combo, value, textOf(binding.controlId, value));
    }
}

#include "plugins/rtvideo/pages/VideoPageControls.h"

#include <QComboBox>

#include "platform/ui/DialogItems.h"

void FillComboItems(QComboBox* combo, const ValueItems& items) {
    if (!combo) return;
    for (const ValueItem& item : items) combo->addItem(QString::fromStdWString(item.text), item.value);
}

void KeepDeviceValues(QWidget* page, const FieldBindings& bindings, const void* record,
                      const std::function<std::wstring(int controlId, int value)>& textOf) {
    for (const FieldBinding& binding : bindings) {
        if (binding.kind != ControlKind::ComboByData) continue;
        auto* combo = qobject_cast<QComboBox*>(GetDlgItem(page, binding.controlId));
        if (!combo || !combo->isEnabled()) continue;
        const int value = FieldNumber(record, *binding.field);
        if (combo->currentIndex() >= 0 && combo->currentData().toInt() == value) continue;
        combo->addItem(QString::fromStdWString(textOf(binding.controlId, value)), value);
        combo->setCurrentIndex(combo->count() - 1);
    }
}

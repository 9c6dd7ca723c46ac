/*
 * Carries a record into a page's controls and back, driven by the binding rows. Both directions
 * find each control by id and switch on its kind, while the FieldBinding functions convert the
 * values. Filling may leave a combo box without a selection, and reading relies on that to leave
 * its field untouched.
 */
#include "pages/PageControls.h"

#include <algorithm>

#include <QComboBox>
#include <QLineEdit>

#include "controls/CZCheckBox.h"
#include "platform/ui/DialogItems.h"

namespace {

bool ByData(ControlKind kind) { return kind == ControlKind::ComboByData; }

std::wstring EditText(QWidget* control) {
    auto* edit = qobject_cast<QLineEdit*>(control);
    return edit ? edit->text().toStdWString() : std::wstring();
}

}  // namespace

void FillControls(QWidget* page, const FieldBindings& bindings, const void* record) {
    for (const FieldBinding& binding : bindings) {
        QWidget* control = GetDlgItem(page, binding.controlId);
        // A page need not hold a control for each row; without one the row is skipped.
        if (!control) continue;
        switch (binding.kind) {
        case ControlKind::Edit:
            if (auto* edit = qobject_cast<QLineEdit*>(control))
                edit->setText(QString::fromStdWString(FieldText(record, *binding.field)));
            break;
        case ControlKind::CheckBox:
            if (auto* box = dynamic_cast<CZCheckBox*>(control)) {
                // Any nonzero number shows as checked, but reading the box back stores 1.
                box->SetCheck(FieldNumber(record, *binding.field) ? 1 : 0);
                box->repaint();
            }
            break;
        case ControlKind::ComboByData:
        case ControlKind::ComboByText:
            ShowComboValue(qobject_cast<QComboBox*>(control), FieldNumber(record, *binding.field),
                           ByData(binding.kind));
            break;
        }
    }
}

ControlsRead ReadControls(QWidget* page, const FieldBindings& bindings, void* record) {
    for (const FieldBinding& binding : bindings) {
        QWidget* control = GetDlgItem(page, binding.controlId);
        if (!control) continue;
        switch (binding.kind) {
        case ControlKind::Edit: {
            const std::wstring text = EditText(control);
            // Stops at the first failed check; the rows before it are already in the record, so a
            // record that comes back with a key is incomplete.
            if (const char* key = FailedCheckKey(binding.check, text)) return {key};
            StoreFieldText(record, *binding.field, text);
            break;
        }
        case ControlKind::CheckBox: {
            auto* box = dynamic_cast<CZCheckBox*>(control);
            StoreFieldNumber(record, *binding.field, box && box->GetCheck() ? 1 : 0);
            break;
        }
        case ControlKind::ComboByData:
        case ControlKind::ComboByText: {
            // A disabled box or one without a selection leaves the field as
            // the device reported it: an untouched OK changes nothing.
            auto* combo = qobject_cast<QComboBox*>(control);
            // GetComboSelValue returns 0 in these cases, which would be stored as if it had been
            // chosen.
            if (!combo || !combo->isEnabled() || combo->currentIndex() < 0) break;
            StoreFieldNumber(record, *binding.field, GetComboSelValue(combo, ByData(binding.kind)));
            break;
        }
        }
    }
    return {};
}

namespace {

int ItemValue(const QComboBox* combo, int index, bool byData) {
    if (byData) return combo->itemData(index).toInt();
    // The leading number counts: an item "25 fps" has the value 25, and an item without digits has
    // 0.
    return LeadingNumber(combo->itemText(index).toStdWString());
}

// The first item carrying the value, or -1.
int ItemIndex(const QComboBox* combo, int value, bool byData) {
    for (int i = 0; i < combo->count(); ++i)
        if (ItemValue(combo, i, byData) == value) return i;
    return -1;
}

}  // namespace

int GetComboSelValue(const QComboBox* combo, bool byData) {
    if (!combo || !combo->isEnabled()) return 0;
    const int index = combo->currentIndex();
    if (index < 0 || index >= combo->count()) return 0;
    return ItemValue(combo, index, byData);
}

void SetComboSelValue(QComboBox* combo, int value, bool byData) {
    if (!combo || !combo->isEnabled()) return;
    // A value no item carries selects the first item, unlike in ShowComboValue.
    combo->setCurrentIndex(std::max(ItemIndex(combo, value, byData), 0));
}

void ShowComboValue(QComboBox* combo, int value, bool byData) {
    if (!combo || !combo->isEnabled()) return;
    // An unknown value gives -1, which clears the selection, so ReadControls keeps the device's
    // number instead of replacing it with the first item's.
    combo->setCurrentIndex(ItemIndex(combo, value, byData));
}

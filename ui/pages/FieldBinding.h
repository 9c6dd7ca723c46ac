#pragma once
// One row per control of a parameter page: the wire row of the field it shows
// (device/config/ConfigTables.h, so page and request read the same offset,
// width and conversion), the control's id and kind, and the check its text
// must pass. The texts of a field and the checks are plain code here; the
// loop over a page's controls is in PageControls.h.
//
//   const FieldBinding kRows[] = {
//       {WireField(kPlatformFields, "cmsIp"), 2011, ControlKind::Edit, FieldCheck::IpText},
//       {WireField(kPlatformFields, "cmsPort"), 2012, ControlKind::Edit, FieldCheck::Port}};
#include <cstdint>
#include <string>
#include <vector>

#include "device/config/ConfigFields.h"

enum class ControlKind {
    Edit,         // a number as "%d" or a text
    CheckBox,     // 0 or 1
    ComboByData,  // the selected item's data
    ComboByText,  // the selected item's text as a decimal number
};

enum class FieldCheck {
    None,
    IpText,  // dotted IPv4 text, "public" / "p_ip_illegal"
    Port,    // 1 to 65535, "public" / "p_port_illegal"
};

struct FieldBinding {
    const FieldRule* field;
    int controlId;
    ControlKind kind;
    FieldCheck check = FieldCheck::None;
};

// The row of `table` for the wire element `element`. A name that is not in
// the table is a programming error: it stops the program at start-up.
const FieldRule* WireField(FieldList table, const char* element);

// Numbers as "%d", texts through the code page (AnsiToWide).
std::wstring FieldText(const void* record, const FieldRule& field);
// Numbers with the leading-decimal rule (wcstol base 10, 0 without digits),
// texts through the code page, cut to the field's width less one byte.
void StoreFieldText(void* record, const FieldRule& field, const std::wstring& text);
int32_t FieldNumber(const void* record, const FieldRule& field);
void StoreFieldNumber(void* record, const FieldRule& field, int32_t value);

// wcstol base 10: leading blanks and a sign accepted, stops at the first other
// character, 0 when there is no digit.
int32_t LeadingNumber(const std::wstring& text);
// Dotted text of exactly four numbers 0-255 that prints back the same, at
// most 15 characters; empty is invalid.
bool IsValidIpText(const std::wstring& text);
bool IsValidPortText(const std::wstring& text);

// The message key ("public" section) of a failed check, or null when the text passes.
const char* FailedCheckKey(FieldCheck check, const std::wstring& text);

// Each bound field of `edited` that reads as it did right after the controls
// showed the record (`shown`) takes the device's value back from `stored`,
// whole (texts included): a control that cannot hold the device's value (a
// text longer than its edit takes) changes nothing while it is left alone.
void KeepUntouchedFields(const std::vector<FieldBinding>& bindings, void* edited, const void* shown,
                         const void* stored);

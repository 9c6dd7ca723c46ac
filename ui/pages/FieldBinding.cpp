/*
 * Moves single fields between a raw record and text or numbers, each found by its rule's offset,
 * width and kind, and checks typed text before it is stored. Numbers and texts share the same
 * entry points, which branch on the kind. KeepUntouchedFields works afterwards on whole records,
 * undoing differences the controls alone caused.
 */
#include "pages/FieldBinding.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "common/StringUtil.h"

const FieldRule* WireField(FieldList table, const char* element) {
    for (const FieldRule& rule : table)
        if (std::strcmp(rule.element, element) == 0) return &rule;
    std::fprintf(stderr, "no wire field \"%s\" in the page's table\n", element);
    std::abort();
}

namespace {

bool IsNumber(const FieldRule& field) { return field.kind == FieldKind::Int || field.kind == FieldKind::Byte; }

}  // namespace

int32_t FieldNumber(const void* record, const FieldRule& field) {
    const char* at = static_cast<const char*>(record) + field.offset;
    // Read as unsigned, so 0xFF gives 255 and not -1.
    if (field.kind == FieldKind::Byte) return static_cast<uint8_t>(*at);
    int32_t value = 0;
    // Copied bytewise, since the offset need not be aligned for an int.
    std::memcpy(&value, at, sizeof value);
    return value;
}

void StoreFieldNumber(void* record, const FieldRule& field, int32_t value) {
    char* at = static_cast<char*>(record) + field.offset;
    // Keeps the low eight bits only: 300 is stored as 44, and the neighbouring bytes are left
    // alone.
    if (field.kind == FieldKind::Byte) {
        *reinterpret_cast<uint8_t*>(at) = static_cast<uint8_t>(value & 0xFF);
        return;
    }
    std::memcpy(at, &value, sizeof value);
}

std::wstring FieldText(const void* record, const FieldRule& field) {
    if (IsNumber(field)) return std::to_wstring(FieldNumber(record, field));
    const char* at = static_cast<const char*>(record) + field.offset;
    return AnsiToWide(TextFromField(at, field.width));
}

void StoreFieldText(void* record, const FieldRule& field, const std::wstring& text) {
    if (IsNumber(field)) {
        StoreFieldNumber(record, field, LeadingNumber(text));
        return;
    }
    CopyTextToField(static_cast<char*>(record) + field.offset, field.width, WideToAnsi(text).c_str());
}

int32_t LeadingNumber(const std::wstring& text) {
    // As the 32-bit wcstol of the device's own tools: out-of-range values stop at the limits.
    const long value = std::wcstol(text.c_str(), nullptr, 10);
    // Matters where long has 64 bits: 3000000000 becomes 2147483647 instead of wrapping in the
    // cast.
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

bool IsValidIpText(const std::wstring& wide) {
    const std::string text = WideToAnsi(wide);
    if (text.empty() || text.size() > 15) return false;
    int parts[4];
    if (std::sscanf(text.c_str(), "%d.%d.%d.%d", &parts[0], &parts[1], &parts[2], &parts[3]) != 4) return false;
    char printed[64];
    std::snprintf(printed, sizeof printed, "%d.%d.%d.%d", parts[0], parts[1], parts[2], parts[3]);
    if (text != printed) return false;
    // A negative part such as -1 prints back unchanged, so it gets this far; as unsigned it is far
    // above 255 and fails.
    for (int part : parts)
        if (static_cast<unsigned>(part) > 255) return false;
    return true;
}

bool IsValidPortText(const std::wstring& text) {
    const long value = std::wcstol(text.c_str(), nullptr, 10);
    return value >= 1 && value <= 65535;
}

const char* FailedCheckKey(FieldCheck check, const std::wstring& text) {
    switch (check) {
    case FieldCheck::IpText:
        return IsValidIpText(text) ? nullptr : "p_ip_illegal";
    case FieldCheck::Port:
        return IsValidPortText(text) ? nullptr : "p_port_illegal";
    case FieldCheck::None:
        break;
    }
    return nullptr;
}

void KeepUntouchedFields(const std::vector<FieldBinding>& bindings, void* edited, const void* shown,
                         const void* stored) {
    for (const FieldBinding& binding : bindings) {
        const size_t at = binding.field->offset, width = binding.field->width;
        char* field = static_cast<char*>(edited) + at;
        // All three records must share one layout. Where edited equals shown nothing was edited,
        // so the stored bytes win even if shown had lost part of them.
        if (std::memcmp(field, static_cast<const char*>(shown) + at, width) == 0)
            std::memcpy(field, static_cast<const char*>(stored) + at, width);
    }
}

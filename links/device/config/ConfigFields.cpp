/*
 * Converts between plain C records and XML child elements, driven by FieldRule rows that give an
 * element name, byte offset, width and kind. Writing turns each field into UTF-8 text, and reading
 * does the reverse, skipping absent elements. Area lists are built on the same two routines with a
 * small table for one rectangle. Nothing checks a rule against the record, so a table must be
 * paired with the type it was made for.
 */
#include "device/config/ConfigFields.h"

#include <cstring>
#include <string>

#include "common/StringUtil.h"
#include "device/DeviceRequest.h"
#include "device/config/ConfigRecords.h"
#include "xml/IZXmlParser.h"

namespace {

const char* FieldAt(const void* record, const FieldRule& rule) {
    return static_cast<const char*>(record) + rule.offset;
}

char* FieldAt(void* record, const FieldRule& rule) { return static_cast<char*>(record) + rule.offset; }

std::string FieldText(const void* record, const FieldRule& rule) {
    const char* field = FieldAt(record, rule);
    switch (rule.kind) {
    case FieldKind::Int: {
        int32_t value;
        // Copied bytewise, so the field's address needs no particular alignment.
        std::memcpy(&value, field, sizeof value);
        return IntToStr(value);
    }
    case FieldKind::Byte:
        // The cast to unsigned comes first, so a stored 0xFF is written as 255 and not -1.
        return IntToStr(static_cast<uint8_t>(*field));
    case FieldKind::Raw:
        // Raw text goes out without the ANSI to UTF-8 conversion that the two Text kinds get
        // below.
        return TextFromField(field, rule.width);
    case FieldKind::Text:
    case FieldKind::TextOrEmpty:
        break;
    }
    return AnsiToUtf8(TextFromField(field, rule.width));
}

}  // namespace

void WriteFields(IZXmlParser* parser, IZXmlElement* parent, const void* record, FieldList fields) {
    if (!parser || !parent) return;
    for (const FieldRule& rule : fields) parser->AddChildText(parent, rule.element, FieldText(record, rule).c_str());
}

// Tests presence only: an empty element counts, and an optional one is never asked for.
bool HasFields(IZXmlElement* parent, FieldList fields) {
    if (!parent) return false;
    for (const FieldRule& rule : fields)
        if (!rule.optional && !parent->FirstChildElement(rule.element)) return false;
    return true;
}

void ReadFields(IZXmlElement* parent, void* record, FieldList fields) {
    for (const FieldRule& rule : fields) {
        const char* text = ChildText(parent, rule.element);
        // An absent element is no error here; callers that need it run HasFields first.
        if (!text) continue;
        char* field = FieldAt(record, rule);
        switch (rule.kind) {
        case FieldKind::Int: {
            int32_t value = StrToInt(text);
            std::memcpy(field, &value, sizeof value);
            break;
        }
        // Keeps the low eight bits: 255 stays 255, while 256 becomes 0.
        case FieldKind::Byte:
            *reinterpret_cast<uint8_t*>(field) = static_cast<uint8_t>(StrToInt(text) & 0xFF);
            break;
        case FieldKind::Text:
            // Texts are always left terminated within their width.
            if (*text) CopyTextToField(field, rule.width, Utf8ToAnsi(text).c_str());
            break;
        // An empty element clears the field, whereas for Text it leaves the old value.
        case FieldKind::TextOrEmpty:
            CopyTextToField(field, rule.width, Utf8ToAnsi(text).c_str());
            break;
        case FieldKind::Raw:
            CopyTextToField(field, rule.width, text);
            break;
        }
    }
}

bool IsElement(IZXmlElement* element, const char* name) {
    const char* actual = element ? element->GetName() : nullptr;
    return actual && std::strcmp(actual, name) == 0;
}

namespace {

const FieldRule kRectFields[] = {
    ZEVO_INT(AreaRect, left),
    ZEVO_INT(AreaRect, top),
    ZEVO_INT(AreaRect, right),
    ZEVO_INT(AreaRect, bottom),
};

}  // namespace

// Returns the list element so that the caller can add attributes, or null when nothing was
// written.
IZXmlElement* WriteAreas(IZXmlParser* parser, IZXmlElement* parent, const char* areaName, const AreaRect* areas,
                         int32_t count) {
    if (!parser || !parent || count <= 0) return nullptr;
    // The record holds five areas; a larger count cannot send more than there are.
    if (count > kMaxAreas) count = kMaxAreas;
    IZXmlElement* area = parser->AddChildText(parent, areaName, "");
    if (!area) return nullptr;
    for (int32_t i = 0; i < count; ++i) {
        IZXmlElement* rect = parser->AddChildText(area, "rect", "");
        WriteFields(parser, rect, &areas[i], kRectFields);
    }
    return area;
}

// Without the area element, areas and count stay as they were; an empty one sets count to 0. Rects
// beyond kMaxAreas are ignored, and entries past the new count keep their old contents.
void ReadAreas(IZXmlElement* parent, const char* areaName, AreaRect* areas, int32_t& count) {
    IZXmlElement* area = parent ? parent->FirstChildElement(areaName) : nullptr;
    if (!area) return;
    int32_t read = 0;
    for (IZXmlElement* rect = area->FirstChildElement("rect"); rect && read < kMaxAreas;
         rect = rect->NextSiblingElement()) {
        // Missing coordinates read as 0, so each rect keeps its place in the list.
        AreaRect value{};
        ReadFields(rect, &value, kRectFields);
        areas[read++] = value;
    }
    count = read;
}

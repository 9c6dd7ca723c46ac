#pragma once
// The request and answer mapping of the configuration records, one table row
// per field: its element name, where it sits in the record, and how it
// travels. A field's rule is read in this one place for both directions.
//
//   const FieldRule kPtzFields[] = {ZEVO_INT(PTZParameter, baudRate), ...};
//   WriteFields(parser, root, &record, kPtzFields);
//   if (!HasFields(message, kPtzFields)) return refused;
//   ReadFields(message, &record, kPtzFields);
#include <cstddef>
#include <cstdint>

#include "xml/XmlForward.h"

enum class FieldKind {
    Int,          // decimal; read with the leading-integer rule
    Byte,         // decimal of an unsigned byte; read into its low eight bits
    Text,         // code-page converted; an answer element without text leaves the field
    TextOrEmpty,  // code-page converted; an answer element without text empties the field
    Raw,          // travels unconverted; an answer element without text empties the field
};

struct FieldRule {
    const char* element;
    size_t offset;
    size_t width;  // bytes of the field
    FieldKind kind;
    bool optional;  // an answer may lack it without failing a Get that requires its fields
};

#define ZEVO_FIELD(Record, member, kind) \
    FieldRule { #member, offsetof(Record, member), sizeof(Record::member), kind, false }
#define ZEVO_INT(Record, member) ZEVO_FIELD(Record, member, FieldKind::Int)
#define ZEVO_BYTE(Record, member) ZEVO_FIELD(Record, member, FieldKind::Byte)
#define ZEVO_TEXT(Record, member) ZEVO_FIELD(Record, member, FieldKind::Text)
#define ZEVO_OPTIONAL(Record, member, kind) \
    FieldRule { #member, offsetof(Record, member), sizeof(Record::member), kind, true }

struct FieldList {
    const FieldRule* rules;
    size_t count;
    template <size_t N>
    constexpr FieldList(const FieldRule (&table)[N]) : rules(table), count(N) {}
    constexpr FieldList() : rules(nullptr), count(0) {}
    const FieldRule* begin() const { return rules; }
    const FieldRule* end() const { return rules + count; }
};

// Appends one child of `parent` per rule, in table order.
void WriteFields(IZXmlParser* parser, IZXmlElement* parent, const void* record, FieldList fields);
// Whether `parent` has every field that is not optional.
bool HasFields(IZXmlElement* parent, FieldList fields);
// Stores every field `parent` carries; the others keep their values.
void ReadFields(IZXmlElement* parent, void* record, FieldList fields);

// Whether the element is named `name` (siblings of any name follow a list's first entry).
bool IsElement(IZXmlElement* element, const char* name);

// Rectangle lists: `rect` children with left, top, right, bottom.
struct AreaRect;
// Appends `areaName` with one `rect` per area when count > 0; returns the area element.
IZXmlElement* WriteAreas(IZXmlParser* parser, IZXmlElement* parent, const char* areaName, const AreaRect* areas,
                         int32_t count);
// When `areaName` exists: fills up to five areas from its rects and sets the count.
void ReadAreas(IZXmlElement* parent, const char* areaName, AreaRect* areas, int32_t& count);

#pragma once
// Reading the fields of the wall's CMS answers and notices: a child's text,
// its value as a decimal (a text that is not a number gives 0), and the cell
// records that answers and notices share.
#include <cstddef>
#include <initializer_list>

#include "plugins/tvwall/models/WallRecords.h"

class IZXmlElement;

// The child's text ("" when it has none); null when there is no such child.
const char* WallChildText(IZXmlElement* element, const char* name);
bool WallHasChildren(IZXmlElement* element, std::initializer_list<const char*> names);
// The child's value read as a decimal; 0 when the text is not a number, `missing` when there is no child.
long long WallChildInt(IZXmlElement* element, const char* name, long long missing = 0);
// A fraction of the wall (a screen's place or size): clamped to [0, 1], 0 when
// the child or its number is missing; false when the text reads as NaN or an
// infinity, which no screen can be placed by.
bool WallChildFraction(IZXmlElement* element, const char* name, float& fraction);
// Copies the child's text into a fixed field (cut to fit, "" when missing).
void WallChildToField(IZXmlElement* element, const char* name, char* field, size_t size);

// A cell record from a "division" child (or a full-screen element): the
// division number when `withNumber`, encoder name, channel, level and result.
void ReadDivisionFields(IZXmlElement* element, bool withNumber, ST_DIVISION_INFO& division);
// A record that names no cell: division number -1, all else 0.
ST_DIVISION_INFO EmptyDivision();

#pragma once
// One fixed text field of a record copied into another's: the text up to the
// source's first zero or its width, cut to fit as CopyTextToField cuts.
#include <cstddef>

#include "common/StringUtil.h"

template <size_t ToSize, size_t FromSize>
void CopyField(char (&to)[ToSize], const char (&from)[FromSize]) {
    CopyTextToField(to, ToSize, TextFromField(from, FromSize).c_str());
}

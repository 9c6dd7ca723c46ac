/*
 * Decodes the field as ANSI to wide text, then to UTF-8.
 */
#include "simpletool/models/DecoderText.h"

#include "common/StringUtil.h"

std::string DecoderText(const char* field, size_t size) { return WideToUtf8(AnsiToWide(TextFromField(field, size))); }

#pragma once
// Reading the simulator's configuration files: their text and their
// elements' attributes.
#include <optional>
#include <string>

class TiXmlElement;

namespace cmssim {

// The file's whole text; nothing, with the reason in `error`, when it cannot be opened.
std::optional<std::string> ReadConfigText(const std::string& path, std::string& error);

// The attribute's text; `fallback` when the element has none.
std::string TextAttribute(const TiXmlElement& element, const char* name, const std::string& fallback = std::string());

// The attribute as a number (decimal, 0x hexadecimal or 0 octal) into
// `value`, which stays as it is when the element has none; false, with the
// reason in `error`, when it is not a number.
bool NumberAttribute(const TiXmlElement& element, const char* name, long long& value, std::string& error);
bool NumberAttribute(const TiXmlElement& element, const char* name, int& value, std::string& error);

}  // namespace cmssim

#pragma once
// The one filler of the templates in the language files ("Reconnecting...
// attempt %d", "%s[%s]%s"). A template is data from a file, never a printf
// format, so one rule set serves every text:
//   "%%"                    a percent sign;
//   "%s"                    the next text value;
//   "%d", "%i", "%u"        the next number (flags "-+ 0" and a width may
//                           stand between, as in "%3d", and are ignored);
//   a placeholder whose values have run out, and every other "%", stays as
//   written, so a changed file can never make a text read a value it was
//   not given.
//
//   FillTemplate(L"%s[%s]%s", {L"dev", L"cam"}, {})  ->  L"dev[cam]%s"
//   FillTemplate("Error (%d)", {}, {-8003})          ->  "Error (-8003)"
#include <string>
#include <vector>

std::wstring FillTemplate(const std::wstring& text, const std::vector<std::wstring>& texts,
                          const std::vector<long long>& numbers);
// The same on UTF-8 texts.
std::string FillTemplate(const std::string& text, const std::vector<std::string>& texts,
                         const std::vector<long long>& numbers);

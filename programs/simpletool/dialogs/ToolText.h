#pragma once
// The set-up tool's texts: the keys of section "simpletool" of the language
// files (the client's language, language/LanguageFiles.h).
#include <QString>

QString ToolText(const char* key);
// A form's label: the text and the language's colon.
QString ToolLabel(const char* key);

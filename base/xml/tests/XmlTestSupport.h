#pragma once
// Helpers the XML tests share: a private folder, file access, and xmllint as
// an outside parser.
#include <string>

#include "xml/IZXmlParser.h"
#include "xml/ZXmlPtr.h"

// A folder of this test process below the artifact folder, made on first use.
std::string TestFolder();
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
// The whole printed document.
std::string PrintedText(IZXmlDocument* document);
// Empty when xmllint accepts the file, else its complaint. Fails the test
// (naming the package) when xmllint is not installed.
std::string XmllintComplaint(const std::string& path);
// Files left in a folder whose names contain ".tmp" (unfinished saves).
int CountTemporaryFiles(const std::string& folder);

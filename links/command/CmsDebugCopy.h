#pragma once
// Debug copies of CMS requests and answers: "<name>_S.xml" for a request,
// "<name>.xml" for an answer, in $XDG_STATE_HOME/zevo/test_status/
// (~/.local/state/zevo/test_status/ by default). Copies are made only while
// that folder exists, is a real folder of this user and is private to them
// (0700); passwords and session ids, in elements and attributes, are blanked
// in the copy. Every failure is
// silent: a debug copy never changes what the caller does.
#include <string>

class IZXmlDocument;

// The folder when copies are on ("" when off), ending with "/".
std::string CmsDebugCopyFolder();
// Saves a copy of `message` as `fileName` (a plain name, no folders) in the folder.
void SaveCmsDebugCopy(IZXmlDocument* message, const std::string& fileName);
// Whether an element or attribute of that name holds a secret that copies
// leave empty: its name contains "password", "passwd", "pwd" or "sessionid"
// in any case.
bool IsSecretFieldName(const char* name);

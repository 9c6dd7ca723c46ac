#pragma once
// The folders the live and the recorded-video views write recordings and
// snapshots into: keys "rec_path" and "photo_path" of section "realtime".
#include <string>

class ICuConfig;

// Whether the folder exists (creating it and its missing parents, private to
// the user, 0700, when it does not).
bool EnsurePrivateFolder(const std::string& folder);

// Makes both folders usable: a missing key gets the plug-in's own folder
// (`pluginFolder` ends in "/") followed by "record" or "photo", written back;
// a folder that cannot be made gives way to that one, written back too.
void EnsureMediaFolders(ICuConfig* config, const std::string& pluginFolder);

// The folder of `key` ("rec_path" or "photo_path"), made usable first when it
// is not an existing folder; without settings the plug-in's own one.
std::string MediaFolder(ICuConfig* config, const char* key, const std::string& pluginFolder);

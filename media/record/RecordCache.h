#pragma once
// Where playback caches live and when one is used again: the folder "cache"
// in the plug-in's folder holds one ".buf"/".cue" pair per played record,
// named after the fields that identify the record.
#include <cstdint>
#include <string>

#include "common/ZevoExport.h"
#include "record/CFileEdit.h"

// The cache folder inside `moduleDir`, created when missing; ends with "/".
ZEVO_EXPORT std::string RecordCacheFolder(const std::string& moduleDir);

// "<folder><begin>-<record type>-<channel>-<store type>-P". The texts come from
// outside (the CMS): every character that is not a letter, digit, "-" or "_"
// becomes "_", so the name stays one file in the folder.
ZEVO_EXPORT std::string RecordCacheBaseName(const std::string& folder, const std::string& beginTime, int recordType,
                                            const std::string& channelId, int storeType);

enum class CacheReuse { kReused, kFresh };

// The reuse check of a playback start: sets the writer's base name and looks at
// the pair. A pair whose last entry is the end entry at `endTime` (seconds since
// 1970 UTC) is complete: it is closed and reused. Anything else (an incomplete
// pair, or one of the two files without its partner) is deleted, so the session
// can create the pair anew.
ZEVO_EXPORT CacheReuse CheckCacheReuse(CFileEdit& writer, const std::string& baseName, uint64_t endTime);

#pragma once
// Decoder adapter names as channel records carry them. The names come from the
// CMS, files and favourites, so only the system's known adapters are ever
// turned into a library path; anything else is refused.
#include <string>

// The known adapter's own spelling for `name` (compared ignoring case), or ""
// for a name that is not one of the system's adapters.
std::string KnownAdapterName(const std::string& name);

// The vendor stream kind the stream object converts frames for (0 for any
// other name).
int StreamKindOfAdapter(const std::string& name);

// Whether a session of this adapter waits for the first key frame that carries
// a picture size before it starts the decoder.
bool AdapterWaitsForPictureSize(const std::string& name);

// Whether frames go through the paced pump (the maker's adapter only).
bool IsMakerAdapter(const std::string& name);

// The adapter library that decodes channels of `name`: the HBN, BSM and RWK
// streams are decoded by the maker's adapter.
std::string DecodingAdapterName(const std::string& name);

// "<folder><NAME>/<NAME>.so" for a known adapter, "" for any other name.
// `folder` ends with "/".
std::string AdapterLibraryPath(const std::string& folder, const std::string& name);

// The adapter that plays a recording file, told by its name (compared in
// upper case): "_HIK_" or ".HIK" the HIK adapter, then "_DAH_"/".DAH",
// "_HBN_"/".HBN", "_XMT_"/".XMT" likewise; the maker's Matroska and AVI
// recordings and other container files (".MKV", ".AVI", ".MP4" at the end)
// play through the HBN adapter's file reading. "" for any other name.
std::string AdapterOfRecordingPath(const std::string& path);

// Whether a file dropped on the player is one it opens: its name ends in one
// of the extensions above (without regard to case).
bool IsPlayableRecordingName(const std::string& path);

#pragma once

#include <string>

// "%41" and the like turned back into their bytes; a '%' without two hex digits stays.
std::string PercentDecode(const std::string& text);

// The URL with everything from the start of its authority up to its last '@' left out,
// whatever its shape, and without the query parameters named like passwords
// ("?user=admin&password=..." keeps "?user=admin"); safe to log.
std::string UrlWithoutCredentials(const std::string& url);

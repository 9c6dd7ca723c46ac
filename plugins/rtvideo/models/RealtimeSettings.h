#pragma once
// Reading and writing the keys of section "realtime" of cu_config.xml: a
// missing key takes the caller's default, numbers are decimal text.
#include <string>

class ICuConfig;

constexpr const char* kRealtimeSection = "realtime";

int ReadRealtimeInt(ICuConfig* config, const char* key, int fallback);
std::string ReadRealtimeText(ICuConfig* config, const char* key, const std::string& fallback);
void WriteRealtimeInt(ICuConfig* config, const char* key, int value);
void WriteRealtimeText(ICuConfig* config, const char* key, const std::string& value);

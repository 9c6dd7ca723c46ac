/*
 * Wraps the configuration object so that callers may pass null: reads then return the fallback and
 * writes do nothing.
 */
#include "plugins/rtvideo/models/RealtimeSettings.h"

#include "common/StringUtil.h"
#include "xml/ICuConfig.h"

int ReadRealtimeInt(ICuConfig* config, const char* key, int fallback) {
    const char* value = config ? config->GetValue(kRealtimeSection, key) : nullptr;
    return value ? StrToInt(value) : fallback;
}

std::string ReadRealtimeText(ICuConfig* config, const char* key, const std::string& fallback) {
    const char* value = config ? config->GetValue(kRealtimeSection, key) : nullptr;
    // The text is copied, so the result does not depend on memory behind the configuration's
    // pointer. An empty value still counts as present and beats the fallback.
    return value ? std::string(value) : fallback;
}

void WriteRealtimeInt(ICuConfig* config, const char* key, int value) {
    if (config) config->SetValue(kRealtimeSection, key, std::to_string(value).c_str());
}

void WriteRealtimeText(ICuConfig* config, const char* key, const std::string& value) {
    if (config) config->SetValue(kRealtimeSection, key, value.c_str());
}

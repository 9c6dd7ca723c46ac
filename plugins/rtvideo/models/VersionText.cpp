/*
 * Formats the low 32 bits of a number as a four-part version, one decimal part per byte, either
 * directly or from a number kept as text in the configuration.
 */
#include "plugins/rtvideo/models/VersionText.h"

#include <cstdint>
#include <cstdlib>

#include "xml/ICuConfig.h"

std::string VersionText(unsigned long long number) {
    // Bits above the low 32 are dropped here.
    const uint32_t value = static_cast<uint32_t>(number);
    return "V" + std::to_string(value >> 24 & 0xFF) + "." + std::to_string(value >> 16 & 0xFF) + "." +
           std::to_string(value >> 8 & 0xFF) + "." + std::to_string(value & 0xFF);
}

std::string CuLoginVersionText(ICuConfig* config, const char* key) {
    const char* value = config ? config->GetValue("culogin", key) : nullptr;
    return VersionText(value ? std::strtoull(value, nullptr, 10) : 0);
}

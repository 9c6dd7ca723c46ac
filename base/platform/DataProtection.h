#pragma once
// Keeps secrets (remembered passwords) unreadable at rest, in place of the
// Windows data-protection functions: libsodium's secret box with a random key
// of the user's own, kept in a 0600 file in the user's config folder.
#include <cstdint>
#include <string>
#include <vector>

class DataProtector {
public:
    // Uses the key file at `keyPath`, creating it with a new random key when missing.
    explicit DataProtector(std::string keyPath);

    // Seals `plain`. False when the key cannot be had.
    bool Protect(const std::vector<uint8_t>& plain, std::vector<uint8_t>& sealed);
    // Opens what Protect sealed with the same key. False for anything else
    // (another key, changed or cut bytes).
    bool Unprotect(const std::vector<uint8_t>& sealed, std::vector<uint8_t>& plain);


private:
    bool LoadKey();

    std::string m_keyPath;
    std::vector<uint8_t> m_key;
};

// The user's key file: data.key in UserConfigDir().
std::string DefaultDataKeyPath();
// Protect and Unprotect with the user's key.
bool ProtectData(const std::vector<uint8_t>& plain, std::vector<uint8_t>& sealed);
bool UnprotectData(const std::vector<uint8_t>& sealed, std::vector<uint8_t>& plain);

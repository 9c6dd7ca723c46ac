/*
 * Seals and opens byte vectors with a key that LoadKey fetches on first need and m_key then holds
 * for the object's life. Protect and Unprotect both go through LoadKey, which creates the key file
 * or reads the existing one. The free functions build a new protector for each call, so nothing is
 * cached between calls.
 */
#include "platform/DataProtection.h"

#include "platform/FdIo.h"
#include "platform/PrivateFile.h"
#include "platform/UserFolders.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sealed form: "ZDP1", the nonce, then the secret box (MAC and cipher text).
const uint8_t kMagic[4] = {'Z', 'D', 'P', '1'};

}  // namespace

DataProtector::DataProtector(std::string keyPath) : m_keyPath(std::move(keyPath)) {}

bool DataProtector::LoadKey() {
    if (!m_key.empty()) return true;
    if (sodium_init() < 0 || m_keyPath.empty()) return false;
    std::vector<uint8_t> key(crypto_secretbox_KEYBYTES);

    int fd = OpenPrivateFile(m_keyPath.c_str(), PrivateFileMode::CreateNew);
    if (fd >= 0) {
        randombytes_buf(key.data(), key.size());
        bool ok = fchmod(fd, 0600) == 0 && WriteFully(fd, key.data(), key.size()) && fsync(fd) == 0;
        // close comes first in the expression so that the descriptor is released even when an
        // earlier step failed.
        ok = close(fd) == 0 && ok;
        if (!ok) {
            // A partial key file left behind would send later calls down the EEXIST path, where
            // the size test fails.
            unlink(m_keyPath.c_str());
            return false;
        }
        m_key = key;
        return true;
    }
    if (errno != EEXIST) return false;

    fd = OpenPrivateFile(m_keyPath.c_str(), PrivateFileMode::ReadOnly);
    if (fd < 0) return false;
    struct stat st {};
    // Only a key that nobody else could have read or planted is used.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 0077) == 0 &&
              static_cast<size_t>(st.st_size) == key.size() && ReadFully(fd, key.data(), key.size());
    close(fd);
    if (!ok) return false;
    m_key = key;
    return true;
}

bool DataProtector::Protect(const std::vector<uint8_t>& plain, std::vector<uint8_t>& sealed) {
    if (!LoadKey()) return false;
    sealed.assign(sizeof kMagic + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), 0);
    std::memcpy(sealed.data(), kMagic, sizeof kMagic);
    uint8_t* nonce = sealed.data() + sizeof kMagic;
    // A fresh nonce for each seal: a secret box must not reuse one under the same key. It needs no
    // secrecy, so it travels in front of the box.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, plain.data(), plain.size(), nonce, m_key.data());
    return true;
}

bool DataProtector::Unprotect(const std::vector<uint8_t>& sealed, std::vector<uint8_t>& plain) {
    const size_t header = sizeof kMagic + crypto_secretbox_NONCEBYTES;
    // At least 4 + 24 + 16 = 44 bytes, the size of a sealed empty input; this also keeps the
    // subtraction below from wrapping. Testing before LoadKey means malformed input creates no key
    // file.
    if (sealed.size() < header + crypto_secretbox_MACBYTES || std::memcmp(sealed.data(), kMagic, sizeof kMagic) != 0)
        return false;
    if (!LoadKey()) return false;
    const uint8_t* nonce = sealed.data() + sizeof kMagic;
    std::vector<uint8_t> out(sealed.size() - header - crypto_secretbox_MACBYTES);
    if (crypto_secretbox_open_easy(out.data(), sealed.data() + header, sealed.size() - header, nonce, m_key.data()) !=
        0)
        return false;
    // Replaced only after the MAC has verified; on failure the caller's vector keeps its old
    // content.
    plain.swap(out);
    return true;
}

std::string DefaultDataKeyPath() {
    std::string folder = UserConfigDir();
    return folder.empty() ? std::string() : folder + "data.key";
}

bool ProtectData(const std::vector<uint8_t>& plain, std::vector<uint8_t>& sealed) {
    DataProtector protector(DefaultDataKeyPath());
    return protector.Protect(plain, sealed);
}

bool UnprotectData(const std::vector<uint8_t>& sealed, std::vector<uint8_t>& plain) {
    DataProtector protector(DefaultDataKeyPath());
    return protector.Unprotect(sealed, plain);
}

#include "rtsp/Authenticator.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <random>

#include "common/Base64.h"
#include "rtsp/Md5.h"

namespace rtsp {

namespace {

constexpr size_t kMaxChallengeValue = 1024;

// Reads the parameters of a challenge ("realm="x", nonce=y, ...") after its scheme.
bool ReadParameters(const std::string& text, size_t pos, std::vector<std::pair<std::string, std::string>>& out) {
    while (pos < text.size()) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == ',' || text[pos] == '\t')) ++pos;
        if (pos >= text.size()) break;
        size_t nameStart = pos;
        while (pos < text.size() && text[pos] != '=' && text[pos] != ',' && text[pos] != ' ') ++pos;
        std::string name = text.substr(nameStart, pos - nameStart);
        while (pos < text.size() && text[pos] == ' ') ++pos;
        if (pos >= text.size() || text[pos] != '=') {
            out.emplace_back(name, "");
            continue;
        }
        ++pos;
        while (pos < text.size() && text[pos] == ' ') ++pos;
        std::string value;
        if (pos < text.size() && text[pos] == '"') {
            ++pos;
            while (pos < text.size() && text[pos] != '"') {
                if (text[pos] == '\\' && pos + 1 < text.size()) ++pos;
                value += text[pos++];
            }
            if (pos >= text.size()) return false;  // unterminated quote
            ++pos;
        } else {
            while (pos < text.size() && text[pos] != ',' && text[pos] != ' ') value += text[pos++];
        }
        if (value.size() > kMaxChallengeValue || out.size() >= 32) return false;
        for (char c : value) {
            if (static_cast<unsigned char>(c) < 0x20 || c == '"') return false;  // would break our header
        }
        out.emplace_back(name, value);
    }
    return true;
}

std::string NewClientNonce() {
    std::random_device device;
    char text[17];
    std::snprintf(text, sizeof text, "%08x%08x", device(), device());
    return text;
}

}  // namespace

void Authenticator::SetCredentials(const std::string& username, const std::string& password) {
    m_username = username;
    m_password = password;
    m_hasCredentials = true;
}

bool Authenticator::TakeChallenge(const std::vector<const std::string*>& challenges) {
    if (!m_hasCredentials) return false;
    const std::string* basic = nullptr;
    for (const std::string* challenge : challenges) {
        if (strncasecmp(challenge->c_str(), "Digest", 6) == 0 && (challenge->size() == 6 || (*challenge)[6] == ' ')) {
            std::vector<std::pair<std::string, std::string>> parameters;
            if (!ReadParameters(*challenge, 6, parameters)) continue;
            std::string realm, nonce, opaque, algorithm;
            bool qopAuth = false;
            bool stale = false;
            for (const auto& [name, value] : parameters) {
                if (strcasecmp(name.c_str(), "realm") == 0)
                    realm = value;
                else if (strcasecmp(name.c_str(), "nonce") == 0)
                    nonce = value;
                else if (strcasecmp(name.c_str(), "opaque") == 0)
                    opaque = value;
                else if (strcasecmp(name.c_str(), "algorithm") == 0)
                    algorithm = value;
                else if (strcasecmp(name.c_str(), "stale") == 0)
                    stale = strcasecmp(value.c_str(), "true") == 0;
                else if (strcasecmp(name.c_str(), "qop") == 0) {
                    // "auth" among a comma-separated list
                    size_t start = 0;
                    while (start <= value.size()) {
                        size_t comma = value.find(',', start);
                        std::string item =
                            value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                        while (!item.empty() && item.front() == ' ') item.erase(0, 1);
                        while (!item.empty() && item.back() == ' ') item.pop_back();
                        if (strcasecmp(item.c_str(), "auth") == 0) qopAuth = true;
                        if (comma == std::string::npos) break;
                        start = comma + 1;
                    }
                }
            }
            if (nonce.empty()) continue;
            if (!algorithm.empty() && strcasecmp(algorithm.c_str(), "MD5") != 0) continue;
            bool repeatable = !m_challenged || !m_digest || realm != m_realm || nonce != m_nonce || stale;
            // The same realm and nonce answered again means the credentials are wrong.
            if (m_challenged && m_digest && realm == m_realm && nonce == m_nonce && !stale) repeatable = false;
            m_digest = true;
            m_challenged = true;
            m_realm = realm;
            m_nonce = nonce;
            m_opaque = opaque;
            m_algorithm = algorithm;
            m_qopAuth = qopAuth;
            m_nonceCount = 0;
            return repeatable;
        }
        if (strncasecmp(challenge->c_str(), "Basic", 5) == 0 && !basic) basic = challenge;
    }
    if (!basic) return false;
    bool repeatable = !m_challenged || m_digest;
    m_digest = false;
    m_challenged = true;
    return repeatable;
}

std::string Authenticator::AuthorizationHeader(const std::string& method, const std::string& uri) {
    if (!m_hasCredentials || !m_challenged) return "";
    std::string credentials = m_username + ":" + m_password;
    if (!m_digest) return "Authorization: Basic " + Base64EncodeText(credentials.data(), credentials.size()) + "\r\n";
    std::string ha1 = Md5Hex(m_username + ":" + m_realm + ":" + m_password);
    std::string ha2 = Md5Hex(method + ":" + uri);
    std::string header = "Authorization: Digest username=\"" + m_username + "\", realm=\"" + m_realm + "\", nonce=\"" +
                         m_nonce + "\", uri=\"" + uri + "\", ";
    if (m_qopAuth) {
        char count[9];
        std::snprintf(count, sizeof count, "%08x", ++m_nonceCount);
        std::string cnonce = NewClientNonce();
        std::string response = Md5Hex(ha1 + ":" + m_nonce + ":" + count + ":" + cnonce + ":auth:" + ha2);
        header += "qop=auth, nc=" + std::string(count) + ", cnonce=\"" + cnonce + "\", response=\"" + response + "\"";
    } else {
        header += "response=\"" + Md5Hex(ha1 + ":" + m_nonce + ":" + ha2) + "\"";
    }
    if (!m_opaque.empty()) header += ", opaque=\"" + m_opaque + "\"";
    if (!m_algorithm.empty()) header += ", algorithm=" + m_algorithm;
    return header + "\r\n";
}

}  // namespace rtsp

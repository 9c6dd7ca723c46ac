/*
 * Answers a server's Basic or Digest challenge with an Authorization header line. SetCredentials
 * comes first; TakeChallenge then parses the offers and keeps the chosen one in the members, and
 * AuthorizationHeader builds its line from that stored state. One challenge can serve many
 * requests: with qop, m_nonceCount rises with each header and goes back to zero when a Digest
 * challenge is taken.
 */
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
        // A name without "=" is kept with an empty value. pos stays where it is, so in "foo bar=1"
        // the next pass reads bar as a parameter of its own.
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
                // A backslash is dropped and the character after it taken literally, so an escaped
                // quote doesn't end the value. The check further down then refuses the value for
                // containing that quote.
                if (text[pos] == '\\' && pos + 1 < text.size()) ++pos;
                value += text[pos++];
            }
            if (pos >= text.size()) return false;  // unterminated quote
            ++pos;
        } else {
            while (pos < text.size() && text[pos] != ',' && text[pos] != ' ') value += text[pos++];
        }
        // Either limit fails the whole challenge, not just this parameter. A value of exactly 1024
        // bytes still passes.
        if (value.size() > kMaxChallengeValue || out.size() >= 32) return false;
        for (char c : value) {
            if (static_cast<unsigned char>(c) < 0x20 || c == '"') return false;  // would break our header
        }
        out.emplace_back(name, value);
    }
    return true;
}

// Whether a comma-separated qop list offers "auth".
bool OffersQopAuth(const std::string& list) {
    size_t start = 0;
    // "<=" lets start reach the end of the list, as after a trailing comma, where substr gives an
    // empty item. "auth-int, auth" yields "auth-int", which doesn't match as a whole, then "
    // auth", which matches once trimmed.
    while (start <= list.size()) {
        const size_t comma = list.find(',', start);
        std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        while (!item.empty() && item.front() == ' ') item.erase(0, 1);
        while (!item.empty() && item.back() == ' ') item.pop_back();
        if (strcasecmp(item.c_str(), "auth") == 0) return true;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return false;
}

// A Digest challenge ("Digest realm=...") we can answer: it has a nonce and
// names no algorithm but MD5.
bool ReadDigestChallenge(const std::string& text, DigestChallenge& out) {
    std::vector<std::pair<std::string, std::string>> parameters;
    // 6 is the length of "Digest", which the caller has already matched.
    if (!ReadParameters(text, 6, parameters)) return false;
    // Unknown names are ignored. When a name is repeated the last value wins, except for qop,
    // where one offer of "auth" is enough.
    for (const auto& [name, value] : parameters) {
        if (strcasecmp(name.c_str(), "realm") == 0)
            out.realm = value;
        else if (strcasecmp(name.c_str(), "nonce") == 0)
            out.nonce = value;
        else if (strcasecmp(name.c_str(), "opaque") == 0)
            out.opaque = value;
        else if (strcasecmp(name.c_str(), "algorithm") == 0)
            out.algorithm = value;
        else if (strcasecmp(name.c_str(), "stale") == 0)
            out.stale = strcasecmp(value.c_str(), "true") == 0;
        else if (strcasecmp(name.c_str(), "qop") == 0)
            out.qopAuth = out.qopAuth || OffersQopAuth(value);
    }
    if (out.nonce.empty()) return false;
    return out.algorithm.empty() || strcasecmp(out.algorithm.c_str(), "MD5") == 0;
}

std::string NewClientNonce() {
    std::random_device device;
    // Two 32-bit draws of eight hex digits each, plus the terminating zero.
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

// The first usable Digest ends the search, even if a Basic entry came before it. The challenge is
// stored even when the answer is false.
bool Authenticator::TakeChallenge(const std::vector<const std::string*>& challenges) {
    if (!m_hasCredentials) return false;
    const std::string* basic = nullptr;
    for (const std::string* challenge : challenges) {
        if (strncasecmp(challenge->c_str(), "Digest", 6) == 0 && (challenge->size() == 6 || (*challenge)[6] == ' ')) {
            DigestChallenge digest;
            // Parsing into a local leaves the stored challenge untouched on failure, and the loop
            // goes on to other entries, so Basic can still be chosen.
            if (!ReadDigestChallenge(*challenge, digest)) continue;
            // The same realm and nonce answered again, unless stale, means the credentials are wrong.
            const bool repeatable = !m_challenged || !m_digest || digest.realm != m_challenge.realm ||
                                    digest.nonce != m_challenge.nonce || digest.stale;
            m_digest = true;
            m_challenged = true;
            m_challenge = digest;
            // The count is incremented before it is formatted, so the next qop header carries
            // nc=00000001.
            m_nonceCount = 0;
            return repeatable;
        }
        if (strncasecmp(challenge->c_str(), "Basic", 5) == 0 && !basic) basic = challenge;
    }
    if (!basic) return false;
    // Basic has no nonce to compare, so a second Basic challenge in a row means the same
    // credentials were already offered. Coming after a Digest it is worth one try. m_digest must
    // be read here, before it is overwritten.
    bool repeatable = !m_challenged || m_digest;
    m_digest = false;
    m_challenged = true;
    return repeatable;
}

// With Digest, method and uri go into the hash, so they must match the request the header is sent
// with. With qop each call uses up a nonce count, so build a new header for every request.
std::string Authenticator::AuthorizationHeader(const std::string& method, const std::string& uri) {
    if (!m_hasCredentials || !m_challenged) return "";
    std::string credentials = m_username + ":" + m_password;
    if (!m_digest) return "Authorization: Basic " + Base64EncodeText(credentials.data(), credentials.size()) + "\r\n";
    std::string ha1 = Md5Hex(m_username + ":" + m_challenge.realm + ":" + m_password);
    std::string ha2 = Md5Hex(method + ":" + uri);
    std::string header = "Authorization: Digest username=\"" + m_username + "\", realm=\"" + m_challenge.realm +
                         "\", nonce=\"" + m_challenge.nonce + "\", uri=\"" + uri + "\", ";
    if (m_challenge.qopAuth) {
        char count[9];
        std::snprintf(count, sizeof count, "%08x", ++m_nonceCount);
        std::string cnonce = NewClientNonce();
        // The server recomputes this hash from the nc and cnonce fields, so the very same count
        // and cnonce texts must go into both the hash and the header.
        std::string response = Md5Hex(ha1 + ":" + m_challenge.nonce + ":" + count + ":" + cnonce + ":auth:" + ha2);
        header += "qop=auth, nc=" + std::string(count) + ", cnonce=\"" + cnonce + "\", response=\"" + response + "\"";
    } else {
        header += "response=\"" + Md5Hex(ha1 + ":" + m_challenge.nonce + ":" + ha2) + "\"";
    }
    if (!m_challenge.opaque.empty()) header += ", opaque=\"" + m_challenge.opaque + "\"";
    if (!m_challenge.algorithm.empty()) header += ", algorithm=" + m_challenge.algorithm;
    return header + "\r\n";
}

}  // namespace rtsp

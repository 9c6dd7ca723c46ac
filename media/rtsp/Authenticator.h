#pragma once
// Basic and Digest authorisation (RFC 2617) for RTSP requests, from the URL's credentials
// and the server's WWW-Authenticate challenge.
#include <string>
#include <vector>

namespace rtsp {

// The parameters of a server's Digest challenge.
struct DigestChallenge {
    std::string realm;
    std::string nonce;
    std::string opaque;
    std::string algorithm;
    bool qopAuth = false;
    bool stale = false;
};

class Authenticator {
public:
    void SetCredentials(const std::string& username, const std::string& password);

    // Takes the server's WWW-Authenticate headers of a 401 response. Digest is preferred
    // over Basic. Answers true when the challenge is usable and differs from the one
    // already answered (so repeating the request can help).
    bool TakeChallenge(const std::vector<const std::string*>& challenges);

    // The Authorization header line (with CRLF) for a request, or "" before any challenge.
    std::string AuthorizationHeader(const std::string& method, const std::string& uri);

private:
    bool m_hasCredentials = false;
    std::string m_username;
    std::string m_password;
    bool m_digest = false;
    bool m_challenged = false;
    DigestChallenge m_challenge;
    unsigned m_nonceCount = 0;
};

}  // namespace rtsp

// Basic and Digest authorisation, and the URL's credentials.
#include <gtest/gtest.h>

#include "common/UrlCredentials.h"
#include "rtsp/Authenticator.h"
#include "rtsp/Md5.h"
#include "rtsp/RtspUrl.h"

namespace rtsp {
namespace {

TEST(Md5, MatchesTheReferenceDigests) {
    EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Md5Hex("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
              "57edf4a22be3c955ac49da2e2107b67a");
    EXPECT_EQ(Md5Hex(std::string(56, 'a')), "3b0c8ac703f828b04c6c197006d17218");
}

TEST(Authenticator, AnswersBasic) {
    Authenticator auth;
    auth.SetCredentials("Aladdin", "open sesame");
    EXPECT_EQ(auth.AuthorizationHeader("OPTIONS", "rtsp://h/"), "");  // nothing before a challenge
    std::string challenge = "Basic realm=\"x\"";
    EXPECT_TRUE(auth.TakeChallenge({&challenge}));
    EXPECT_EQ(auth.AuthorizationHeader("OPTIONS", "rtsp://h/"),
              "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n");
    EXPECT_FALSE(auth.TakeChallenge({&challenge}));  // the same refusal again: give up
}

TEST(Authenticator, AnswersDigestAndPrefersItOverBasic) {
    Authenticator auth;
    auth.SetCredentials("user", "secret");
    std::string basic = "Basic realm=\"GStreamer RTSP Server\"";
    std::string digest = "Digest realm=\"GStreamer RTSP Server\", nonce=\"abc123\"";
    ASSERT_TRUE(auth.TakeChallenge({&basic, &digest}));
    std::string ha1 = Md5Hex("user:GStreamer RTSP Server:secret");
    std::string ha2 = Md5Hex("DESCRIBE:rtsp://127.0.0.1:8554/test");
    std::string expected =
        "Authorization: Digest username=\"user\", realm=\"GStreamer RTSP Server\", nonce=\"abc123\", "
        "uri=\"rtsp://127.0.0.1:8554/test\", response=\"" +
        Md5Hex(ha1 + ":abc123:" + ha2) + "\"\r\n";
    EXPECT_EQ(auth.AuthorizationHeader("DESCRIBE", "rtsp://127.0.0.1:8554/test"), expected);
    EXPECT_FALSE(auth.TakeChallenge({&digest}));  // same nonce refused: wrong password
    std::string stale = "Digest realm=\"GStreamer RTSP Server\", nonce=\"abc123\", stale=TRUE";
    EXPECT_TRUE(auth.TakeChallenge({&stale}));
    std::string fresh = "Digest realm=\"GStreamer RTSP Server\", nonce=\"def456\"";
    EXPECT_TRUE(auth.TakeChallenge({&fresh}));
}

TEST(Authenticator, AnswersDigestWithQopAndOpaque) {
    Authenticator auth;
    auth.SetCredentials("user", "secret");
    std::string digest = "Digest realm=\"r\", qop=\"auth-int, auth\", nonce=\"n1\", opaque=\"op\", algorithm=MD5";
    ASSERT_TRUE(auth.TakeChallenge({&digest}));
    std::string header = auth.AuthorizationHeader("PLAY", "rtsp://h/s");
    EXPECT_NE(header.find("qop=auth, nc=00000001, cnonce=\""), std::string::npos) << header;
    EXPECT_NE(header.find("opaque=\"op\""), std::string::npos);
    size_t cnonceAt = header.find("cnonce=\"") + 8;
    std::string cnonce = header.substr(cnonceAt, header.find('"', cnonceAt) - cnonceAt);
    std::string response =
        Md5Hex(Md5Hex("user:r:secret") + ":n1:00000001:" + cnonce + ":auth:" + Md5Hex("PLAY:rtsp://h/s"));
    EXPECT_NE(header.find("response=\"" + response + "\""), std::string::npos) << header;
    EXPECT_NE(auth.AuthorizationHeader("PLAY", "rtsp://h/s").find("nc=00000002"), std::string::npos);
}

TEST(Authenticator, RefusesUnusableChallenges) {
    Authenticator auth;
    auth.SetCredentials("u", "p");
    for (std::string bad :
         {std::string("Digest realm=\"r\""),                        // no nonce
          std::string("Digest realm=\"r\", nonce=\"unterminated"),  // open quote
          std::string("Digest realm=\"r\", nonce=\"n\", algorithm=SHA-256"),
          std::string("Digest realm=\"r\r\nX: y\", nonce=\"n\""),  // would break our header
          std::string("Digest nonce=\"") + std::string(5000, 'n') + "\"", std::string("Bearer token")}) {
        EXPECT_FALSE(auth.TakeChallenge({&bad})) << bad.substr(0, 40);
    }
    Authenticator none;
    std::string basic = "Basic realm=\"x\"";
    EXPECT_FALSE(none.TakeChallenge({&basic}));  // no credentials in the URL
}

TEST(RtspUrl, TheUrlForLogsNeverHoldsThePassword) {
    const struct {
        const char* url;
        const char* logged;
    } cases[] = {
        {"rtsp://user:secret@host:554/live", "rtsp://host:554/live"},
        {"rtsp://user:pa/secret@host/", "rtsp://host/"},  // a raw '/' in the password
        {"rtsp:/user:secret@host/x", "rtsp:/host/x"},     // one slash only
        {"rtsp:user:secret@host", "rtsp:host"},
        {"user:secret@host/x", "user:host/x"},       // no scheme: "user:" reads as one
        {"rtsp://u:se@cret@host/", "rtsp://host/"},  // a raw '@' in the password
        {"rtsp://a:b@host/secret@y", "rtsp://y"},    // a path with '@' is lost rather than a password shown
        {"rtsp://host/x", "rtsp://host/x"},
        {"", ""},
        // passwords in the query string (cameras' own APIs take them there)
        {"rtsp://host/live?user=admin&password=secret", "rtsp://host/live?user=admin"},
        {"rtsp://host/live?PassWord=s&ch=1&pwd=s", "rtsp://host/live?ch=1"},
        {"rtsp://host/live?passwd=s", "rtsp://host/live"},
        {"rtsp://host/live?ch=1&%70assword=s#f", "rtsp://host/live?ch=1#f"},
        {"rtsp://u:p@host/live?secret=s&&ch=2", "rtsp://host/live?ch=2"},
        // and after a ';', in the path or among the query's parameters
        {"rtsp://host/live;password=secret", "rtsp://host/live"},
        {"rtsp://host/live?user=admin;pwd=secret", "rtsp://host/live?user=admin"},
        {"rtsp://host/live;user=admin;passwd=secret?ch=1", "rtsp://host/live;user=admin?ch=1"},
        {"rtsp://host/live;PWD=secret&ch=1", "rtsp://host/live;ch=1"},
        {"rtsp://host/live?password=sec;ret&ch=1", "rtsp://host/live?ch=1"},  // a ';' inside the password
        {"rtsp://host/a;b=1/c", "rtsp://host/a;b=1/c"},
    };
    for (const auto& entry : cases) EXPECT_EQ(UrlWithoutCredentials(entry.url), entry.logged) << entry.url;
}

TEST(RtspUrl, TakesCredentialsOutOfTheUrl) {
    RtspUrl url;
    std::string error;
    ASSERT_TRUE(ParseRtspUrl("rtsp://admin:p%40ss:w@192.168.1.10:8554/live/ch1?x=1", url, error)) << error;
    EXPECT_EQ(url.host, "192.168.1.10");
    EXPECT_EQ(url.port, 8554);
    EXPECT_EQ(url.username, "admin");
    EXPECT_EQ(url.password, "p@ss:w");
    EXPECT_EQ(url.urlWithoutCredentials, "rtsp://192.168.1.10:8554/live/ch1?x=1");

    ASSERT_TRUE(ParseRtspUrl("RTSP://camera", url, error));
    EXPECT_EQ(url.port, 554);
    EXPECT_FALSE(url.hasCredentials);

    for (const char* bad : {"http://host/", "rtsp://", "rtsp://host:0/", "rtsp://host:99999/", "rtsp://host:12a/",
                            "rtsp://ho st/", "rtsp://u:p%0d%0aX:@host/"}) {
        EXPECT_FALSE(ParseRtspUrl(bad, url, error)) << bad;
        EXPECT_EQ(error.find("p%0d"), std::string::npos);  // never echoes the credentials
    }
}

}  // namespace
}  // namespace rtsp

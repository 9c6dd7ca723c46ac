/*
 * Checks BuildFtpUrl against fixed tables of hosts, ports and paths, covering both the exact URL
 * text and the refusals.
 */
#include <gtest/gtest.h>

#include "ftpstream/FtpUrl.h"

TEST(FtpUrl, PathsReachTheServerAsGiven) {
    // Slashes pass through, so an absolute path yields a double slash after the port, while a
    // space becomes %20 and each UTF-8 byte gets its own escape.
    struct Case {
        const char* path;
        const char* url;
    } const cases[] = {
        {"map.jpg", "ftp://srv:21/map.jpg"},
        {"/maps/floor 1.jpg", "ftp://srv:21//maps/floor%201.jpg"},
        {"a%b#c?d", "ftp://srv:21/a%25b%23c%3Fd"},
        {"\xE5\x9C\xB0\xE5\x9B\xBE.png", "ftp://srv:21/%E5%9C%B0%E5%9B%BE.png"},
        {"", "ftp://srv:21/"},
    };
    for (const Case& c : cases) {
        std::string url;
        ASSERT_TRUE(BuildFtpUrl("srv", 21, c.path, url)) << c.path;
        EXPECT_EQ(url, c.url);
    }
}

TEST(FtpUrl, HostsAndPortsThatCouldChangeTheUrlAreRefused) {
    struct Case {
        const char* host;
        int port;
        const char* path;
    } const cases[] = {
        {"user@srv", 21, "a"}, {"srv/x", 21, "a"},         {"srv", 0, "a"},     {"srv", 65536, "a"},
        {"", 21, "a"},         {"srv", 21, "a\r\nDELE b"}, {"srv", 21, "a\nb"}, {"s rv", 21, "a"},
    };
    for (const Case& c : cases) {
        // The preset text shows that a refused call leaves the caller's string alone.
        std::string url = "untouched";
        EXPECT_FALSE(BuildFtpUrl(c.host, c.port, c.path, url)) << c.host << " " << c.port;
        EXPECT_EQ(url, "untouched");
    }
    std::string url;
    // An IPv6 literal is bracketed, which keeps its colons apart from the port's.
    ASSERT_TRUE(BuildFtpUrl("::1", 2121, "a", url));
    EXPECT_EQ(url, "ftp://[::1]:2121/a");
}

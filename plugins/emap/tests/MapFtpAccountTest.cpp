// The map server's account from the settings: defaults, set values, and a
// port that is not one.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "plugins/emap/models/MapFtpAccount.h"
#include "plugins/emap/tests/MemorySettings.h"
#include "xml/ICuConfig.h"

namespace {


TEST(MapFtpAccountTest, SettingsOverTheDefaults) {
    // With no settings object at all, the call still returns a complete account, so null is a
    // valid argument.
    const MapFtpAccount none = ReadMapFtpAccount(nullptr);
    EXPECT_EQ(none.user, "map");
    EXPECT_EQ(none.password, "804917");
    EXPECT_EQ(none.port, 2121);

    struct Case {
        const char* port;
        int expected;
    };
    // A port counts only if the whole text is a number from 1 to 65535: "21x" gives 2121, not 21,
    // and 70000 is neither cut nor wrapped.
    const Case ports[] = {{"2200", 2200}, {"0", 2121}, {"70000", 2121}, {"21x", 2121}, {"", 2121}, {"65535", 65535}};
    for (const Case& c : ports) {
        MemorySettings settings;
        settings.SetValue("EMap", "ftp_user", "maps");
        settings.SetValue("EMap", "ftp_password", "s3cret");
        settings.SetValue("EMap", "ftp_port", c.port);
        const MapFtpAccount account = ReadMapFtpAccount(&settings);
        // A rejected port falls back alone; the user and password set beside it still apply.
        EXPECT_EQ(account.user, "maps");
        EXPECT_EQ(account.password, "s3cret");
        EXPECT_EQ(account.port, c.expected) << c.port;
    }
}

}  // namespace

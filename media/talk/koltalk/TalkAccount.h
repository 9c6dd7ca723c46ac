#pragma once
// The account the talk request carries: a setting of the user's profile file
// (section "Talk", keys "User" and "Password"), by default "qorvy" for both.
// Neither value is ever written to a log.
#include <string>

struct TalkAccount {
    std::string user;
    std::string password;
};

// Read at every open, so a changed setting serves the next talk. Each value is
// cut to 63 bytes, the width of its field.
TalkAccount ReadTalkAccount();

/*
 * Reads both account fields from the user's profile file; a missing key gives the same built-in
 * default for either.
 */
#include "talk/koltalk/TalkAccount.h"

#include "platform/ProfileFile.h"

TalkAccount ReadTalkAccount() {
    const std::string kDefault = "qorvy";
    ProfileFile profile(DefaultProfilePath());
    TalkAccount account;
    account.user = profile.GetString("Talk", "User", kDefault);
    account.password = profile.GetString("Talk", "Password", kDefault);
    return account;
}

#pragma once
// What the simulated CMS answers to ClientUserLogin.
#include <cstdint>
#include <string>
#include <vector>

namespace cmssim {

struct SimUser {
    std::string name;
    std::string password;
    uint32_t permissions = 0;  // usrPermissions of the answer
    int32_t moduleSets = 0;    // moduleSets of the answer
};

struct SimLoginSettings {
    std::string domainId = "1000";
    std::string domainName = "Simulated domain";
    std::string rootAreaId = "1";
    std::string rootAreaName = "Root area";
    int cmsType = 0;
    long long cuMinVersion = 0;
    long long cmsVersion = 0;
    // With no users every name and password is taken (permissions 0xFFFFFFFF).
    std::vector<SimUser> users;
    // Answer to an unknown user or a wrong password.
    int badPasswordCode = 1;
};

}  // namespace cmssim

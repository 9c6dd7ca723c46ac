#pragma once
// What a play needs of the panel and the view, read on the user-interface
// thread when the play starts.
#include <string>

class CLocalBrowseStrategy;
class IZevoCommand;

struct PlaySettings {
    IZevoCommand* command = nullptr;
    std::string sessionId;
    int transport = 0;
    int mute = 1;
    int cmsVersionType = 0;
    CLocalBrowseStrategy* browse = nullptr;
};

#pragma once
// What the wall's CMS client hands its owner: request results on the caller's
// thread, pushed notices on the command channel's worker (the owner copies
// the values and takes them to the user-interface thread itself).
#include "plugins/tvwall/models/WallRecords.h"

class IWallConfigSink {
public:
    // One screen of GetScreens, its position and size as fractions of the wall.
    virtual void OnScreenInfo(const ST_SCREEN_INFO& screen, float x, float y, float length, float width) = 0;
    // What a cell plays; fromNotify 0 from GetScreenState, 1 from a play notice.
    virtual void OnDivisionInfo(int twId, int screenId, int divisionId, const ST_DIVISION_INFO& division,
                                int fromNotify) = 0;
    virtual void OnTwOperate(int actionType, int twId, int screenId, int divisionId, int divisionNum,
                             int operateMode) = 0;
    virtual void OnScreenOnline(int twId, int screenId, int onlineState) = 0;
    virtual void OnScreenLock(int twId, int screenId, int lockState) = 0;
    // The head of a play notice, before its cells.
    virtual void OnTwPlay(int twId, int screenId, int divisionId, int keepOther) = 0;
    // A screen's full-screen mode and its full-screen cell (division number -1 when none).
    virtual void OnFullScreenState(int mode, const ST_DIVISION_INFO& division) = 0;

protected:
    virtual ~IWallConfigSink() = default;
};

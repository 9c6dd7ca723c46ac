#pragma once
// What a video pop-up needs of whoever keeps the open pop-ups.
#include <QString>
#include <string>

class CPlayVideoDlg;

class IPlayVideoOwner {
public:
    // The operator closed the pop-up: it goes once this returns.
    virtual void OnPopupClosed(CPlayVideoDlg& popup) = 0;
    // The detail of what the pop-up plays: its play key and channel name.
    virtual void ShowPlayDetail(CPlayVideoDlg& popup, const std::string& playKey, const QString& channelName) = 0;

protected:
    virtual ~IPlayVideoOwner() = default;
};

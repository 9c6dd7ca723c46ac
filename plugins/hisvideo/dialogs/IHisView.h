#pragma once

#include "common/WinTypes.h"

#include <string>

class QWidget;
class CRecordPlay;
class ICuConfig;
class IZLanguage;
class IZevoCommand;
class IVideoPlayWnd;
struct DownloadSettings;
struct ZPlayChannelInfo;

// The recorded-video view as its panels see it: the record list, the search
// panel, the device tree window and the settings page reach the view, its
// services and its objects only through this.
class IHisView {
public:
    virtual ~IHisView() = default;

    // Operator dialogue.
    virtual int ShowMessageBox(QWidget* owner, const std::wstring& text, const std::wstring& caption, UINT type) = 0;
    virtual int CheckRight(const char* right) = 0;  // 1 granted; else shows the refusal and returns 0
    virtual void ShowToast(const std::wstring& title, const std::wstring& text, int kind,
                           const std::wstring& extra) = 0;

    // Playback and downloads.
    virtual int StartPlay(const char* key, int windowIndex, const ZPlayChannelInfo& channel, int recordIndex) = 0;
    virtual int StartDownload(const std::wstring& path, const ZPlayChannelInfo& channel) = 0;
    virtual void CloseCodecAsync(int kind, int index, const std::wstring& text) = 0;

    // Panels.
    virtual void ShowDeviceTreePopup(bool show) = 0;
    virtual bool IsListMaximised() const = 0;
    virtual void HideMaximisedList() = 0;  // a maximised record list goes to its hidden state
    virtual void MaximiseHiddenList() {}   // a hidden record list is maximised (a search found rows to show)

    // What the view holds.
    virtual ICuConfig* Config() = 0;
    virtual IZLanguage* Language() = 0;
    virtual IZevoCommand* Command() = 0;
    virtual std::string SessionId() const = 0;  // the CMS session id, as text
    virtual bool IsInitialised() const = 0;     // session handed over and the CMS link up
    virtual int CmsVersionType() const = 0;     // "cmsVerType" of section "culogin"
    virtual int LanguageSetting() const = 0;    // "login_lang" of section "culogin"
    virtual DownloadSettings& Downloads() = 0;
    virtual CRecordPlay* RecordPlay() = 0;
    virtual IVideoPlayWnd* PlayWnd() = 0;
};

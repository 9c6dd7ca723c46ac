#pragma once
// The live view's talk with the device of one window (tool button 1403, menu
// 32819 and 32820), the talking window's button mark, the talk manager
// (button 3333) and the media URL it asks for. The talk follows its stream
// when the stream moves to another window and ends with its window.
#include <QImage>
#include <functional>
#include <string>

#include "common/WinTypes.h"

class CTalkManageDlg;
class CVoiceIntercom;
class ILiveTalkView;
struct ZMediaUrlAnswer;

class CLiveTalk {
public:
    explicit CLiveTalk(ILiveTalkView& view);
    ~CLiveTalk();
    CLiveTalk(const CLiveTalk&) = delete;
    CLiveTalk& operator=(const CLiveTalk&) = delete;

    // Makes the intercom (the view's creation).
    void Create();
    // 1 when it talks with the window's device.
    int Start(int index);
    void Stop(int index);
    void StopRunning();
    // Tool button 1403: stops the window's talk or starts one.
    void OnButton(int index);
    void OpenManager();
    // The media URL of a device's first channel, as the talk manager needs it.
    int GetDeviceMediaUrl(const std::string& deviceId, const std::string& domainId, const std::string& domainPath,
                          ZMediaUrlAnswer* answer);
    // Whether the window is the one that talks.
    bool IsTalkingIn(int index) const;
    // The render window is gone: its talk ends.
    void OnWindowGone(HWND window);
    // The stream moved from `before` to `now`: the talking mark follows it.
    void OnRenderSwapped(HWND now, HWND before);
    // The talk ends and the intercom goes (the view's closing).
    void Close();

    CVoiceIntercom* Intercom() const { return m_intercom; }
    HWND TalkingSurface() const { return m_talkingSurface; }
    // Test seam: what the talk manager does instead of running modally.
    void SetManagerHook(std::function<void(CTalkManageDlg&)> hook) { m_managerHook = std::move(hook); }

private:
    void MarkButton(HWND surface, bool talking);
    int FillRequest(const std::string& channelId, const std::string& domainId, const std::string& domainPath,
                    ZMediaUrlAnswer* answer);

    ILiveTalkView& m_view;
    CVoiceIntercom* m_intercom = nullptr;
    HWND m_talkingSurface = nullptr;
    QImage m_talkNormal, m_talkSelected;
    std::function<void(CTalkManageDlg&)> m_managerHook;
};

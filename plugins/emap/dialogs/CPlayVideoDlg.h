#pragma once
// The live-video pop-up of a camera on the map: a resizable skinned window
// with one play window that plays the channel's stream. The stream's URL is
// asked of the CMS before the window shows (MediaQuery) and again when the
// pop-up is re-aimed at another stream (ReplayPopup); without an answer the
// cell says the video could not be opened. Its caption menu opens the play
// detail. Modeless; it deletes itself once closed.
#include "device/DeviceRecords.h"
#include "plugins/emap/dialogs/CZPublicDlgEx.h"
#include "plugins/emap/dialogs/IPlayVideoOwner.h"

#include <QPointer>
#include <functional>
#include <string>

class IVideoPlayWnd;
class IZevoCommand;
class IZLanguage;

using PopupPlayWndFactory = std::function<IVideoPlayWnd*()>;

class CPlayVideoDlg : public CZPublicDlgEx {
public:
    static constexpr int kTemplateId = 2001;
    static constexpr int kPlayWndId = 6213;

    // The play window comes from `playWnd` (the library beside the plug-in when empty).
    CPlayVideoDlg(IPlayVideoOwner& owner, QWidget* layer, PopupPlayWndFactory playWnd = nullptr);
    ~CPlayVideoDlg() override;

    // Asks the CMS for the media URL of `playKey` on the session's command
    // channel; the answer of an earlier query is dropped first. False when
    // the window closed during the wait (nothing of it may be touched then).
    bool MediaQuery(IZevoCommand* command, const std::string& sessionId, const std::string& playKey,
                    const std::string& domainId, const std::string& domainPath);
    // Re-aims an open pop-up at another key: asks again and plays the answer,
    // or stops and says the video could not be opened.
    void ReplayPopup(IZevoCommand* command, const std::string& sessionId, const std::string& playKey,
                     const std::string& domainId, const std::string& domainPath);

    void SetPopupKey(const std::string& key) { m_popupKey = key; }
    void SetCaption(const QString& caption) { m_caption = caption; }
    std::string GetPlayKey() const { return m_playKey; }
    std::string GetPopupKey() const { return m_popupKey; }
    const QString& Caption() const { return m_caption; }
    int StreamKind() const { return m_streamKind; }
    const ZMediaUrlAnswer& Answer() const { return m_answer; }
    IVideoPlayWnd* PlayWnd() const { return m_playWnd; }
    // The owner closes it (a new map, the tab going): no closing notice, play stopped.
    void CloseByOwner();

    bool OnInitDialog() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnShowStateChanged(int state, int reserved) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreatePlayWnd(const PopupPlayWndFactory& factory);
    void StartPlay();
    void ShowDetail();
    void ClosePlayWnd(bool stopAll);
    void Destroy();

    IPlayVideoOwner& m_owner;
    IZLanguage* m_language;
    IVideoPlayWnd* m_playWnd = nullptr;
    QPointer<QWidget> m_playWidget;
    ZMediaUrlAnswer m_answer{};
    std::string m_playKey;
    std::string m_domainId;
    std::string m_domainPath;
    int m_connectMode = 0;
    int m_streamKind = -1;
    QString m_caption;
    bool m_closedByOwner = false;
    bool m_destroying = false;
    std::string m_popupKey;
};

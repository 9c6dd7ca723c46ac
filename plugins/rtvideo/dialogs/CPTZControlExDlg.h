#pragma once
// The floating PTZ dialog of the live view: the control tab, the cruise tab
// and the button that opens the preset window beside it. The view hands it
// the channel of the selected window; a channel without the PTZ attribute
// leaves every PTZ control disabled.
#include <functional>
#include <memory>

#include "controls/CZPublicDlg.h"
#include "plugins/rtvideo/models/PtzChannelRequest.h"

class CPTZControlPage;
class CPTZPresetExPage;
class CPTZPresetPage;
class IZLanguage;

constexpr int kPtzDialogId = 2032;
constexpr int kPtzControlTabId = 35700;
constexpr int kPtzPresetButtonId = 35701;
constexpr int kPtzCruiseTabId = 35702;

class CPTZControlExDlg : public CZPublicDlg {
public:
    // Takes the language object for its life and hands it to its pages.
    CPTZControlExDlg(IVideoPlayWnd* playWnd, PtzSession session, QWidget* parent);
    ~CPTZControlExDlg() override;

    // The channel of the selected window, or none.
    int SetChannel(const ZPlayChannelInfo* channel);
    void EnablePages(BOOL enable);
    // How the preset window shows its messages (a key of section "realtime").
    void SetMessageBox(std::function<void(const wchar_t* key)> show);
    // Closed by the operator: the view builds a new one on the next opening.
    bool IsClosed() const { return m_closed; }
    // Places the preset window beside the dialog inside the work area.
    static QRect PresetWindowRect(const QRect& dialog, const QRect& workArea);

    bool OnInitDialog() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    CPTZControlPage* ControlPage() const { return m_control.get(); }
    CPTZPresetPage* CruisePage() const { return m_cruise.get(); }
    QWidget* PresetWindowWidget() const;
    uint32_t PtzFlag() const { return m_ptzFlag; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void ShowTab(bool cruise);
    void OpenPresetWindow();
    void PlacePresetWindow();
    void SelectWindow(int index);

    IZLanguage* m_language;
    IVideoPlayWnd* m_playWnd;
    PtzSession m_session;
    std::unique_ptr<CPTZControlPage> m_control;
    std::unique_ptr<CPTZPresetPage> m_cruise;
    std::unique_ptr<CPTZPresetExPage> m_preset;
    std::unique_ptr<CImgButton> m_controlTab, m_presetButton, m_cruiseTab;
    std::function<void(const wchar_t* key)> m_messageBox;
    bool m_cruiseShown = false;
    bool m_closed = false;
    uint32_t m_ptzFlag = 0;
};

#pragma once
// The IR-cut tab of the video parameter sheet: how one channel's camera
// switches between colour and black-and-white picture (automatic by light,
// manual day or night, or timed by up to four daily windows). The device keeps
// one entry per channel in one record; the page edits its channel's entry and
// can copy it to every channel the device reported. It sends only over a
// record it has read and showed: after a failed read an apply reads again,
// shows what it got and sends nothing, so other channels are never zeroed.
// A value no control can hold (a mode 3, an end of day at 86400) goes back as
// the device reported it while its control is left as shown.
#include <string>

#include "device/config/IZVideoCfg.h"
#include "pages/CParamPage.h"

class CZRadioButton;
class QTimeEdit;

class CIrcutParamPage : public CParamPage {
public:
    static constexpr int kTemplateId = 2044;

    // `page` binds the sheet's object; `channel` names the channel (GU id) in the requests.
    CIrcutParamPage(IParamPageContext& context, PageTarget page, PageTarget channel, QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL ApplyPage() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // 0 automatic, 1 manual, 2 timed: enables the controls of the mode.
    void EnableByMode(int mode);
    int ChannelIndex() const { return m_index; }

private:
    void CreateControls();
    PageLoad Load();
    void ShowEntry(const IrcutChannel& entry);
    IrcutChannel ReadEntry() const;
    void EnableRow(int row);

    ParamPageModel<IZVideoCfg, IrcutControlInfo> m_model;
    int m_index;
    bool m_loaded = false;
    IrcutChannel m_shown{};  // what the controls read back right after showing the entry
};

#pragma once
// The IR-cut tab of the video parameter sheet: how one channel's camera
// switches between colour and black-and-white picture (automatic by light,
// manual day or night, or timed by up to four daily windows). The device keeps
// one entry per channel in one record; the page edits its channel's entry and
// can copy it to every channel the device reported. It copies only over a
// record it has read: after a failed read an apply reads again first and
// sends nothing when that fails too, so other channels are never zeroed.
#include <string>

#include "device/config/IZVideoCfg.h"
#include "pages/CParamPage.h"

class CZRadioButton;
class QTimeEdit;

class CIrcutParamPage : public CParamPage {
public:
    static constexpr int kTemplateId = 2044;

    // `page` binds the shared object; `channel` names the channel (GU id) in the requests.
    CIrcutParamPage(IParamPageContext& context, PageTarget page, PageTarget channel, QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL ApplyPage() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // 0 automatic, 1 manual, 2 timed: enables the controls of the mode.
    void EnableByMode(int mode);
    int ChannelIndex() const { return m_index; }

private:
    void CreateControls();
    bool Load();
    void ShowEntry(const IrcutChannel& entry);
    IrcutChannel ReadEntry();
    void EnableRow(int row);

    ParamPageModel<IZVideoCfg, IrcutControlInfo> m_model;
    int m_index;
    bool m_loaded = false;
};

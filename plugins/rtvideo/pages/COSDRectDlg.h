#pragma once
// Places one on-screen-display box (the time stamp or the text) of a channel
// by dragging it over the channel's live picture. Positions are kept in the
// device's OSD frame and scaled to the window; OK hands the new position to
// the image page, nothing is sent to the device.
//
// The preview asks the CMS for the media URL through the panel, whose wait
// keeps the user-interface thread painting; no thread of its own is started,
// so closing never waits for one.
#include <memory>

#include "controls/CZPublicDlg.h"
#include "device/config/ConfigRecords.h"
#include "playwnd/ZPlayChannelInfo.h"

class CAlphaWndCluster;
class CVideoParamPage;
class IVideoSheetContext;

class COSDRectDlg : public CZPublicDlg {
public:
    static constexpr int kTemplateId = 2023;
    static constexpr int kEditorId = 35521;

    // kind 0: the time box; 1: the text box. `page` receives the position and is the parent.
    COSDRectDlg(IVideoSheetContext& context, const ZPlayChannelInfo& channel, int kind, const OSDParameter& box,
                CVideoParamPage* page);
    ~COSDRectDlg() override;

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    CAlphaWndCluster* Editor() const { return m_editor.get(); }

private:
    // The box at the device's position, in the device's OSD frame.
    void PlaceBox();
    void StartPreview();
    // Stops the picture and removes the box; the dialog is ending.
    void EndPreview();

    IVideoSheetContext& m_context;
    ZPlayChannelInfo m_channel;
    int m_kind;
    OSDParameter m_box;
    CVideoParamPage* m_page;
    std::unique_ptr<CAlphaWndCluster> m_editor;
    bool m_previewStarted = false;
};

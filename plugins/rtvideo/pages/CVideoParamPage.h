#pragma once
// The first tab of the video parameter sheet: a channel's picture (five
// sliders), encoding (standard, frame rate, I-frame interval, codec,
// resolution, bit-rate type, quality, code rate, frame-rate priority, audio)
// and on-screen display (time and text, each with switch, colour and
// position; the stream display switch). Lists come from the device's
// capability record when the plug-in has one cached, else from the ranges the
// device configuration reports. Apply sends the groups that changed, in the
// order picture, encoding, OSD.
//
// What the device reported and the lists cannot show is kept: a code rate
// between two steps shows the step above it but travels unchanged while that
// choice is untouched, and any other value no list carries gets an item of
// its own; a control left as it was shown gives back the device's value (a
// picture value past its slider's range, a text longer than its edit). An
// untouched OK sends nothing, and a group that could not be read is never
// sent: OK then says so and the sheet stays open.
#include <array>
#include <memory>

#include <QImage>

#include "device/config/ConfigRecords.h"
#include "device/config/IZVideoCfg.h"
#include "pages/CParamPage.h"
#include "plugins/rtvideo/models/VideoParamLists.h"

class CZImgSliderCtrl;
class IVideoSheetContext;

class CVideoParamPage : public CParamPage {
public:
    static constexpr int kTemplateId = 2003;
    static constexpr int kSliderIds[5] = {2054, 2057, 2061, 2063, 2065};

    CVideoParamPage(IVideoSheetContext& context, PageTarget page, PageTarget channel, QWidget* parent = nullptr);
    ~CVideoParamPage() override;

    BOOL OnInitDialog() override;
    BOOL ApplyPage() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Writes a confirmed OSD position into the edits of the box (0 time, 1 text).
    void SetOsdPosition(int kind, int x, int y);
    // Asks the device for its default picture and shows it (nothing is sent).
    void LoadDefaultPicture();
    void SetOsdColour(int kind, COLORREF colour);

    CZImgSliderCtrl* Slider(int row) const { return m_sliders[static_cast<size_t>(row)].get(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void CreateControls();
    void FillLists(const ChannelAbility* ability, int stream, const EncodeParameter& lowest,
                   const EncodeParameter& highest, const OSDParameter& lowestOsd);
    void LoadParams();
    void ShowEncode();
    void ShowDisplay(const DisplayParameter& values);
    void ShowOsd();
    EncodeParameter ReadEncode();
    DisplayParameter ReadDisplay();
    OSDParameter ReadOsd();
    void EnableOsdButtons();
    void ChooseColour(int kind);
    void OpenPosition(int kind);

    IVideoSheetContext& m_videoContext;
    PageTarget m_channel;
    // Each group as the device reported it; never sent before it was read.
    ParamPageModel<IZVideoCfg, EncodeParameter> m_encode;
    ParamPageModel<IZVideoCfg, DisplayParameter> m_display;
    ParamPageModel<IZVideoCfg, OSDParameter> m_osd;
    OSDParameter m_shownOsd{};  // the OSD controls read back right after they showed the record
    COLORREF m_timeColour = 0;
    COLORREF m_textColour = 0;
    // The code rate the device reported and the item that showed it.
    int m_deviceCodeRate = 0;
    int m_codeRateShownIndex = -1;
    QImage m_sliderBack, m_thumb, m_thumbHeld;
    std::array<std::unique_ptr<CZImgSliderCtrl>, 5> m_sliders;
};

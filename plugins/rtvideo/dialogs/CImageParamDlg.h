#pragma once
// The live view's small modeless picture dialog: brightness, contrast,
// saturation, hue and sharpness of the channel in the selected play window,
// each sent to the device as soon as its slider is released, and a button
// that applies the device's default picture. It follows the selected window
// (message 4801) and shows no messages: a failed send puts the sliders back.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include <QImage>

#include "controls/CImgButton.h"
#include "controls/CZPublicDlg.h"
#include "plugins/rtvideo/dialogs/SelectedWindowMessage.h"
#include "plugins/rtvideo/models/PictureParamModel.h"

class CToolTipCtrl;
class CZImgSliderCtrl;
class CZTransStatic;
class IZLanguage;
class IZevoCommand;

// What the dialog asks its live view for.
struct PictureDialogLinks {
    std::function<IZevoCommand*()> command;
    std::function<std::string()> sessionId;
    std::function<int()> selectedWindow;                    // -1 when none
    std::function<bool(int, ZPlayChannelInfo*)> channelOf;  // a window's channel record
    // The device's capability record for the channel (its number given).
    std::function<bool(const ZPlayChannelInfo&, int, DeviceAbilityRecord*)> ability;
    std::function<CToolTipCtrl*()> toolTip;
};

class CImageParamDlg : public CZPublicDlg {
public:
    static constexpr int kTemplateId = 2035;
    static constexpr int kFirstSliderId = 26001;
    static constexpr int IDC_DEFAULT = 2197;

    // Borrows `language`.
    CImageParamDlg(PictureDialogLinks links, IZLanguage* language, QWidget* parent);
    ~CImageParamDlg() override;

    // A record of another channel rebinds (reads the picture); the same
    // channel keeps everything; null unbinds (sliders off).
    void BindChannel(const ZPlayChannelInfo* channel, const DeviceAbilityRecord* ability);

    bool OnInitDialog() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    CZImgSliderCtrl* Slider(int row) const { return m_sliders[static_cast<size_t>(row)].get(); }
    const PictureParamModel& Model() const { return m_model; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::wstring Text(const wchar_t* section, const wchar_t* key) const;
    void ShowSliders();
    void ShowCurrent();
    DisplayParameter SliderValues() const;
    void SwitchSlidersOff();
    bool SelectedChannel(ZPlayChannelInfo* channel) const;
    // False (after binding to it) when the selected window's channel is not the bound one.
    bool FollowsSelected(const ZPlayChannelInfo& selected);
    void SendSliders();
    void ApplyDefaults();
    void OnSelectedWindowChanged(int index);
    void LayoutRows();

    PictureDialogLinks m_links;
    IZLanguage* m_language;
    PictureParamModel m_model;
    DisplayParameter m_shown{};  // the sliders read back right after they showed the model's values
    QImage m_sliderBack, m_thumb, m_thumbHeld;
    std::array<std::unique_ptr<CZTransStatic>, 5> m_labels;
    std::array<std::unique_ptr<CZImgSliderCtrl>, 5> m_sliders;
    std::unique_ptr<CImgButton> m_default;
};

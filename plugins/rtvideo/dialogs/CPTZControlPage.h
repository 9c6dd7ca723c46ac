#pragma once
// The control page of the PTZ dialog: the direction pad, zoom, focus and
// iris rows, light, wiper, automatic scan and the speed slider. A held
// button sends its command when pressed and the stop when released; every
// command is one ControlPTZCmd request for the selected window's channel.
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

#include "platform/ui/MessageHandler.h"
#include "plugins/rtvideo/models/PtzButtons.h"
#include "plugins/rtvideo/models/PtzChannelRequest.h"

class CImgButton;
class CZImgSliderCtrl;
class CZTransStatic;
class IZLanguage;

constexpr int kPtzControlPageId = 2033;
constexpr int kPtzDefaultSpeed = 50;

class CPTZControlPage : public QWidget, public IMessageHandler {
public:
    CPTZControlPage(IZLanguage* language, IVideoPlayWnd* playWnd, PtzSession session, QWidget* parent);
    ~CPTZControlPage() override;

    // Takes the channel of the selected window (null: none); the speed returns to 50.
    int SetChannel(const ZPlayChannelInfo* channel);
    // Sends one command for the selected window's channel; kPtzNotSent when it could not.
    int SendPTZCommand(int command, int param);

    const ZPlayChannelInfo& SavedChannel() const { return m_saved; }
    int Speed() const;
    void SetSpeed(int speed);
    CImgButton* Button(int id) const;

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    LRESULT OnButtonNotice(int id, UINT code);
    void OnButtonClicked(int id);

    IZLanguage* m_language;
    CPtzRequester m_requester;
    ZPlayChannelInfo m_saved{};
    std::vector<std::unique_ptr<CImgButton>> m_buttons;
    std::array<std::unique_ptr<CZTransStatic>, 4> m_labels;
    std::unique_ptr<CZImgSliderCtrl> m_slider;
    bool m_waiting = false;  // a held button's wait cursor is up
};

#pragma once
// The local player window: picks the decoder adapter by the file's name,
// plays the file into its picture area, and offers open, play, pause, stop,
// faster, slower, sound, snapshot and full screen, a position slider with the
// time as its tip, and dropped files. Everything runs on the user-interface
// thread but the adapter's open of a file, which runs on the window's worker
// (a large or slow file leaves the window answering): the decoder it opens
// waits in m_opening, by the open's number, until the result is back on the
// user-interface thread; a result a later open or a close overtook is closed
// there. The adapters run their own threads.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "common/ReleasePtr.h"
#include "platform/ui/UiWorker.h"
#include "player/CZDialogEx.h"
#include "player/IZPlayerWnd.h"

#include <QTimer>

class CImgButton;
class CZTranSliderCtrl;
class IZLanguage;
class IZevoPlayCtrl;
class QLabel;
class QMimeData;

class CZevoPlayerDlg : public CZDialogEx, public IZPlayerWnd {
public:
    enum ControlId {
        kOpenButton = 2000,
        kPlayButton = 2002,
        kPauseButton = 2003,
        kStopButton = 2004,
        kFasterButton = 2005,
        kSlowerButton = 2006,
        kSoundButton = 2007,
        kSnapshotButton = 2008,
        kPositionSlider = 2009,
        kPictureArea = 2010,
        kFullScreenButton = 2011,
        kTimeText = 2012,
    };
    static constexpr int kPositionTimerMs = 1000;

    CZevoPlayerDlg();
    ~CZevoPlayerDlg() override;

    // IZPlayerWnd
    int32_t Create(HWND parent) override;
    int32_t Reserved() override { return 0; }
    HWND GetWnd() override;
    void Destroy() override;
    int32_t OpenFile(const wchar_t* path) override;
    int32_t DoModal(const wchar_t* path, const QIcon* icon) override;

    bool OnInitDialog() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The controls' actions, as the buttons run them.
    void OnOpen();
    void OnPlay();
    void OnPause();
    void OnStop();
    void OnFaster();
    void OnSlower();
    void OnSound();
    void OnSnapshot();
    void ToggleFullScreen();
    // One tick of the position timer.
    void OnPositionTimer();
    // The slider moved to `position` by the operator.
    void OnSliderMoved(int position);
    // Files dropped on the window: the first opens when it is a recording; true then.
    bool OnDroppedFiles(const QMimeData* data);

    // State a test reads.
    bool HasDecoder() const { return m_decoder != nullptr; }
    // An open asked for whose result has not come back yet.
    bool Opening() const { return m_awaitedOpen != 0; }
    const std::string& AdapterName() const { return m_adapterName; }
    bool PlayShown() const { return m_showPlay; }
    bool Ended() const { return m_ended; }
    bool SoundOn() const { return m_soundOn; }
    double TotalSeconds() const { return m_totalTime; }
    const std::wstring& TimeText() const { return m_timeText; }
    int SliderValue() const;
    bool PositionTimerRunning() const { return m_positionTimer.isActive(); }
    IZevoPlayCtrl* Decoder() const { return m_decoder.get(); }
    QWidget* PictureArea() const { return m_picture; }

    // Where the operator's answers come from; tests replace the dialogs.
    std::function<std::wstring()> chooseFileToOpen;
    std::function<std::wstring()> chooseSnapshotDestination;
    std::function<void(const std::wstring& text)> showError;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    using DecoderPtr = ReleasePtr<IZevoPlayCtrl>;

    void MakeControls();
    // The text of the key in the player's section of the language.
    std::wstring Text(const wchar_t* key) const;
    CImgButton* MakeButton(int id, const char* normal, const char* selected, const wchar_t* key);
    void LayOut();
    int32_t OpenPath(const std::wstring& path, bool fromOpenButton);
    // The adapter's answer to open number `id`, on the user-interface thread.
    void OnOpened(uint64_t id, int32_t result, bool fromOpenButton);
    // Forgets the open awaited: its decoder is closed when its answer comes.
    void ForgetOpen() { m_awaitedOpen = 0; }
    void CloseDecoder();
    void ShowPlayButton(bool showPlay);
    void SetTimeText(const std::wstring& text);
    void SetSliderPosition(int position);
    void ShowOpenError(int32_t code);
    std::wstring DefaultChooseFile();
    std::wstring DefaultChooseSnapshotDestination();
    void DefaultShowError(const std::wstring& text);

    ReleasePtr<IZLanguage> m_language;  // first: the controls take their texts from it
    DecoderPtr m_decoder;
    std::string m_adapterName;
    bool m_holdsAdapters = false;
    bool m_showPlay = true;
    bool m_soundOn = false;
    bool m_tracking = false;
    bool m_ended = false;
    bool m_movingSlider = false;  // the timer, not the operator, moves the slider
    double m_totalTime = 0;
    std::wstring m_timeText = L"0:00/0:00";
    bool m_modal = false;
    std::wstring m_startPath;
    QTimer m_positionTimer;

    QWidget* m_picture = nullptr;
    CImgButton* m_open = nullptr;
    CImgButton* m_play = nullptr;
    CImgButton* m_pause = nullptr;
    CImgButton* m_stop = nullptr;
    CImgButton* m_faster = nullptr;
    CImgButton* m_slower = nullptr;
    CImgButton* m_sound = nullptr;
    CImgButton* m_snapshot = nullptr;
    CImgButton* m_fullScreen = nullptr;
    CZTranSliderCtrl* m_slider = nullptr;
    QLabel* m_time = nullptr;

    // Decoders whose open runs on m_opener, by open number; each holds the
    // adapter modules until it is closed.
    std::map<uint64_t, DecoderPtr> m_opening;
    uint64_t m_lastOpen = 0;
    uint64_t m_awaitedOpen = 0;  // 0: none
    CUiWorker m_opener;          // last: it goes first and waits for its open
};

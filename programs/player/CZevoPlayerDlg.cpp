/*
 * Runs the recording player's window: its controls, the opening of a file, and the playback state.
 * Button commands arrive in WindowProc and go to the On... methods, while OpenPath hands the slow
 * open to m_opener and OnOpened takes over the decoder when the result comes. From then on a timer
 * copies the decoder's position to the time text and the slider, and a slider moved by the user
 * seeks in the decoder. Each decoder needs its adapter modules loaded, so every HoldDecPlayModules
 * is paired with a FreeDecPlayModules that comes after the decoder is destroyed. All of this
 * shares m_showPlay, m_ended, m_tracking and m_awaitedOpen.
 */
#include "player/CZevoPlayerDlg.h"

#include <unistd.h>

#include <ctime>

#include "common/StringUtil.h"
#include "controls/CImgButton.h"
#include "language/IZLanguage.h"
#include "language/TextTemplate.h"
#include "palette/PlayerPalette.h"
#include "platform/UserFolders.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/UiLook.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessages.h"
#include "playctrl/IZevoPlayCtrl.h"
#include "playctrl/loader/AdapterNames.h"
#include "playctrl/loader/DecoderModules.h"
#include "player/CZTranSliderCtrl.h"
#include "player/PlayerRules.h"
#include "player/PlayerTexts.h"
#include "player/SnapshotFile.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>

namespace {

constexpr int kRowHeight = 40;  // the control row below the picture
constexpr int kPictureMargin = 2;
constexpr int kSliderStep = 1;
constexpr int kSliderPage = 5;
constexpr int kDefaultWidth = 684;  // the client area's first size
constexpr int kDefaultHeight = 483;


// The first dropped file the player opens, or "" when it opens none of them.
std::wstring PlayableDrop(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) return L"";
    // Only the first entry counts: a drop with a text file first and a recording second is
    // refused.
    const QUrl& first = data->urls().first();
    if (!first.isLocalFile()) return L"";
    const std::wstring path = first.toLocalFile().toStdWString();
    return IsPlayableRecordingName(WideToUtf8(path)) ? path : L"";
}

}  // namespace

CZevoPlayerDlg::CZevoPlayerDlg() : m_language(ZevoCreateLanguage()) {
    // Closing must not delete the object; Destroy does that.
    setAttribute(Qt::WA_DeleteOnClose, false);
    SetCaption(Text(PlayerTexts::kCaption).c_str());
    setAccessibleName(QString::fromStdWString(Text(PlayerTexts::kCaption)));
    setAcceptDrops(true);
    // Set before MakeControls, which ends in LayOut and so needs the client size. As CZDialogEx
    // does not let the client shrink below its largest size, this also acts as the smallest one.
    SetClientSize(kDefaultWidth, kDefaultHeight);
    MakeControls();
    m_positionTimer.setInterval(kPositionTimerMs);
    QObject::connect(&m_positionTimer, &QTimer::timeout, this, [this] { OnPositionTimer(); });
    // These are replaceable handlers, and their callers test for an empty one before calling.
    chooseFileToOpen = [this] { return DefaultChooseFile(); };
    chooseSnapshotDestination = [this] { return DefaultChooseSnapshotDestination(); };
    showError = [this](const std::wstring& text) { DefaultShowError(text); };
}

CZevoPlayerDlg::~CZevoPlayerDlg() {
    // An open still running uses its decoder and the picture area.
    m_opener.Shutdown();
    // Each unfinished open has its own hold on the modules, released only once its decoder is
    // gone, because the decoder's code lives in them.
    for (auto& opening : m_opening) {
        opening.second->Close();
        opening.second.reset();
        FreeDecPlayModules();
    }
    m_positionTimer.stop();
    CloseDecoder();
    // The window's own hold goes last, after CloseDecoder. OnCancel clears the flag when it
    // releases the hold, so it is not released twice.
    if (m_holdsAdapters) FreeDecPlayModules();
}

std::wstring CZevoPlayerDlg::Text(const wchar_t* key) const {
    return m_language != nullptr ? m_language->GetText(PlayerTexts::kSection, key) : std::wstring();
}

CImgButton* CZevoPlayerDlg::MakeButton(int id, const char* normal, const char* selected, const wchar_t* key) {
    const std::wstring text = Text(key);
    const wchar_t* name = text.c_str();
    auto* button = new CImgButton(12, this);
    SetDlgCtrlID(button, id);
    button->SetImages(normal, selected);
    button->SetToolTip(nullptr, name);
    button->setToolTip(QString::fromStdWString(name));
    button->setAccessibleName(QString::fromStdWString(name));
    return button;
}

void CZevoPlayerDlg::MakeControls() {
    m_picture = new QWidget(this);
    SetDlgCtrlID(m_picture, kPictureArea);
    m_picture->setAccessibleName(QString::fromStdWString(Text(PlayerTexts::kPicture)));
    m_picture->setAutoFillBackground(true);
    QPalette black = m_picture->palette();
    black.setColor(QPalette::Window, ToQColor(Palette::kPlayerPicture));
    m_picture->setPalette(black);

    m_open = MakeButton(kOpenButton, "history/cu_local_play.jpg", "history/cu_sel_local_play.jpg", PlayerTexts::kOpen);
    m_play = MakeButton(kPlayButton, "history/cu_his_play.jpg", "history/cu_his_sel_play.jpg", PlayerTexts::kPlay);
    m_pause = MakeButton(kPauseButton, "history/cu_his_pause.jpg", "history/cu_his_sel_pause.jpg", PlayerTexts::kPause);
    m_stop = MakeButton(kStopButton, "history/cu_his_stop.jpg", "history/cu_his_sel_stop.jpg", PlayerTexts::kStop);
    m_faster =
        MakeButton(kFasterButton, "history/cu_his_fast.jpg", "history/cu_his_sel_fast.jpg", PlayerTexts::kFaster);
    m_slower =
        MakeButton(kSlowerButton, "history/cu_his_slow.jpg", "history/cu_his_sel_slow.jpg", PlayerTexts::kSlower);
    m_sound = MakeButton(kSoundButton, "history/cu_his_sound.jpg", "history/cu_his_sel_sound.jpg", PlayerTexts::kSound);
    m_snapshot =
        MakeButton(kSnapshotButton, "history/cu_his_photo.jpg", "history/cu_his_sel_photo.jpg", PlayerTexts::kSnapshot);
    m_fullScreen = MakeButton(kFullScreenButton, "history/cu_wnd_extend.png", "history/cu_wnd_sel_extend.png",
                              PlayerTexts::kFullScreen);

    m_slider = new CZTranSliderCtrl(this);
    SetDlgCtrlID(m_slider, kPositionSlider);
    m_slider->setRange(0, 100);
    m_slider->setSingleStep(kSliderStep);
    m_slider->setPageStep(kSliderPage);
    m_slider->setAccessibleName(QString::fromStdWString(Text(PlayerTexts::kSlider)));
    m_slider->SetTipSource([this] { return m_timeText; });
    // While the user holds the knob, m_tracking keeps OnPositionTimer from pulling it back to the
    // playing position.
    QObject::connect(m_slider, &QSlider::sliderPressed, this, [this] { m_tracking = true; });
    QObject::connect(m_slider, &QSlider::sliderReleased, this, [this] { m_tracking = false; });
    // valueChanged also fires when the program moves the slider; only a user's move may seek.
    QObject::connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        if (!m_movingSlider) OnSliderMoved(value);
    });

    m_time = new QLabel(this);
    SetDlgCtrlID(m_time, kTimeText);
    m_time->setAccessibleName(QString::fromStdWString(Text(PlayerTexts::kTime)));
    QPalette light = m_time->palette();
    light.setColor(QPalette::WindowText, ToQColor(Palette::kPlayerTimeText));
    m_time->setPalette(light);
    m_time->setText(QString::fromStdWString(m_timeText));
    m_time->setAlignment(Qt::AlignCenter);

    ShowPlayButton(true);
    LayOut();
}

// Places the row from both ends: open, play or pause, stop, time and slower from the left, then
// snapshot, sound, full screen and faster from the right. The slider takes what remains. Many
// positions are read back from a control placed just before, so the order of the calls matters.
void CZevoPlayerDlg::LayOut() {
    // Everything stands inside the frame's borders.
    const QRect client = GetClientArea();
    const int w = client.width();
    const int h = client.height();
    // For a client of 684x483 the row starts at 443; the picture gets 680x441 from (2, 2) and so
    // ends exactly where the row begins.
    const int rowTop = h - kRowHeight;
    m_picture->setGeometry(client.left() + kPictureMargin, client.top() + kPictureMargin, w - 2 * kPictureMargin,
                           rowTop - kPictureMargin);
    SetStrip(true, QRect(0, rowTop, w, kRowHeight), Palette::kPlayerControlStrip);
    // Takes x within the client area and adds the frame's offset; leftOf below takes it off again.
    // A control 24 high gets (40 - 24) / 2 = 8 pixels above it.
    auto centre = [&client, rowTop](QWidget* control, int x) {
        control->move(client.left() + x, client.top() + rowTop + (kRowHeight - control->height()) / 2);
    };
    centre(m_open, 8);
    const int playX = 8 + m_open->width() + 17;
    centre(m_play, playX);
    // The same place as play, since ShowPlayButton shows just one of the two.
    centre(m_pause, playX);
    centre(m_stop, playX + m_play->width() + 5);
    // The time text stands in the gap between stop and slower.
    const int timeLeft = m_stop->x() - client.left() + m_stop->width() + 5;
    // Wide enough for the longest time a recording of 1,000 minutes and more shows.
    const int timeWidth = m_time->fontMetrics().horizontalAdvance(QStringLiteral("1000:00/1000:00")) + 6;
    m_time->resize(timeWidth, m_time->sizeHint().height());
    centre(m_time, timeLeft);
    centre(m_slower, timeLeft + timeWidth + 5);
    auto leftOf = [&client](QWidget* control) { return control->x() - client.left(); };
    centre(m_snapshot, w - 20 - m_snapshot->width());
    centre(m_sound, leftOf(m_snapshot) - 5 - m_sound->width());
    centre(m_fullScreen, leftOf(m_sound) - 5 - m_fullScreen->width());
    centre(m_faster, leftOf(m_fullScreen) - 20 - m_faster->width());
    const int sliderLeft = leftOf(m_slower) + m_slower->width() + 5;
    // In a narrow window the space left can be tiny or negative, so the slider keeps at least 20
    // pixels.
    m_slider->resize(std::max(20, leftOf(m_faster) - 5 - sliderLeft), m_slider->sizeHint().height());
    centre(m_slider, sliderLeft);
}

void CZevoPlayerDlg::resizeEvent(QResizeEvent* event) {
    // The base may set the window back to its largest size, so the layout comes after it and uses
    // the resulting client area.
    CZDialogEx::resizeEvent(event);
    LayOut();
}

int32_t CZevoPlayerDlg::Create(HWND parent) {
    m_modal = false;
    QWidget* owner = WidgetFromHandle(parent);
    // Qt::Window keeps the player a window of its own although it has an owner. setParent hides a
    // widget, so show() has to follow.
    if (owner != nullptr) setParent(owner, windowFlags() | Qt::Window);
    show();
    return 0;
}

HWND CZevoPlayerDlg::GetWnd() { return WindowHandle(this); }

// Cancels first if the window is still showing, then deletes the object; the caller must not use
// its pointer afterwards.
void CZevoPlayerDlg::Destroy() {
    if (isVisible()) OnCancel();
    delete this;
}

int32_t CZevoPlayerDlg::DoModal(const wchar_t* path, const QIcon* icon) {
    m_modal = true;
    // Only remembered here; OnInitDialog opens it once the dialog is set up. A null path starts
    // the player without a file.
    m_startPath = path != nullptr ? path : L"";
    if (icon != nullptr) setWindowIcon(*icon);
    return CZDialogEx::DoModal();
}

bool CZevoPlayerDlg::OnInitDialog() {
    // The base call shows OK and Cancel, so they can be hidden only after it.
    CZDialogEx::OnInitDialog();
    // The player has no use for the frame's OK and Cancel.
    OkButton()->hide();
    CancelButton()->hide();
    if (QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
    // The window may not be visible yet at this point; m_modal is what lets OpenFile accept the
    // call.
    if (m_modal && !m_startPath.empty()) OpenFile(m_startPath.c_str());
    return true;
}

// Every WM_COMMAND ends here with 0, whether its id is known or not, so the base's handling of OK
// and Cancel commands is not reached. Other messages go on to the base.
LRESULT CZevoPlayerDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_COMMAND) return CZDialogEx::WindowProc(msg, wParam, lParam);
    switch (LOWORD(wParam)) {
    case kOpenButton:
        OnOpen();
        break;
    case kPlayButton:
        OnPlay();
        break;
    case kPauseButton:
        OnPause();
        break;
    case kStopButton:
        OnStop();
        break;
    case kFasterButton:
        OnFaster();
        break;
    case kSlowerButton:
        OnSlower();
        break;
    case kSoundButton:
        OnSound();
        break;
    case kSnapshotButton:
        OnSnapshot();
        break;
    case kFullScreenButton:
        ToggleFullScreen();
        break;
    default:
        break;
    }
    return 0;
}

// Returns -1 for a null path or for a modeless window that is not showing. A 0 means only that the
// request was taken: the open's own result comes later through OnOpened.
int32_t CZevoPlayerDlg::OpenFile(const wchar_t* path) {
    if (path == nullptr || (!isVisible() && !m_modal)) return -1;
    return OpenPath(WithoutQuotes(path), false);
}

int32_t CZevoPlayerDlg::OpenPath(const std::wstring& path, bool fromOpenButton) {
    if (!m_showPlay) ShowPlayButton(true);
    const std::string narrow = WideToUtf8(path);
    const std::string adapter = AdapterOfRecordingPath(narrow);
    m_ended = false;
    ForgetOpen();
    // The previous recording is closed before the new path is examined further, so it is gone even
    // if no decoder can be made for the new one.
    CloseDecoder();
    if (adapter.empty()) return 0;
    // One hold for the window, taken at the first open and kept from file to file until OnCancel
    // or the destructor releases it.
    if (!m_holdsAdapters) {
        HoldDecPlayModules();
        m_holdsAdapters = true;
    }
    DecoderPtr decoder(CreateDecPlay(adapter));
    if (!decoder) return 0;
    m_adapterName = adapter;
    SetSliderPosition(0);
    SetTimeText(L"0:00/0:00");  // not the previous file's
    // The number tells a late result from the current one. If file 1 is still opening when file 2
    // is chosen, m_awaitedOpen becomes 2, and OnOpened discards the result that arrives with id 1.
    const uint64_t id = ++m_lastOpen;
    // A plain pointer for the task; m_opening owns the decoder, so its entry must stay until the
    // result has arrived or the opener has been shut down.
    IZevoPlayCtrl* opening = decoder.get();
    // The open's own hold: a close meanwhile must not unload the adapter under it.
    HoldDecPlayModules();
    m_opening[id] = std::move(decoder);
    m_awaitedOpen = id;
    const HWND window = WindowHandle(m_picture);
    const bool started = m_opener.Run(
        "player open", [opening, window, narrow] { return opening->OpenFile(window, narrow.c_str()); },
        [this, id, fromOpenButton](int32_t result) { OnOpened(id, result, fromOpenButton); });
    // A task that never started takes the same way as a failed open, which removes the entry,
    // releases its hold and tells the user.
    if (!started) OnOpened(id, kPlayCtrlOpenFileFailed, fromOpenButton);
    return 0;
}

void CZevoPlayerDlg::OnOpened(uint64_t id, int32_t result, bool fromOpenButton) {
    auto found = m_opening.find(id);
    if (found == m_opening.end()) return;
    // Ownership leaves the map first, so each open is finished once; a result whose entry is gone
    // is ignored.
    DecoderPtr decoder = std::move(found->second);
    m_opening.erase(found);
    const bool awaited = id == m_awaitedOpen;
    if (awaited) m_awaitedOpen = 0;
    // Covers an open that failed and one that nobody waits for any more, even if it succeeded.
    // Both are closed, destroyed and then give up their hold, in that order, but only the awaited
    // one reports an error.
    if (!awaited || result != 0) {
        decoder->Close();
        decoder.reset();
        FreeDecPlayModules();
        if (awaited) {
            SetTimeText(L"0:00/0:00");
            // The default error box runs its own event loop, so other events can arrive while it
            // is up; by now the failed decoder and its entry are already gone.
            ShowOpenError(result);
            if (m_picture != nullptr) m_picture->update();
        }
        return;
    }
    // The window's own hold keeps the adapter from now on.
    m_decoder = std::move(decoder);
    FreeDecPlayModules();
    // May still be 0 here; OnPositionTimer asks again until it gets a length.
    m_totalTime = double(m_decoder->GetFileTotalTime());
    // After the Open button the text stays at 0:00/0:00 until the first timer tick fills it in.
    if (!fromOpenButton) SetTimeText(PlayTimeText(0, m_totalTime));
    m_positionTimer.start();
    m_soundOn = true;
    if (m_showPlay) ShowPlayButton(false);
}

void CZevoPlayerDlg::CloseDecoder() {
    if (!m_decoder) return;
    // Stopped first, so that no tick comes for a decoder that is going away. Without a decoder the
    // method does nothing, so callers need not check.
    m_positionTimer.stop();
    m_decoder->Close();
    if (m_picture != nullptr) m_picture->update();
    m_decoder.reset();
}

void CZevoPlayerDlg::OnOpen() {
    if (!m_showPlay) ShowPlayButton(true);
    const std::wstring path = chooseFileToOpen ? chooseFileToOpen() : std::wstring();
    if (!path.empty()) OpenPath(path, true);
}

void CZevoPlayerDlg::OnPlay() {
    if (!m_decoder) return;
    // After the end the decoder is still open, so playing again is a seek to 0 and a restart of
    // the timer. The seek must be explicit, because SetSliderPosition moves the knob without
    // seeking.
    if (m_ended) {
        m_ended = false;
        SetSliderPosition(0);
        m_decoder->SetCurPlayTime(0, 0);
        m_positionTimer.start();
        m_soundOn = false;
        if (m_showPlay) ShowPlayButton(false);
    } else if (m_showPlay) {
        // Pause works as a switch: OnPause calls it to halt, and the same call here resumes.
        m_decoder->Pause();
        ShowPlayButton(false);
    }
    // Sent in every case, so pressing Play also replaces the speed set by OnFaster or OnSlower.
    m_decoder->SetSpeed(1);
}

void CZevoPlayerDlg::OnPause() {
    if (!m_decoder || m_showPlay) return;
    m_decoder->Pause();
    ShowPlayButton(true);
}

void CZevoPlayerDlg::OnStop() {
    // Read before ForgetOpen, so that a stop during an open still resets the slider, the time and
    // the buttons although there is no decoder yet.
    const bool opening = Opening();
    ForgetOpen();
    if (!m_decoder && !opening) return;
    CloseDecoder();
    SetSliderPosition(0);
    m_ended = false;
    SetTimeText(L"0:00/0:00");
    ShowPlayButton(true);
}

void CZevoPlayerDlg::OnFaster() {
    if (m_decoder) m_decoder->SetSpeed(2);
}

void CZevoPlayerDlg::OnSlower() {
    if (m_decoder) m_decoder->SetSpeed(-2);
}

void CZevoPlayerDlg::OnSound() {
    if (!m_decoder) return;
    if (m_soundOn) {
        m_decoder->CloseSound();
        m_soundOn = false;
    } else {
        m_decoder->OpenSound();
        m_soundOn = true;
    }
}

void CZevoPlayerDlg::OnSnapshot() {
    if (!m_decoder) return;
    // The picture is taken into a temporary file before the user is asked for a destination, so it
    // shows the moment of the press and not that of the answer. The file is removed at the end,
    // also when the user cancels or the copy fails.
    const std::string snapshot = MakeSnapshotFile(UserRuntimeDir());
    if (snapshot.empty()) return;
    if (m_decoder->GetImage(WindowHandle(m_picture), snapshot.c_str()) == 0) {
        const std::wstring destination = chooseSnapshotDestination ? chooseSnapshotDestination() : std::wstring();
        if (!destination.empty() && !CopySnapshot(snapshot, WideToUtf8(destination)) && showError)
            showError(Text(PlayerTexts::kSnapshotFailed));
    }
    unlink(snapshot.c_str());
}

void CZevoPlayerDlg::ToggleFullScreen() {
    if (isFullScreen())
        showNormal();
    else
        showFullScreen();
}

void CZevoPlayerDlg::OnPositionTimer() {
    // No updates while the user drags the knob or while the play button shows, which stands for
    // paused or stopped.
    if (!m_decoder || m_tracking || m_showPlay) return;
    if (m_totalTime <= 0) m_totalTime = double(m_decoder->GetFileTotalTime());
    // Milliseconds to seconds plus a half, so that cutting to whole seconds rounds to the nearest:
    // 12,600 gives 13.1 and 12,400 gives 12.9.
    const double played = m_decoder->GetCurPlayTime() / 1000.0 + 0.5;
    // At the end the decoder stays open; m_ended makes OnPlay start over and OnSliderMoved ignore
    // the knob until then.
    if (ReachedEnd(played, m_totalTime)) {
        SetSliderPosition(0);
        SetTimeText(PlayTimeText(0, m_totalTime));
        m_positionTimer.stop();
        m_ended = true;
        ShowPlayButton(true);
        return;
    }
    SetTimeText(PlayTimeText(played, m_totalTime));
    SetSliderPosition(SliderPosition(played, m_totalTime));
}

void CZevoPlayerDlg::OnSliderMoved(int position) {
    if (!m_decoder || m_ended) return;
    m_decoder->SetCurPlayTime(uint32_t(SeekMilliseconds(position, m_totalTime)), 0);
}

int CZevoPlayerDlg::SliderValue() const { return m_slider->value(); }

// More than the look of a button: OnPlay, OnPause and OnPositionTimer read m_showPlay as "not
// playing", so it must change together with the decoder's state.
void CZevoPlayerDlg::ShowPlayButton(bool showPlay) {
    m_showPlay = showPlay;
    m_play->setVisible(showPlay);
    m_pause->setVisible(!showPlay);
}

void CZevoPlayerDlg::SetTimeText(const std::wstring& text) {
    m_timeText = text;
    m_time->setText(QString::fromStdWString(text));
}

void CZevoPlayerDlg::SetSliderPosition(int position) {
    // setValue emits valueChanged before it returns, so the flag covers exactly this change and
    // keeps it from becoming a seek.
    m_movingSlider = true;
    m_slider->setValue(position);
    m_movingSlider = false;
}

void CZevoPlayerDlg::ShowOpenError(int32_t code) {
    if (showError) showError(FillTemplate(Text(PlayerTexts::kOpenFailed), {}, {code}));
}

void CZevoPlayerDlg::OnCancel() {
    // The decoder has to be closed before the modules are released below. OnStop also gives up an
    // open still under way, which keeps its own hold until OnOpened or the destructor ends it.
    OnStop();
    m_positionTimer.stop();
    if (isFullScreen()) showNormal();
    if (m_holdsAdapters) {
        FreeDecPlayModules();
        // Cleared so that the next OpenPath takes a new hold; a modeless window is only hidden and
        // can be shown again.
        m_holdsAdapters = false;
    }
    if (m_modal)
        EndDialog(IDCANCEL);
    else
        hide();
}

void CZevoPlayerDlg::dragEnterEvent(QDragEnterEvent* event) {
    // The same test as for the drop itself, so the cursor already shows whether the file would be
    // taken.
    if (!PlayableDrop(event->mimeData()).empty()) event->acceptProposedAction();
}

void CZevoPlayerDlg::dropEvent(QDropEvent* event) {
    if (OnDroppedFiles(event->mimeData())) event->acceptProposedAction();
}

bool CZevoPlayerDlg::OnDroppedFiles(const QMimeData* data) {
    const std::wstring path = PlayableDrop(data);
    if (path.empty()) return false;
    // True tells that the file was taken, not that it opened; a failure is reported later.
    OpenPath(path, false);
    return true;
}

void CZevoPlayerDlg::keyPressEvent(QKeyEvent* event) {
    // Escape leaves full screen first; a second one closes the player.
    if (event->key() == Qt::Key_Escape && isFullScreen()) {
        showNormal();
        return;
    }
    CZDialogEx::keyPressEvent(event);
}

std::wstring CZevoPlayerDlg::DefaultChooseFile() {
    // A cancelled dialog gives an empty path, on which OnOpen does nothing.
    return QFileDialog::getOpenFileName(this, QString::fromStdWString(Text(PlayerTexts::kOpen)), QString(),
                                        QString::fromStdWString(PlayerTexts::kOpenFilter))
        .toStdWString();
}

std::wstring CZevoPlayerDlg::DefaultChooseSnapshotDestination() {
    const std::string proposal =
        ProposedSnapshotPath(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation).toStdString(),
                             QDir::homePath().toStdString(), std::time(nullptr));
    QString path = QFileDialog::getSaveFileName(this, QString::fromStdWString(Text(PlayerTexts::kSnapshot)),
                                                QString::fromStdString(proposal),
                                                QString::fromStdWString(PlayerTexts::kSaveFilter));
    // "shot" becomes "shot.jpg" and "shot.png" becomes "shot.png.jpg", while "shot.JPEG" stays. An
    // empty path is left empty, since OnSnapshot takes it as a cancel.
    if (!path.isEmpty() && !path.endsWith(".jpg", Qt::CaseInsensitive) && !path.endsWith(".jpeg", Qt::CaseInsensitive))
        path += ".jpg";
    return path.toStdWString();
}

void CZevoPlayerDlg::DefaultShowError(const std::wstring& text) {
    QMessageBox::critical(this, QString::fromStdWString(Text(PlayerTexts::kPrompt)), QString::fromStdWString(text));
}

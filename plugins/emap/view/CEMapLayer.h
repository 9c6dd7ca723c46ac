#pragma once
// The window that shows one map: its picture fetched by FTP from the map
// server, the elements on it (video channels, alarm inputs and outputs, hot
// spots), zoom in ten steps from 1/3 to 3, scrolling by dragging, with four
// buttons or in the overview, tooltips with elements' names, blinking of
// elements in alarm, online states, and previews of the map around an
// element. User-interface thread only.
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/WinTypes.h"
#include "platform/ui/MessageHandler.h"
#include "platform/ui/WindowMessages.h"
#include "plugins/api/ClientRecords.h"
#include "plugins/emap/models/ILinkageSink.h"
#include "plugins/emap/models/MapFtpAccount.h"
#include "plugins/emap/view/CMapPictureLoader.h"
#include "plugins/emap/view/IBaseEle.h"
#include "plugins/emap/view/IEMapLayerOwner.h"
#include "plugins/emap/view/MapPictureFetch.h"

class CImgButton;
class CProjectionWnd;
class CZTransStatic;
class CZImgSliderCtrl;
class IClock;
class IEMapLayerOwner;
class IZLanguage;
class QPainter;

enum EMapLayerControl : int {
    kMapScrollLeft = 33511,
    kMapScrollUp = 33512,
    kMapScrollRight = 33513,
    kMapScrollDown = 33514,
    kMapFit = 33515,
    kMapZoomIn = 33516,
    kMapZoomOut = 33517,
    kMapShowOverview = 33518,
    kMapHideOverview = 33519,
    kMapZoomSlider = 33520,
    kMapOverview = 33521,
};

class CEMapLayer : public QWidget, public IMessageHandler {
public:
    CEMapLayer(IEMapLayerOwner& owner, const MapFtpAccount& account, IClock& clock, QWidget* parent = nullptr);
    ~CEMapLayer() override;

    // Shows a new map (an empty path clears the layer); a map without its own
    // host is fetched from the CMS's address. The fetch and decoding run off
    // the user-interface thread while the layer says it is loading; the
    // picture comes back here unless a newer load or the close came first.
    // Elements added meanwhile are placed when it comes. A failed fetch shows
    // the "not found" picture and logs why. Always 1.
    int LoadMap(const std::string& path, const std::string& host);
    bool MapLoading() const { return m_loading; }
    const std::string& LastFetchError() const { return m_fetchError; }
    // A line at the top of the map about its elements (loading, a list cut
    // short); an empty text hides it.
    void SetNote(const QString& text);
    // The map's elements are on their way: until they come the map says it is
    // loading, as it does while its picture is.
    void SetElementsLoading(bool loading);
    CZTransStatic* Note() const { return m_note; }

    void AddVideoElement(const std::string& id, const std::string& name, const std::string& domainId,
                         const std::string& domainPath, const std::string& guDomain, double x, double y, int online);
    void AddAlarmElement(const std::string& id, const std::string& name, const std::string& domainId,
                         const std::string& domainPath, double x, double y);
    void AddHotspot(const std::string& id, const std::string& name, const std::string& domainId,
                    const std::string& domainPath, double x, double y);

    // Alarms: a linkage record's channel, a host alarm, clearing, settings.
    void BlinkElement(const std::string& guId, const std::string& domainId, uint32_t start, uint32_t duration,
                      bool resetOnly, bool openVideo, int streamKind);
    // A burst of blink orders in one pass: each element is found once and
    // takes its orders in turn. The pop-ups they ask for, one per element,
    // come back for the owner to open (their waits come after the pass).
    std::vector<MapVideoRequest> BlinkElements(const std::vector<BlinkOrder>& orders);
    void LocateElement(const std::string& guId, const std::string& domainId, int streamKind, bool openVideo);
    void ApplyBlinkSettings(uint32_t oldMajor, uint32_t newMajor, uint32_t newMinor, bool blinkOff);
    void OnAlarmNotice(const std::string& guId);
    void ClearBlink(IBaseEle* element);
    void QueueOnlineState(const PuOnlineState& record);
    // The map around an element drawn into `target` (its size is the preview's); false when nothing was drawn.
    bool DrawMapPreview(QImage& target, const std::string& guId, const std::string& domainId) const;
    void OpenVideoPopup(IBaseEle* element, int streamKind);
    // A command of the element menu on the element the menu was opened on.
    void OnMenuCommand(IBaseEle* element, unsigned id);

    // For the window's own tests and the manager.
    double Zoom() const { return m_zoom; }
    POINT Scroll() const { return m_scroll; }
    int SliderPos() const { return m_sliderPos; }
    const QImage& Picture() const { return m_picture; }
    // Loads whose fetch and decode have started on the layer's worker.
    int PictureLoadsStarted() const { return m_loader.WorkStarted(); }
    const std::vector<std::unique_ptr<IBaseEle>>& Elements() const { return m_elements; }
    // A host alarm of an alarm output holds until cleared, across map changes.
    bool IsLatched(const std::string& guId) const;
    IBaseEle* ElementAt(POINT client) const;
    RECT ElementScreenRect(const IBaseEle& element) const;
    void BlinkTick();
    void ZoomToStep(int direction);
    void FitPicture();
    CProjectionWnd* Overview() const { return m_projection; }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    void CreateControls();
    void ClearMap();
    void UpdateProjection(bool full = false);
    void ClampScroll();
    void ScrollStep();
    void OnCommand(int id);
    void SetZoomIndex(int index, bool rescale);
    void DrainOnlineQueue();
    void PaintScene(QPainter& painter, bool normal);
    // Everything the kept frames show: the view and each element's look.
    std::vector<qint64> SceneKey() const;
    SIZE ClientSize() const { return {width(), height()}; }
    SIZE PictureSize() const { return {m_picture.width(), m_picture.height()}; }
    POINT PlaceOnPicture(double x, double y) const;
    // Keeps the element with its place as fractions of the picture.
    void AddElement(std::unique_ptr<IBaseEle> element, double x, double y);
    void ApplyPicture(QImage picture, const MapFetchResult& fetched);
    void ResetView();
    // Screen readers (and the window tour) learn what the painted text says.
    void DescribeLoading();
    IBaseEle* FindElement(const std::string& guId, const std::string& domainId) const;
    void ApplyBlink(IBaseEle& element, const BlinkOrder& order);
    bool VideoRequest(IBaseEle* element, int streamKind, MapVideoRequest& request) const;
    std::wstring Text(const wchar_t* key) const;
    void OnSliderTip(NMTTDISPINFOW& info) const;

    IEMapLayerOwner& m_owner;
    MapFtpAccount m_account;
    IClock& m_clock;
    IZLanguage* m_language = nullptr;
    QImage m_picture;
    std::string m_fetchError;
    double m_zoom = 1.0;
    POINT m_scroll{0, 0};
    POINT m_offset{0, 0};
    bool m_dragging = false;
    POINT m_drag{0, 0};
    std::vector<std::unique_ptr<IBaseEle>> m_elements;
    std::vector<std::pair<double, double>> m_places;  // each element's fractions, as m_elements
    bool m_loading = false;
    bool m_elementsLoading = false;
    int m_blinkCounter = 0;
    std::vector<std::string> m_latchedAlarms;  // alarm GU ids latched until cleared; kept across maps
    bool m_blinkActive = false;
    std::deque<PuOnlineState> m_onlineQueue;  // drained whole on the next turn of the event loop
    CProjectionWnd* m_projection = nullptr;
    std::vector<CImgButton*> m_buttons;  // children, by id - kMapScrollLeft
    CZImgSliderCtrl* m_slider = nullptr;
    CZTransStatic* m_note = nullptr;
    int m_pressedScrollButton = 0;
    int m_sliderPos = 50;
    uint32_t m_lastProjectionUpdate = 0;
    std::vector<qint64> m_frameKey;
    QImage m_frames[2];  // the scene drawn normal and in alarm, for m_frameKey
    QTimer m_blinkTimer;
    QTimer m_scrollTimer;
    QTimer m_onlineTimer;
    CMapPictureLoader m_loader;  // last: it goes first, at once, and no result comes back after it
};

#pragma once
// The live view's tours: the runner and its timer, the way its passes play
// into the view, the tour file and the two modal tour dialogs.
#include <QTimer>
#include <memory>

class CTourRunner;
class CViewTourPlayer;
class ILiveToursView;
class IClock;
class ITourView;

class CLiveTours {
public:
    // Starts the timer that runs the tours' passes.
    explicit CLiveTours(ILiveToursView& view);
    ~CLiveTours();
    CLiveTours(const CLiveTours&) = delete;
    CLiveTours& operator=(const CLiveTours&) = delete;

    CTourRunner& Runner() { return *m_runner; }
    // Where the tours play: the panel's favourites play path.
    ITourView& Player();
    // The passes run on `clock` from now on.
    void SetClock(IClock& clock);
    // The timer stops and every tour with it (the view's closing).
    void Stop();
    // The tour file of tav/config/ beside the plug-in, saved without any tour.
    void EmptyTourFile();
    // The tour configuration (button 3332) and the tour plan (menu 32827), each modal.
    void OpenConfig();
    void OpenPlan();

private:
    ILiveToursView& m_view;
    std::unique_ptr<CViewTourPlayer> m_player;
    std::unique_ptr<CTourRunner> m_runner;
    QTimer m_timer;
};

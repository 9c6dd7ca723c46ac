#pragma once
// The live view after a login and the closing of its windows: the last
// session's windows come back when the operator logs in to the same CMS as
// the same user, each asked for on a worker of its own; windows close one,
// all, or those of a channel or a child domain the CMS removed, and are
// forgotten in the live-browse file.
#include <atomic>
#include <string>

#include "common/WinEvent.h"
#include "common/WinTypes.h"
#include "platform/ui/UiWorker.h"

class CLiveTours;
class ILiveRestoreView;
struct PlaySettings;

class CLiveRestore {
public:
    // `tours` stop with the windows they play into and are forgotten with them.
    CLiveRestore(ILiveRestoreView& view, CLiveTours& tours);
    ~CLiveRestore();
    CLiveRestore(const CLiveRestore&) = delete;
    CLiveRestore& operator=(const CLiveRestore&) = delete;

    // After the first login (Control 5): restore the last session's windows or
    // forget them, by whether this login is the recorded one.
    void StartAfterLogin();
    // Plays the remembered windows first..count-1, each on a worker of its own.
    void AutoPlay(int first, int count);
    // Closes one window or (-1) all, forgetting them in the live-browse file;
    // closing all ends the restore for good.
    void CloseWindows(BOOL tour, int window);
    // Notify 3 and 6: a channel or a child domain the CMS removed.
    void OnNodeRemoved(const std::string& nodeId, const std::string& domainId);
    void OnChildDomainDeleted(const std::string& domainId);
    // Ends the restore for good and waits for its workers, painting meanwhile.
    void Shutdown();

    bool IsStopped() const { return m_stopAutoPlay; }
    // Restore workers started and not yet ended.
    int Running() const { return m_worker.Running(); }

private:
    // A worker's job: plays one remembered window.
    void PlayFromBrowseRecord(int window, const PlaySettings& settings);
    // Whether the restore was given up (stop_all or the view's closing).
    bool Abandoned();

    ILiveRestoreView& m_view;
    CLiveTours& m_tours;
    std::atomic<bool> m_stopAutoPlay{false};
    std::atomic<bool> m_ended{false};
    CWinEvent m_endedEvent;  // set with m_ended: ends the workers' staggered waits
    CUiWorker m_worker;      // last: it goes first and waits for its work
};

#pragma once
// The map layer's one worker for its pictures. It runs only the newest load:
// a load asked for while another runs replaces the one waiting, which is
// dropped unrun, and tells the running one to end (a transfer ends at once,
// a decode at its next read). A result comes back on the user-interface
// thread only while no newer load was asked for and the loader lives.
// The close returns at once and joins nothing: a load under way finishes on
// the worker's own thread, which owns what it uses, and its result goes to
// nobody; the code it runs stays mapped even when its module is unloaded.
#include <QImage>

#include <atomic>
#include <functional>
#include <memory>

#include "platform/ui/UiWorker.h"
#include "plugins/emap/view/MapPictureFetch.h"

class CMapPictureLoader {
public:
    struct Loaded {
        MapFetchResult fetched;
        QImage picture;
    };
    // Runs on the worker; `cancel` turns true when the load is no longer wanted.
    using Work = std::function<Loaded(const std::atomic<bool>& cancel)>;
    // Runs on the user-interface thread.
    using Done = std::function<void(Loaded)>;

    CMapPictureLoader();
    ~CMapPictureLoader();
    CMapPictureLoader(const CMapPictureLoader&) = delete;
    CMapPictureLoader& operator=(const CMapPictureLoader&) = delete;

    // Asks for a load in place of any earlier one. False when the worker
    // could not start (nothing runs then).
    bool Load(Work work, Done done);
    // Drops the load waiting and ends the one under way; neither comes back.
    void Cancel();
    // Loads whose work has started, since the loader was made.
    int WorkStarted() const;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    CUiWorker m_delivery;  // last: its results are delivered only while the loader lives; it runs no work
};

#include "plugins/emap/view/CMapPictureLoader.h"

#include <dlfcn.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

#include "common/ZThreadOwner.h"
#include "platform/ui/WindowMessage.h"

// What the loader and its worker thread share; the thread holds it too, so a
// load under way at the close still has all it uses.
struct CMapPictureLoader::Shared {
    struct Job {
        Work work;
        std::function<void()> deliver;  // on the user-interface thread, while the loader lives
        int number = 0;
    };
    std::mutex mutex;
    std::condition_variable wake;
    std::optional<Job> waiting;
    std::atomic<bool>* running = nullptr;  // the cancel flag of the load under way (the worker's own)
    std::optional<Loaded> result;          // of load `resultNumber`, until delivered
    int resultNumber = 0;
    int newest = 0;
    bool closed = false;
    bool started = false;  // the worker thread runs
    std::atomic<int> workStarted{0};

    // The worker's loop: the waiting load, one at a time, until the close.
    void Serve();
};

namespace {

// A load left to finish after its layer closed may outlive the plug-in's
// module: the code it runs stays mapped (as a play window's does).
void KeepThisModuleMapped() {
    static std::once_flag once;
    std::call_once(once, [] {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&KeepThisModuleMapped), &info) == 0 || info.dli_fname == nullptr) return;
        if (void* pinned = ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) ::dlclose(pinned);
    });
}

}  // namespace

void CMapPictureLoader::Shared::Serve() {
    for (;;) {
        Job job;
        std::atomic<bool> cancel{false};
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [this] { return closed || waiting.has_value(); });
            if (closed) return;
            job = std::move(*waiting);
            waiting.reset();
            running = &cancel;
        }
        workStarted.fetch_add(1);
        Loaded loaded = job.work(cancel);
        std::lock_guard<std::mutex> lock(mutex);
        running = nullptr;
        if (closed) return;
        if (job.number != newest) continue;  // overtaken: dropped here
        result = std::move(loaded);
        resultNumber = job.number;
        PostToUiThread(std::move(job.deliver));
    }
}

CMapPictureLoader::CMapPictureLoader() : m_shared(std::make_shared<Shared>()) {}

CMapPictureLoader::~CMapPictureLoader() {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->closed = true;
    m_shared->waiting.reset();
    if (m_shared->running) *m_shared->running = true;
    m_shared->wake.notify_all();
}

bool CMapPictureLoader::Load(Work work, Done done) {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    if (m_shared->running) *m_shared->running = true;
    const int number = ++m_shared->newest;
    // The result is taken there, and only while no newer load was asked for.
    auto deliver = m_delivery.Guard([shared = m_shared, number, done = std::move(done)] {
        std::optional<Loaded> loaded;
        {
            std::lock_guard<std::mutex> check(shared->mutex);
            if (number != shared->newest || shared->resultNumber != number || !shared->result) return;
            loaded = std::move(shared->result);
            shared->result.reset();
        }
        done(std::move(*loaded));
    });
    m_shared->waiting = Shared::Job{std::move(work), std::move(deliver), number};
    m_shared->wake.notify_all();
    if (m_shared->started) return true;
    KeepThisModuleMapped();
    m_shared->started = StartDetachedThread("map picture", [shared = m_shared] { shared->Serve(); });
    if (!m_shared->started) m_shared->waiting.reset();
    return m_shared->started;
}

void CMapPictureLoader::Cancel() {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    ++m_shared->newest;
    m_shared->waiting.reset();
    m_shared->result.reset();
    if (m_shared->running) *m_shared->running = true;
}

int CMapPictureLoader::WorkStarted() const { return m_shared->workStarted.load(); }

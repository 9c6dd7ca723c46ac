#include "plugins/emap/view/CMapPictureLoader.h"

#include <dlfcn.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

#include "common/ZThreadOwner.h"
#include "platform/ui/WindowMessage.h"

struct CMapPictureLoader::Shared {
    struct Job {
        Work work;
        Done done;
        int number = 0;
    };
    std::mutex mutex;
    std::condition_variable wake;
    std::optional<Job> waiting;
    std::shared_ptr<std::atomic<bool>> running;  // the cancel flag of the load under way
    int newest = 0;
    bool closed = false;
    bool started = false;  // the worker thread runs
    std::atomic<int> workStarted{0};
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

CMapPictureLoader::CMapPictureLoader() : m_shared(std::make_shared<Shared>()) {}

CMapPictureLoader::~CMapPictureLoader() {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->closed = true;
    m_shared->waiting.reset();
    if (m_shared->running) *m_shared->running = true;
    m_shared->wake.notify_all();
}

bool CMapPictureLoader::Load(Work work, Done done) {
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    if (m_shared->running) *m_shared->running = true;
    m_shared->waiting = Shared::Job{std::move(work), std::move(done), ++m_shared->newest};
    m_shared->wake.notify_all();
    if (m_shared->started) return true;
    KeepThisModuleMapped();
    // The thread holds the shared state: it outlives the loader when a load is under way at the close.
    const bool started = StartDetachedThread("map picture", [shared = m_shared] {
        for (;;) {
            Shared::Job job;
            auto cancel = std::make_shared<std::atomic<bool>>(false);
            {
                std::unique_lock<std::mutex> wait(shared->mutex);
                shared->wake.wait(wait, [&] { return shared->closed || shared->waiting.has_value(); });
                if (shared->closed) return;
                job = std::move(*shared->waiting);
                shared->waiting.reset();
                shared->running = cancel;
            }
            shared->workStarted.fetch_add(1);
            Loaded loaded = job.work(*cancel);
            {
                std::lock_guard<std::mutex> wait(shared->mutex);
                shared->running.reset();
                if (shared->closed) return;
                if (job.number != shared->newest) continue;  // overtaken: dropped here
            }
            // The number is checked again there: a load asked for meanwhile wins.
            PostToUiThread([shared, number = job.number, done = std::move(job.done),
                            loaded = std::move(loaded)]() mutable {
                bool wanted = false;
                {
                    std::lock_guard<std::mutex> check(shared->mutex);
                    wanted = !shared->closed && number == shared->newest;
                }
                if (wanted) done(std::move(loaded));
            });
        }
    });
    m_shared->started = started;
    if (!started) m_shared->waiting.reset();
    return started;
}

void CMapPictureLoader::Cancel() {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    ++m_shared->newest;
    m_shared->waiting.reset();
    if (m_shared->running) *m_shared->running = true;
}

int CMapPictureLoader::WorkStarted() const { return m_shared->workStarted.load(); }

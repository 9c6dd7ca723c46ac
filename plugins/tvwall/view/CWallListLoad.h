#pragma once
// One of the wall's lists (walls, a wall's screens, tours, groups) loaded on a
// worker by a list-only CMS client of its own, so pages of a slow CMS never
// hold input. The records reach `show` on the user-interface thread unless a
// newer load of the same list, a Drop or the close came first. The owner
// stops it (Shutdown) before the client whose trees it fills goes.
#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/UiWorker.h"
#include "plugins/tvwall/models/CNullWallSink.h"
#include "plugins/tvwall/models/CWallConfig.h"

class CWallListLoad {
public:
    // `read` runs on the worker with the list-only client and its sink (what
    // the client hands on, such as screens); `show` on the user-interface thread.
    template <class Sink = CNullWallSink, class Read, class Show>
    void Run(const char* name, const CWallConfig& config, Read read, Show show) {
        const int load = ++m_load;
        m_worker.Run(
            name,
            [this, load, read = std::move(read), command = config.Command(), session = config.SessionId(),
             domain = config.CuDomain()] {
                Sink sink;
                CWallConfig lists(sink);
                lists.AttachForLists(command, session, domain,
                                     [this, load] { return m_worker.StopRequested() || m_load.load() != load; });
                return read(lists, sink);
            },
            [this, load, show = std::move(show)](auto records) {
                if (load == m_load.load()) show(std::move(records));
            });
    }
    // Run for a list kept in the client's tree: the records go under a fresh
    // root of `tree` captioned `caption` (what was kept goes), then `shown` runs.
    template <class Record, class Read, class Shown>
    void Reload(const char* name, const CWallConfig& config, CMemoryTreeT<Record>& tree, const std::string& caption,
                Read read, Shown shown) {
        Run(name, config, std::move(read), [&tree, caption, shown = std::move(shown)](std::vector<Record> records) {
            tree.InitRoot(caption.c_str());
            for (const Record& record : records) tree.Insert(record);
            shown();
        });
    }
    // The load under way (if any) shows nothing.
    void Drop() { ++m_load; }
    // Stops the load under way and waits for it; nothing shows afterwards.
    void Shutdown() { m_worker.Shutdown(); }

private:
    std::atomic<int> m_load{0};
    CUiWorker m_worker;  // last: it goes first and waits for its work
};

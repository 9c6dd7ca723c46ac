#pragma once
// Walks a list a peer hands out in pages and counts itself. A peer's total
// never bounds the walk alone: it stops on a failed page, on a page that
// brings nothing new (no rows, or only rows already held), after
// ceil(total / page size) + 1 pages, at a row cap, and before the next start
// row would overflow; then the list is incomplete unless every announced row
// is held. Each list gives the cap that fits what it holds (a tree level, the
// screens of a wall, key numbers 1-999); the default serves a list without a
// bound of its own. Cut() and Announced() let the window say "list
// incomplete" with the rows shown and the rows the peer announced.
//
//   CPageWalk walk(kPageSize);
//   do {
//       Page page = Ask(walk.NextRow());
//       for (const Row& row : page.rows) if (walk.NoteRow(row.id)) Keep(row);
//   } while (walk.EndPage(page.ok, page.rowCount, page.total));
//   if (walk.Incomplete()) SayIncomplete();
#include <string>
#include <unordered_set>

// The cap of a list that has no bound of its own.
constexpr long long kPageWalkRowCap = 100000;

// How a finished walk ended, for the window that shows the list.
struct PageWalkOutcome {
    long long held = 0;       // rows loaded
    long long announced = 0;  // the largest total the peer announced
    bool incomplete = false;  // the list lacks rows (cut, a failed page, a peer that stalled)
    bool cut = false;         // it stopped at its cap with more announced
};

class CPageWalk {
public:
    explicit CPageWalk(int pageSize, long long rowCap = kPageWalkRowCap);

    // The start row of the next page.
    int NextRow() const { return static_cast<int>(m_nextRow); }
    // Notes a row of the current page by its key: false when the walk already
    // holds it (the caller drops it). Rows not noted count as new.
    bool NoteRow(const std::string& key);
    // Ends the current page (ok false: it failed; rows: the rows it carried;
    // total: the count it announced). True when another page is to be asked.
    bool EndPage(bool ok, long long rows, long long total);
    // The same for a page whose every row was noted.
    bool EndPage(bool ok, long long total) { return EndPage(ok, m_notedOnPage, total); }

    // The walk stopped before it held every announced row.
    bool Incomplete() const { return m_incomplete; }
    // The walk stopped at its row cap while the peer announced more.
    bool Cut() const { return m_cut; }
    long long HeldRows() const { return m_held; }
    // The largest total a page announced (0 before the first).
    long long Announced() const { return m_announced; }
    long long RowCap() const { return m_rowCap; }
    int Pages() const { return m_pages; }
    PageWalkOutcome Outcome() const { return {m_held, m_announced, m_incomplete, m_cut}; }

private:
    bool Stop(bool incomplete);

    long long m_pageSize;
    long long m_rowCap;
    long long m_nextRow = 0;
    long long m_held = 0;
    long long m_announced = 0;
    int m_pages = 0;
    int m_notedOnPage = 0;
    int m_newOnPage = 0;
    bool m_incomplete = false;
    bool m_cut = false;
    std::unordered_set<std::string> m_keys;
};

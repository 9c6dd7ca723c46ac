#pragma once
// Walks a list a peer hands out in pages and counts itself. A peer's total
// never bounds the walk alone: it stops on a failed page, on a page that
// brings nothing new (no rows, or only rows already held), after
// ceil(total / page size) + 1 pages, at a row cap, and before the next start
// row would overflow; then the list is incomplete unless every announced row
// is held.
//
//   CPageWalk walk(kPageSize);
//   do {
//       Page page = Ask(walk.NextRow());
//       for (const Row& row : page.rows) if (walk.NoteRow(row.id)) Keep(row);
//   } while (walk.EndPage(page.ok, page.rowCount, page.total));
//   if (walk.Incomplete()) SayIncomplete();
#include <string>
#include <unordered_set>

constexpr long long kPageWalkRowCap = 100000;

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
    long long HeldRows() const { return m_held; }
    int Pages() const { return m_pages; }

private:
    bool Stop(bool incomplete);

    long long m_pageSize;
    long long m_rowCap;
    long long m_nextRow = 0;
    long long m_held = 0;
    int m_pages = 0;
    int m_notedOnPage = 0;
    int m_newOnPage = 0;
    bool m_incomplete = false;
    std::unordered_set<std::string> m_keys;
};

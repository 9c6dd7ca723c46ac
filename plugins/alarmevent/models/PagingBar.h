#pragma once
// The alarm list's paging bar as plain state: which page a button leads to
// and how the bar looks afterwards.
#include <optional>
#include <string>

constexpr int kAlarmPageSize = 40;

enum class PageButton { First, Previous, Next, Last, Go };

struct PagingBarState {
    std::wstring display;  // "page/pages"
    bool backEnabled;      // "<<" and "<"
    bool forwardEnabled;   // ">" and ">>"
    bool goEnabled;
    bool boxReadOnly;
    std::wstring boxText;  // empty: the box keeps what it holds
};

// Pages for a total: the total over the page size, rounded up.
int PageCount(int total);
// The first row of a page (1-based).
int FirstRowOf(int page);

// The page a button leads to; nothing when it does nothing (GO with a number
// outside 1 to pages or equal to the current page; "<" on page 1; ">" on the
// last page).
std::optional<int> TargetPage(PageButton button, int current, int pages, int goNumber);

// The bar after a new query's first page, after a move to `page`, and after a
// hand-over from the ticker (one page, paging off).
PagingBarState BarAfterQuery(int pages);
PagingBarState BarAfterMove(PageButton button, int page, int pages);
PagingBarState BarAfterHandOver();
// An empty list: nothing to page.
PagingBarState BarEmpty();

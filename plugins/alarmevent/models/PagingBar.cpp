/*
 * Works out the paging bar from plain numbers: how many pages a total makes, which page a button
 * leads to and how the bar looks afterwards. Nothing is remembered between calls, so the caller
 * passes in the current page and the page count.
 */
#include "plugins/alarmevent/models/PagingBar.h"

#include "language/TextTemplate.h"

namespace {

std::wstring PageText(int page, int pages) { return FillTemplate(std::wstring(L"%d/%d"), {}, {page, pages}); }

}  // namespace

int PageCount(int total) {
    if (total <= 0) return 0;
    // The CMS's total may be INT_MAX: no sum that could overflow.
    return total / kAlarmPageSize + (total % kAlarmPageSize != 0 ? 1 : 0);
}

// Page 1 starts at row 0, page 3 at 40 * 2 = 80.
int FirstRowOf(int page) { return kAlarmPageSize * (page - 1); }

std::optional<int> TargetPage(PageButton button, int current, int pages, int goNumber) {
    switch (button) {
    case PageButton::First:
        return 1;
    case PageButton::Previous:
        if (current <= 1) return std::nullopt;
        return current - 1;
    case PageButton::Next:
        if (current >= pages) return std::nullopt;
        return current + 1;
    case PageButton::Last:
        if (pages < 1) return std::nullopt;
        return pages;
    case PageButton::Go:
        // Going to the page already shown counts as no move.
        if (goNumber <= 0 || goNumber > pages || goNumber == current) return std::nullopt;
        return goNumber;
    }
    return std::nullopt;
}

PagingBarState BarAfterQuery(int pages) {
    const bool more = pages > 1;
    return PagingBarState{pages > 0 ? PageText(1, pages) : L"1/1", false, more, more, !more, L"1"};
}

PagingBarState BarAfterMove(PageButton button, int page, int pages) {
    // Going back to the first page also puts 1 into the number box; after the other buttons the
    // empty box text leaves it alone.
    if (button == PageButton::First) {
        PagingBarState state = BarAfterQuery(pages);
        state.display = PageText(1, pages);
        return state;
    }
    PagingBarState state{PageText(page, pages), page > 1, page<pages, pages> 1, pages <= 1, L""};
    return state;
}

PagingBarState BarAfterHandOver() { return PagingBarState{L"1/1", false, false, false, true, L"1"}; }

PagingBarState BarEmpty() { return PagingBarState{L"", false, false, false, false, L""}; }

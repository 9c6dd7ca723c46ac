/*
 * Turns a request's startRow and pageSize into a range of row indexes that stays within the rows
 * there are. AddPage fills exactly the range PageOf computes.
 */
#include "tests/support/cms/SimListRequest.h"

#include <algorithm>

#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimOrganisation.h"

namespace cmssim {

SimPage PageOf(const SimRequest& request, size_t total, long long defaultSize) {
    long long start = request.message.FieldInt("startRow", 0);
    long long size = request.message.FieldInt("pageSize", defaultSize);
    if (start < 0) start = 0;
    if (size <= 0) size = defaultSize;
    SimPage page;
    // Of 45 rows, start 40 and size 20 give 40 to 45. A start of 60 is cut to 45, so first equals
    // end and the page is empty.
    page.first = std::min(static_cast<size_t>(start), total);
    page.end = std::min(page.first + static_cast<size_t>(size), total);
    return page;
}

SimPage AddPage(SimElement& list, const SimRequest& request, size_t total, long long defaultSize, const char* rowName,
                const std::function<void(SimElement& row, size_t index)>& fill) {
    const SimPage page = PageOf(request, total, defaultSize);
    for (size_t i = page.first; i < page.end; ++i) fill(list.Add(rowName), i);
    return page;
}

// A missing domainId and an empty one are treated alike.
std::string DomainOf(const SimRequest& request, const SimOrganisation& organisation) {
    std::string domain = request.message.Field("domainId").value_or("");
    return domain.empty() ? organisation.OwnDomainId() : domain;
}

}  // namespace cmssim

#pragma once
// A CMS that over-announces and never runs dry, for the tests and benchmarks
// of paged lists: every page the request asks for is full of rows never sent
// before (ids from the request's startRow on) and announces INT_MAX rows.
//
//   sim.SetHandler("GetAllArea", [](CmsSimulator&, const SimRequest& r) {
//       return EndlessPage(r, {"count", "areaList", "area"}, [](SimElement& row, long long id) {
//           row.Add("id", id);
//           row.Add("name", "Area " + std::to_string(id));
//       });
//   });
#include <algorithm>
#include <climits>
#include <functional>
#include <string>

#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimMessage.h"

namespace cmssim {

struct EndlessListShape {
    const char* countField;                    // the answer's total ("count", "puCount")
    const char* listName;                      // the element holding the rows
    const char* rowName;                       // one row
    const char* pageCountAttribute = nullptr;  // the list's attribute with the rows of the page, if any
    long long firstId = 100000;                // the id of row 0
};

inline SimMessage EndlessPage(const SimRequest& request, const EndlessListShape& shape,
                              const std::function<void(SimElement& row, long long id)>& fill) {
    SimMessage answer = CmsSimulator::MakeAnswer(request);
    answer.Add(shape.countField, static_cast<long long>(INT_MAX));
    SimElement& list = answer.Add(shape.listName);
    const long long start = std::max(0LL, request.message.FieldInt("startRow", 0));
    long long size = request.message.FieldInt("pageSize", 20);
    if (size <= 0 || size > 1000) size = 20;
    for (long long i = 0; i < size; ++i) fill(list.Add(shape.rowName), shape.firstId + start + i);
    if (shape.pageCountAttribute) list.SetAttribute(shape.pageCountAttribute, std::to_string(size));
    return answer;
}

// A page of child domains ("GetChildDomain") without end: "Domain <id>", id "D<id>",
// authorised, with `childStatus` (1: it has child domains of its own).
inline SimMessage EndlessChildDomains(const SimRequest& request, int childStatus) {
    return EndlessPage(request, {"count", "childDomainList", "childDomain", "count"},
                       [childStatus](SimElement& row, long long id) {
                           row.Add("id", "D" + std::to_string(id));
                           row.Add("name", "Domain " + std::to_string(id));
                           row.Add("authStatus", 1);
                           row.Add("childStatus", childStatus);
                       });
}

}  // namespace cmssim

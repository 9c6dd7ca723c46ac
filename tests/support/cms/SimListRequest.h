#pragma once
// What the simulator's list requests share: the rows a page asks for and the
// domain a request is about.
#include <cstddef>
#include <string>

namespace cmssim {

struct SimRequest;
class SimOrganisation;

struct SimPage {
    size_t first = 0;
    size_t end = 0;  // one past the last row of the page
};

// `pageSize` rows from `startRow` of `total` rows: a negative start is 0, a
// size of 0 or less is `defaultSize`.
SimPage PageOf(const SimRequest& request, size_t total, long long defaultSize);

// The request's domainId; the simulator's own domain when it names none.
std::string DomainOf(const SimRequest& request, const SimOrganisation& organisation);

}  // namespace cmssim

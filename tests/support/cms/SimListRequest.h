#pragma once
// What the simulator's list requests share: the rows a page asks for and the
// domain a request is about.
#include <cstddef>
#include <functional>
#include <string>

namespace cmssim {

struct SimRequest;
class SimElement;
class SimOrganisation;

struct SimPage {
    size_t first = 0;
    size_t end = 0;  // one past the last row of the page
};

// `pageSize` rows from `startRow` of `total` rows: a negative start is 0, a
// size of 0 or less is `defaultSize`.
SimPage PageOf(const SimRequest& request, size_t total, long long defaultSize);

// Adds the page `request` asks for of `total` rows to `list`: one element
// `rowName` a row, filled by `fill` with the row's index. The page.
SimPage AddPage(SimElement& list, const SimRequest& request, size_t total, long long defaultSize, const char* rowName,
                const std::function<void(SimElement& row, size_t index)>& fill);

// The request's domainId; the simulator's own domain when it names none.
std::string DomainOf(const SimRequest& request, const SimOrganisation& organisation);

}  // namespace cmssim

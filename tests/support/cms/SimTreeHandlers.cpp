/*
 * Answers tree requests from a constant organisation shared by the handlers. InstallTreeHandlers
 * ties each request type to one function, which looks up its target, writes the total over all
 * rows and then adds only the rows of the requested page. Where a device or area lookup finds
 * nothing, the answer is kUnknownTarget without a list. The functions keep no state between
 * requests, so a client collects a long list by asking again with another startRow.
 */
#include "tests/support/cms/SimTreeHandlers.h"

#include <algorithm>
#include <cstdlib>

#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimListRequest.h"

namespace cmssim {
namespace {

constexpr long long kPageSize = 100;

std::optional<SimMessage> AnswerAreas(const SimOrganisation& organisation, const SimRequest& request) {
    // A request without domainId looks for the area in any domain; with one, the area must belong
    // to that domain.
    const bool anyDomain = !request.message.Field("domainId");
    return AnswerAreaList(organisation, request, anyDomain ? "" : DomainOf(request, organisation), kPageSize);
}

// Returns the new row so that the caller can hang a guList below it.
SimElement& AddDevice(SimElement& list, const SimDevice& device) {
    SimElement& element = list.Add("device");
    element.Add("puId", device.id);
    element.Add("puName", device.name);
    element.Add("domainId", device.domainId);
    element.Add("puType", device.type);
    element.Add("puState", device.state);
    return element;
}

std::optional<SimMessage> AnswerDevices(const SimOrganisation& organisation, const SimRequest& request) {
    const std::string areaId = request.message.Field("areaId").value_or("");
    const bool anyDomain = !request.message.Field("domainId");
    const SimArea* area = organisation.FindArea(anyDomain ? "" : DomainOf(request, organisation), areaId);
    if (!area) return CmsSimulator::MakeAnswer(request, kUnknownTarget);
    const std::vector<const SimDevice*> devices = organisation.Devices(*area);
    SimMessage answer = CmsSimulator::MakeAnswer(request);
    // The presence of domainNode chooses the form of the answer; its value is not read.
    const bool withChannels = request.message.Field("domainNode").has_value();
    if (!withChannels) {
        answer.Add("count", static_cast<long long>(devices.size()));
        SimElement& list = answer.Add("deviceList");
        const SimPage page = PageOf(request, devices.size(), kPageSize);
        for (size_t i = page.first; i < page.end; ++i) AddDevice(list, *devices[i]);
        return answer;
    }
    // One row per channel (a device without channels still takes one row).
    struct Row {
        const SimDevice* device;
        const SimChannel* channel;
    };
    // Channels are flattened into rows before paging, so that count and page limits measure
    // channels, not devices. With pages of 100 rows, a device of 150 channels fills one page and
    // its last 50 open the next. The rows point into the organisation's own vectors, which must
    // not change meanwhile.
    std::vector<Row> rows;
    for (const SimDevice* device : devices) {
        if (device->channels.empty()) rows.push_back({device, nullptr});
        for (const SimChannel& channel : device->channels) rows.push_back({device, &channel});
    }
    answer.Add("count", static_cast<long long>(rows.size()));
    SimElement& list = answer.Add("deviceList");
    const SimPage page = PageOf(request, rows.size(), kPageSize);
    // Starts as null on each page, so the page's first row opens a device element even in the
    // middle of a device. That also sets guList before any channel is added to it.
    const SimDevice* current = nullptr;
    SimElement* guList = nullptr;
    for (size_t i = page.first; i < page.end; ++i) {
        if (rows[i].device != current) {
            current = rows[i].device;
            guList = &AddDevice(list, *current).Add("guList");
        }
        // The row of a device without channels has done its work by now: the device stands in the
        // list with an empty guList.
        if (!rows[i].channel) continue;
        const SimChannel& channel = *rows[i].channel;
        SimElement& gu = guList->Add("gu");
        gu.Add("guid", channel.id);
        gu.Add("guName", channel.name);
        gu.Add("guType", channel.type);
        gu.Add("guAttributes", channel.attributes);
        if (channel.number != 0) gu.Add("guNum", channel.number);
    }
    return answer;
}

std::optional<SimMessage> AnswerChannels(const SimOrganisation& organisation, const SimRequest& request) {
    const SimDevice* device = organisation.FindDevice(request.message.Field("puId").value_or(""));
    if (!device) return CmsSimulator::MakeAnswer(request, kUnknownTarget);
    SimMessage answer = CmsSimulator::MakeAnswer(request);
    // totalCount covers all channels of the device, while the list's count attribute covers this
    // page only: the last page of 250 channels, at 100 a page, says 250 and 50.
    answer.Add("totalCount", static_cast<long long>(device->channels.size()));
    SimElement& list = answer.Add("guList");
    const SimPage page =
        AddPage(list, request, device->channels.size(), kPageSize, "gu", [&](SimElement& gu, size_t i) {
            const SimChannel& channel = device->channels[i];
            // The names differ from those in the device list, which writes guid and guAttributes,
            // so the two row writers cannot simply be merged.
            gu.Add("guId", channel.id);
            gu.Add("guName", channel.name);
            gu.Add("guType", channel.type);
            gu.Add("guAttribute", channel.attributes);
        });
    list.SetAttribute("count", std::to_string(page.end - page.first));
    return answer;
}

}  // namespace

SimMessage AnswerAreaList(const SimOrganisation& organisation, const SimRequest& request, const std::string& lookIn,
                          long long pageSize, const std::function<void(SimElement&)>& more) {
    const std::string areaId = request.message.Field("areaId").value_or("");
    std::vector<const SimArea*> areas;
    if (areaId == "-1") {
        // The root lookup goes by the request's domain and ignores lookIn. A domain without a root
        // area yields count 0 and an empty list, not kUnknownTarget.
        if (const SimArea* root = organisation.RootArea(DomainOf(request, organisation))) areas.push_back(root);
    } else if (const SimArea* parent = organisation.FindArea(lookIn, areaId)) {
        areas = organisation.SubAreas(*parent);
    } else {
        return CmsSimulator::MakeAnswer(request, kUnknownTarget);
    }
    SimMessage answer = CmsSimulator::MakeAnswer(request);
    answer.Add("count", static_cast<long long>(areas.size()));
    AddPage(answer.Add("areaList"), request, areas.size(), pageSize, "area", [&](SimElement& area, size_t i) {
        area.Add("id", areas[i]->id);
        area.Add("name", areas[i]->name);
        // Runs after id and name are written, so additions follow them; the default empty function
        // is skipped, as calling it would throw.
        if (more) more(area);
    });
    return answer;
}

std::optional<SimMessage> AnswerChildDomains(const SimOrganisation& organisation, const SimRequest& request) {
    // There is no failure branch here: when no child domains are found the answer has count 0 and
    // an empty list.
    const std::vector<const SimDomain*> domains = organisation.ChildDomains(DomainOf(request, organisation));
    SimMessage answer = CmsSimulator::MakeAnswer(request);
    answer.Add("count", static_cast<long long>(domains.size()));
    SimElement& list = answer.Add("childDomainList");
    const SimPage page =
        AddPage(list, request, domains.size(), kPageSize, "childDomain", [&](SimElement& domain, size_t i) {
            domain.Add("id", domains[i]->id);
            domain.Add("name", domains[i]->name);
            domain.Add("authStatus", domains[i]->authStatus);
            domain.Add("childStatus", domains[i]->childStatus);
        });
    list.SetAttribute("count", std::to_string(page.end - page.first));
    return answer;
}

void InstallTreeHandlers(CmsSimulator& simulator, std::shared_ptr<const SimOrganisation> organisation) {
    using Answer = std::optional<SimMessage> (*)(const SimOrganisation&, const SimRequest&);
    const std::pair<const char*, Answer> table[] = {
        {"GetAllArea", AnswerAreas},
        {"GetDeviceList", AnswerDevices},
        {"GetGuList", AnswerChannels},
        {"GetChildDomain", AnswerChildDomains},
    };
    for (const auto& [type, answer] : table) {
        // Each handler holds its own shared_ptr, which keeps the organisation alive as long as the
        // handler. The function pointer is copied by an init capture because C++17 does not let a
        // lambda capture a structured binding directly.
        simulator.SetHandler(type, [organisation, answer = answer](CmsSimulator&, const SimRequest& request) {
            return answer(*organisation, request);
        });
    }
}

}  // namespace cmssim

/*
 * Answers the device-access requests from one fixed set of settings. InstallDeviceHandlers copies
 * the caller's settings into a shared const object that each handler captures, so the copy lives
 * as long as the handlers, and later changes to the caller's settings have no effect until the
 * handlers are installed again. Each handler starts from MakeAnswer, where a non-zero code refuses
 * the request, and adds its own fields. Answering changes no state: a store log page follows from
 * the request and the settings alone.
 */
#include "tests/support/cms/SimDeviceHandlers.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

#include "tests/support/cms/CmsSimulator.h"

namespace cmssim {

namespace {

constexpr time_t kStoreLogStart = 1767225600;  // 2026-01-01 00:00:00 UTC

std::string TimeText(time_t when) {
    struct tm parts;
    // UTC keeps the texts the same in every time zone, and gmtime_r fills the local struct, so
    // concurrent calls share no buffer.
    gmtime_r(&when, &parts);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

constexpr long long kMediaRecord = 3;

// A record template wins over the channel's own entry; without one, a record is looked up like any
// other media. An own entry is returned as it stands, with no placeholder replaced. The result is
// empty when nothing applies, which GetMediaURL turns into code 1.
std::string MediaUrlOf(const SimDeviceSettings& settings, const std::string& guId, long long media) {
    std::string url = settings.mediaUrlTemplate;
    if (media == kMediaRecord && !settings.recordUrlTemplate.empty()) {
        url = settings.recordUrlTemplate;
    } else if (auto own = settings.mediaUrls.find(guId); own != settings.mediaUrls.end()) {
        return own->second;
    }
    for (size_t at; (at = url.find("{guId}")) != std::string::npos;) url.replace(at, 6, guId);
    return url;
}

std::optional<SimMessage> AnswerStoreLog(const SimDeviceSettings& settings, const SimRequest& request) {
    SimMessage answer = CmsSimulator::MakeAnswer(request);
    long long first = std::max(0LL, request.message.FieldInt("begNode", 0));
    // endNode is inclusive; a missing, negative or too large one means the last row. With 120
    // rows, begNode 100 and endNode 149 give rows 100 to 119, count 20. With no rows last becomes
    // -1, so the loop does not run and the answer is an empty page.
    long long last = request.message.FieldInt("endNode", -1);
    if (last < 0 || last >= settings.storeLogRows) last = settings.storeLogRows - 1L;
    // A positive sessId is echoed, so the later pages of a search keep their session.
    long long sessId = request.message.FieldInt("sessId", -1);
    if (sessId <= 0) sessId = settings.storeLogSession;
    SimElement& recInfo = answer.Add("recInfo");
    long long count = 0;
    for (long long row = first; row <= last; ++row, ++count) {
        SimElement& node = recInfo.Add("recNode");
        node.Add("recType", request.message.FieldInt("recType", 1));
        node.Add("begTime", SimStoreLogBegin(static_cast<int>(row)));
        // Rows are a minute apart and end after 59 seconds, so they never overlap: row 2 runs from
        // 00:02:00 to 00:02:59.
        node.Add("endTime", TimeText(kStoreLogStart + static_cast<time_t>(row) * 60 + 59));
        node.Add("fileSize", 1048576 + row);
        node.Add("property", "row-" + std::to_string(row));
    }
    recInfo.SetAttribute("count", std::to_string(count));
    // The total over all pages, unlike the count attribute above, which counts the rows of this
    // page.
    answer.Add("logCount", settings.storeLogRows);
    answer.Add("sessId", sessId);
    return answer;
}

}  // namespace

std::string SimStoreLogBegin(int index) { return TimeText(kStoreLogStart + static_cast<time_t>(index) * 60); }

void InstallDeviceHandlers(CmsSimulator& simulator, const SimDeviceSettings& deviceSettings) {
    auto settings = std::make_shared<const SimDeviceSettings>(deviceSettings);

    simulator.SetHandler("UserLogin", [settings](CmsSimulator&, const SimRequest& request) {
        // A missing name or password compares as an empty text.
        bool accepted =
            settings->userName.empty() || (request.message.Field("userName").value_or("") == settings->userName &&
                                           request.message.Field("password").value_or("") == settings->password);
        SimMessage answer = CmsSimulator::MakeAnswer(request, accepted ? 0 : settings->badLoginCode);
        if (accepted && settings->keepAliveTime >= 0) answer.Add("keepAliveTime", settings->keepAliveTime);
        return std::optional<SimMessage>(answer);
    });
    simulator.SetHandler("UserHeart", [settings](CmsSimulator&, const SimRequest& request) {
        SimMessage answer = CmsSimulator::MakeAnswer(request);
        answer.Add("serverTime", settings->serverTime);
        return std::optional<SimMessage>(answer);
    });
    simulator.SetHandler("GetMediaURL", [settings](CmsSimulator&, const SimRequest& request) {
        std::string url =
            MediaUrlOf(*settings, request.message.Field("guId").value_or(""), request.message.FieldInt("media", 0));
        SimMessage answer = CmsSimulator::MakeAnswer(request, url.empty() ? 1 : 0);
        if (!url.empty()) {
            answer.Add("url", url);
            answer.Add("decodeName", settings->decodeName);
            answer.Add("decodePath", settings->decodePath);
        }
        return std::optional<SimMessage>(answer);
    });
    auto storeLog = [settings](CmsSimulator&, const SimRequest& request) { return AnswerStoreLog(*settings, request); };
    simulator.SetHandler("GetStoreLog", storeLog);
    simulator.SetHandler("GetMssStoreLog", storeLog);
    simulator.SetHandler("GetGuMss", [settings](CmsSimulator&, const SimRequest& request) {
        SimMessage answer = CmsSimulator::MakeAnswer(request);
        SimElement& list = answer.Add("mssList");
        // The guId of the request is not read: each channel gets the same list.
        for (const SimMss& mss : settings->mss) {
            SimElement& entry = list.Add("mss");
            entry.Add("id", mss.id);
            entry.Add("name", mss.name);
            SimElement& groups = entry.Add("hdGroupList");
            for (const std::string& group : mss.hdGroups) groups.Add("hdGroup").Add("id", group);
        }
        return std::optional<SimMessage>(answer);
    });
    simulator.SetHandler("GetGuMapLocation", [settings](CmsSimulator&, const SimRequest& request) {
        auto found = settings->mapLocations.find(request.message.Field("guId").value_or(""));
        if (found == settings->mapLocations.end())
            return std::optional<SimMessage>(CmsSimulator::MakeAnswer(request, 1));
        SimMessage answer = CmsSimulator::MakeAnswer(request);
        answer.Add("defenceId", found->second.defenceId);
        answer.Add("mapId", found->second.mapId);
        answer.Add("coordinateX", found->second.coordinateX);
        answer.Add("coordinateY", found->second.coordinateY);
        return std::optional<SimMessage>(answer);
    });
}

}  // namespace cmssim

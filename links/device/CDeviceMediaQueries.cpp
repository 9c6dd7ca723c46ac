/*
 * Builds one request per query, sends it through the owner and copies the answer's XML fields into
 * fixed-size records or hands them to a sink. Transport errors, incomplete answers and the
 * device's own non-zero result codes all return through the same integer. The record search is the
 * only query that takes several requests: it repeats a page request, carrying the position and the
 * session number from one answer to the next, until the range or the device's records run out.
 */
#include "device/CDeviceMediaQueries.h"

#include <algorithm>
#include <cstring>

#include "common/StringUtil.h"
#include "device/CDeviceConfig.h"
#include "device/DeviceErrors.h"
#include "device/DeviceRequest.h"
#include "device/IDataLogCB.h"
#include "device/config/ConfigCall.h"
#include "xml/IZXmlParser.h"

namespace {

constexpr uint32_t kMediaUrlTimeoutMs = 5000;
// Applies to each page, so a long search may take many times this.
constexpr uint32_t kStoreLogTimeoutMs = 15000;
constexpr uint32_t kGuMssTimeoutMs = 5000;
constexpr uint32_t kMapLocationTimeoutMs = 5000;

// Taking the field as an array reference lets the compiler supply its size, so size and field
// cannot disagree; a plain pointer does not compile here.
template <size_t N>
std::string Field(const char (&field)[N]) {
    return TextFromField(field, N);
}

template <size_t N>
void CopyField(char (&field)[N], const char* text) {
    CopyTextToField(field, N, text);
}

// The loops below step with NextSiblingElement() without a name, so they also meet other elements
// and need this test. An element without a name never matches.
bool IsNamed(IZXmlElement* element, const char* name) {
    const char* actual = element->GetName();
    return actual && std::strcmp(actual, name) == 0;
}

}  // namespace

// `answer` is written only after a result code of 0, so a failed call leaves it as it was. A
// non-zero code from the device is returned unchanged, next to the ZDEV codes for a missing answer
// or message.
int32_t CDeviceMediaQueries::GetMediaURL(const ZMediaUrlRequest* request, ZMediaUrlAnswer* answer) {
    if (!request || !answer || !m_owner.Channel()) return ZDEV_ERR_ARGUMENT;
    DeviceRequest message(m_owner.Parser(), "GetMediaURL");
    message.Add("sessionId", m_owner.SessionId());
    std::string domainId = Field(request->domainId);
    std::string route = Field(request->route);
    message.AddDomainRoute(domainId.c_str(), route.c_str());
    message.Add("guId", Field(request->guId));
    message.AddInt("media", request->media);
    std::string mssId = Field(request->mssId);
    // The server id is optional: an empty field leaves the element out instead of sending it
    // empty.
    if (!mssId.empty()) message.Add("mssId", AnsiToUtf8(mssId));
    message.Add("cmsIp", Field(request->cmsIp));
    message.AddInt("connectMode", request->connectMode);
    if (m_owner.SendRequest(message, kMediaUrlTimeoutMs, "GetMediaURL") != 0) return ZDEV_ERR_MEDIA_URL_NO_ANSWER;
    IZXmlElement* reply = message.AnswerMessage();
    if (!reply) return ZDEV_ERR_MEDIA_URL_NO_MESSAGE;
    int resultCode = m_owner.Parser()->GetChildInt(reply, "resultCode");
    if (resultCode != 0) return resultCode;
    CopyChildText(reply, "url", answer->url, sizeof answer->url);
    CopyChildText(reply, "decodeName", answer->decodeName, sizeof answer->decodeName);
    CopyChildText(reply, "decodePath", answer->decodePath, sizeof answer->decodePath);
    return ZDEV_OK;
}

// Fetches one page and feeds its rows to the sink as it reads them, so a page can still fail after
// some rows were delivered. `announced` is the row count the device states, `total` its count for
// the whole search. `session` changes only when the answer names one.
int CDeviceMediaQueries::StoreLogPage(const char* guId, const char* domainId, const char* route,
                                      const ZStoreLogQuery& page, IDataLogCB* sink, int& announced, int& total,
                                      int& session) {
    // Store type 1 uses a request of its own, addressed by server and disk group; the other types
    // share one request and send the type as the store path.
    const bool onStorageServer = page.storeType == 1;
    DeviceRequest message(m_owner.Parser(), onStorageServer ? "GetMssStoreLog" : "GetStoreLog");
    AddChannelFirstEnvelope(m_owner, message, guId, domainId, route);
    if (onStorageServer) {
        message.Add("mssId", AnsiToUtf8(Field(page.mssId)));
        message.Add("hdGroupId", AnsiToUtf8(Field(page.hdGroupId)));
    } else {
        message.AddInt("storePath", page.storeType);
    }
    message.AddInt("recType", page.recType);
    message.Add("begTime", AnsiToUtf8(Field(page.begTime)));
    message.Add("endTime", AnsiToUtf8(Field(page.endTime)));
    message.AddInt("begNode", page.begNode);
    message.AddInt("endNode", page.endNode);
    message.AddInt("sessId", page.sessId);
    int result = m_owner.SendRequest(message, kStoreLogTimeoutMs, "GetStoreLog");
    if (result != 0) return result;
    if (!message.Answer()) return ZDEV_ERR_STORE_LOG_NO_ANSWER;
    IZXmlElement* reply = message.AnswerMessage();
    if (!reply) return ZDEV_ERR_ANSWER_INCOMPLETE;
    int resultCode = m_owner.Parser()->GetChildInt(reply, "resultCode");
    if (resultCode != 0) return resultCode;
    IZXmlElement* recInfo = reply->FirstChildElement("recInfo");
    if (!recInfo) return ZDEV_ERR_ANSWER_INCOMPLETE;
    announced = StrToInt(TextOrEmpty(recInfo->GetAttribute("count")));
    for (IZXmlElement* node = recInfo->FirstChildElement("recNode"); node; node = node->NextSiblingElement()) {
        if (!IsNamed(node, "recNode")) continue;
        const char* recType = ChildText(node, "recType");
        const char* begTime = ChildText(node, "begTime");
        const char* endTime = ChildText(node, "endTime");
        const char* fileSize = ChildText(node, "fileSize");
        // A row lacking one of these is skipped but still counts in `announced`, so the next page
        // starts where the device expects it and not at the number of rows delivered.
        if (!recType || !begTime || !endTime || !fileSize) continue;
        ZStoreLogRecord record;
        // The sink gets the struct as raw bytes, so clearing it keeps stale stack contents out of
        // padding and unused tails. The record lives only for this pass of the loop; a sink that
        // wants to keep it must copy it during OnData.
        std::memset(&record, 0, sizeof record);
        record.recType = StrToInt(recType);
        record.fileSize = StrToInt(fileSize);
        CopyField(record.begTime, Utf8ToAnsi(begTime).c_str());
        CopyField(record.endTime, Utf8ToAnsi(endTime).c_str());
        CopyChildText(node, "property", record.property, sizeof record.property);
        sink->OnData(&record, sizeof record);
    }
    const char* logCount = ChildText(reply, "logCount");
    if (!logCount) return ZDEV_ERR_ANSWER_INCOMPLETE;
    total = StrToInt(logCount);
    if (const char* sessId = ChildText(reply, "sessId")) session = StrToInt(sessId);
    return 0;
}

// Asks for the rows from begNode to endNode, both included, in pages of 20, or 50 for a non-zero
// store type. For rows 0 to 49 at 20 a page, with 100 on the device and full pages, the requests
// are 0-19, 20-39 and 40-49; then `received` reaches the 50 wanted and the search ends. An endNode
// of -1 means up to the last record.
int32_t CDeviceMediaQueries::GetStoreLog(const char* guId, const char* domainId, const char* route,
                                         const ZStoreLogQuery* query, IDataLogCB* sink) {
    if (!guId || !query || !sink) return ZDEV_ERR_ARGUMENT;
    ZStoreLogQuery page = *query;
    const int pageSize = page.storeType != 0 ? 50 : 20;
    const bool openEnded = query->endNode == -1;
    // Computed in 64 bits because the count can exceed the 32-bit range: rows 0 to 2147483647 make
    // 2147483648.
    long long wanted = openEnded ? 0 : static_cast<long long>(query->endNode) - query->begNode + 1;
    long long received = 0;
    int total = 0;
    int session = query->sessId;
    sink->OnBegin(query->begNode, query->endNode);
    long long begNode = query->begNode;
    for (int pageIndex = 0; pageIndex < CDeviceConfig::kMaxStoreLogPages; ++pageIndex) {
        // An open-ended search does not know its size yet, so its first page asks for a full one;
        // later pages are cut to what is left.
        long long length = pageIndex == 0 && openEnded ? pageSize : std::min<long long>(pageSize, wanted - received);
        page.begNode = static_cast<int32_t>(begNode);
        page.endNode = static_cast<int32_t>(begNode + length - 1);
        page.sessId = session;
        int announced = 0;
        int result = StoreLogPage(guId, domainId, route, page, sink, announced, total, session);
        // A failing page ends the search without OnEnd, although the sink has had OnBegin and
        // perhaps rows. Callers must take the return value as the end in that case.
        if (result != 0) return result;
        received += announced;
        // The first answer's total fixes the size of an open-ended search. From row 0 with a total
        // of 45, 45 rows are wanted and the pages are 0-19, 20-39 and 40-44.
        if (pageIndex == 0 && openEnded) wanted = total - begNode;
        // A page without new rows would be asked for again without end.
        if (announced <= 0) break;
        // Goes on only while the device has rows beyond this page and the caller's range is not
        // yet filled.
        if (!(total > begNode + announced && wanted > received)) break;
        begNode += announced;
        // The next page narrows this position to 32 bits, where a larger value would not fit.
        if (begNode > INT32_MAX) break;
    }
    sink->OnEnd(total, session);
    return ZDEV_OK;
}

// Fills the caller's record in place without clearing it first: fields the answer lacks keep their
// earlier contents, and an answer without a server list succeeds without touching the record.
int32_t CDeviceMediaQueries::GetGuMss(const char* guId, const char* domainId, const char* route, ZGuMssList* result) {
    if (!result) return ZDEV_ERR_ARGUMENT;
    DeviceRequest message(m_owner.Parser(), "GetGuMss");
    AddChannelFirstEnvelope(m_owner, message, guId, domainId, route);
    int sent = m_owner.SendRequest(message, kGuMssTimeoutMs, "GetGuMss");
    if (sent != 0) return sent;
    IZXmlElement* reply = message.AnswerMessage();
    if (!reply) return ZDEV_ERR_ANSWER_INCOMPLETE;
    int resultCode = m_owner.Parser()->GetChildInt(reply, "resultCode");
    if (resultCode != 0) return resultCode;
    IZXmlElement* mssList = reply->FirstChildElement("mssList");
    if (!mssList) return ZDEV_OK;
    // The record holds three servers of five disk groups; further ones are not kept.
    constexpr int kMaxEntries = sizeof result->entries / sizeof result->entries[0];
    constexpr int kMaxGroups = sizeof result->entries[0].hdGroupIds / sizeof result->entries[0].hdGroupIds[0];
    int count = 0;
    // Only elements named "mss" use up a slot; the walk stops once the slots are full.
    for (IZXmlElement* mss = mssList->FirstChildElement("mss"); mss && count < kMaxEntries;
         mss = mss->NextSiblingElement()) {
        if (!IsNamed(mss, "mss")) continue;
        ZMssEntry& entry = result->entries[count++];
        const char* id = ChildText(mss, "id");
        const char* name = ChildText(mss, "name");
        // Id and name are copied together or not at all, but the server keeps its slot either way.
        if (id && name) {
            CopyField(entry.id, Utf8ToAnsi(id).c_str());
            CopyField(entry.name, Utf8ToAnsi(name).c_str());
        }
        IZXmlElement* groups = mss->FirstChildElement("hdGroupList");
        if (!groups) continue;
        int groupCount = 0;
        for (IZXmlElement* group = groups->FirstChildElement("hdGroup"); group && groupCount < kMaxGroups;
             group = group->NextSiblingElement()) {
            if (!IsNamed(group, "hdGroup")) continue;
            CopyChildText(group, "id", entry.hdGroupIds[groupCount], sizeof entry.hdGroupIds[groupCount]);
            ++groupCount;
        }
        entry.hdGroupCount = groupCount;
    }
    result->count = count;
    CopyField(result->guId, guId);
    return ZDEV_OK;
}

// All four values must be present before the first field is written, so an error leaves `result`
// unchanged. The identifiers in the result are the caller's own, not read from the answer.
int32_t CDeviceMediaQueries::GetGuMapLocation(const char* guId, const char* domainId, const char* route,
                                              GuMapLocation* result) {
    if (!result) return ZDEV_ERR_ARGUMENT;
    DeviceRequest message(m_owner.Parser(), "GetGuMapLocation");
    AddChannelFirstEnvelope(m_owner, message, guId, domainId, route);
    if (m_owner.SendRequest(message, kMapLocationTimeoutMs, "GetGuMapLocation") != 0 || !message.Answer())
        return ZDEV_ERR_NO_ANSWER;
    IZXmlElement* reply = message.AnswerMessage();
    if (!reply || m_owner.Parser()->GetChildInt(reply, "resultCode") != 0) return ZDEV_ERR_MAP_LOCATION;
    const char* defenceId = ChildText(reply, "defenceId");
    const char* mapId = ChildText(reply, "mapId");
    const char* x = ChildText(reply, "coordinateX");
    const char* y = ChildText(reply, "coordinateY");
    if (!defenceId || !mapId || !x || !y) return ZDEV_ERR_MAP_LOCATION;
    CopyField(result->guId, guId);
    CopyField(result->domainId, domainId);
    CopyField(result->route, route);
    result->defenceId = StrToInt(defenceId);
    result->mapId = StrToInt(mapId);
    result->coordinateX = StrToInt(x);
    result->coordinateY = StrToInt(y);
    return ZDEV_OK;
}

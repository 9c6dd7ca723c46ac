/*
 * Runs a paged search: a page command works out a row range, takes the rows from the cache when it
 * can, and otherwise sends a request. The answer arrives through the callback in OnQueryDone,
 * which fills the row maps, the total and the server's session id. The code after a request reads
 * that total at once, so the answer must be in before GetStoreLog returns. StartQuery has to
 * succeed before the page commands do anything. The mutex guards the two row maps and must not be
 * held across a request, because OnQueryDone locks it as well.
 */
#include "plugins/hisvideo/models/RecordQuery.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/StringUtil.h"
#include "plugins/hisvideo/models/CRecordCB.h"

std::string FormatRecordType(int32_t mask, bool storageServer, const RecordTypeNames& names) {
    // The order here is the order of the names in the text: mask 0x101 gives the timing name, "|",
    // then the motion name. Bits outside this table are ignored, and a mask with none of these
    // bits gives names.none.
    const std::pair<int32_t, const std::string*> bits[] = {
        {0x1, &names.timing},        {0x10, storageServer ? &names.alarmStore : &names.alarm},
        {0x100, &names.motion},      {0x1000, &names.manual},
        {0x10000, &names.videoLoss}, {0x100000, &names.masking},
    };
    std::string text;
    bool any = false;
    for (const auto& [bit, name] : bits) {
        if ((mask & bit) == 0) continue;
        text += any ? "|" + *name : *name;
        any = true;
    }
    return any ? text : names.none;
}

std::string FormatFileSize(int32_t size) {
    // Sizes of 2 GiB and more arrive as negative numbers; the cast brings them back. For example,
    // 1536 gives "1.50KB" and -1 gives "4096.00MB".
    uint32_t bytes = static_cast<uint32_t>(size);
    char text[32];
    if (bytes >= 1048576u)
        std::snprintf(text, sizeof text, "%.2fMB", bytes / 1048576.0);
    else if (bytes < 1024u)
        std::snprintf(text, sizeof text, "%dB", static_cast<int>(bytes));
    else
        std::snprintf(text, sizeof text, "%.2fKB", bytes / 1024.0);
    return text;
}

CRecordQuery::CRecordQuery() : m_callback(new CRecordCB(this)) {}

CRecordQuery::~CRecordQuery() {
    if (m_callback) m_callback->Release();
}

void CRecordQuery::ResetQuery() {
    m_currentPage = 0;
    m_rowTotal = 0;
    m_query = ZStoreLogQuery{};
    m_channel = ZPlayChannelInfo{};
    m_controls = PagingControls{};
    // Only the row maps need the lock. The page size, the device and the request counter survive a
    // reset.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cache.clear();
    m_pageRows.clear();
}

int CRecordQuery::PageCount() const {
    if (m_rowTotal <= 0) return 0;
    // Rounded up so that a partly filled last page counts: 81 rows at 40 a page make 3 pages.
    return static_cast<int>(std::ceil(static_cast<float>(m_rowTotal) / static_cast<float>(m_pageSize)));
}

std::string CRecordQuery::PageLabel() const {
    std::string label;
    int pages = PageCount();
    StrFormat(label, "%d/%d", m_currentPage, pages > 0 ? pages : 1);
    return label;
}

int CRecordQuery::Fetch() {
    const DeviceConfigPtr config = m_callback ? DeviceConfigFor(m_device) : nullptr;
    // Without a callback or a configuration object nothing is sent, and the request counter stays
    // as it was.
    if (!config) return -8001;
    ++m_requests;
    return config->GetStoreLog(m_channel.channelId, m_channel.domainId,
                               TextFromField(m_channel.domainRoute, sizeof m_channel.domainRoute).c_str(), &m_query,
                               m_callback);
}

void CRecordQuery::SetSession(IZevoCommand* command, const std::string& sessionId) {
    m_device.channel = command;
    m_device.sessionId = sessionId;
}

int CRecordQuery::StartQuery(const ZStoreLogQuery& query, const ZPlayChannelInfo& channel, void* command,
                             const std::string& sessionId) {
    ResetQuery();
    m_channel = channel;
    m_query = query;
    // The caller's end row is replaced to match this object's page size: begin 0 with 40 rows a
    // page ends at row 39.
    m_query.endNode = m_query.begNode + m_pageSize - 1;
    m_device = {static_cast<IZevoCommand*>(command), TextFromField(m_channel.deviceId, sizeof m_channel.deviceId),
                TextFromField(m_channel.domainId, sizeof m_channel.domainId), sessionId};
    int result = Fetch();
    // After a failed request the page stays 0 and the controls stay off from the reset, so
    // NextPage and PreviousPage do nothing.
    if (result != 0) return result;
    m_currentPage = 1;
    m_controls.firstAndPrevious = false;
    // Rows count from 0, so with the first page ending at row 39 a total of 40 leaves nothing
    // further, while 41 enables the next page.
    m_controls.nextAndLast = m_query.endNode + 1 < m_rowTotal;
    m_controls.download = m_rowTotal > 0;
    return 0;
}

void CRecordQuery::OnQueryDone(int total, int session, const std::map<int, ZStoreLogRecord>& rows) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pageRows.clear();
    for (const auto& [index, row] : rows) {
        m_pageRows[index] = row;
        // The page map holds this answer alone; the cache gathers the rows of all answers until
        // the next reset.
        m_cache[index] = row;
    }
    // Later page requests carry this id, which ties them to the same search on the server.
    m_query.sessId = session;
    m_rowTotal = total;
}

bool CRecordQuery::LoadPageFromCache() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only the first row decides whether the page counts as fetched. A miss returns before the
    // rows on show are touched, so they remain if the request then fails.
    if (m_cache.find(m_query.begNode) == m_cache.end()) return false;
    m_pageRows.clear();
    for (int index = m_query.begNode; index <= m_query.endNode; ++index) {
        auto found = m_cache.find(index);
        // The last page is usually short: with 81 rows, page 3 covers rows 80 to 119 but ends
        // after row 80.
        if (found == m_cache.end()) break;
        m_pageRows[index] = found->second;
    }
    return true;
}

int CRecordQuery::ChangePage(int begin, int end, int page) {
    int savedBegin = m_query.begNode;
    int savedEnd = m_query.endNode;
    // The range must be in place first, because both the cache lookup and the request read it from
    // m_query. It is put back on failure, since NextPage and PreviousPage count on from it.
    m_query.begNode = begin;
    m_query.endNode = end;
    if (!LoadPageFromCache()) {
        int result = Fetch();
        if (result != 0) {
            m_query.begNode = savedBegin;
            m_query.endNode = savedEnd;
            return result;
        }
    }
    m_currentPage = page;
    SetControls();
    return 0;
}

void CRecordQuery::SetControls() {
    int pages = PageCount();
    m_controls.firstAndPrevious = (m_currentPage - 1) * m_pageSize > 0;
    m_controls.nextAndLast = m_currentPage < pages;
    m_controls.download = m_rowTotal > 0;
}

int CRecordQuery::FirstPage() {
    if (m_rowTotal <= 0) return 0;
    return ChangePage(0, m_pageSize - 1, 1);
}

int CRecordQuery::PreviousPage() {
    if (m_currentPage <= 1) return 0;
    return ChangePage(m_query.begNode - m_pageSize, m_query.begNode - 1, m_currentPage - 1);
}

int CRecordQuery::NextPage() {
    // A current page below 1 means that no search has succeeded since the last reset.
    if (m_currentPage < 1 || m_currentPage >= PageCount()) return 0;
    return ChangePage(m_query.endNode + 1, m_query.endNode + m_pageSize, m_currentPage + 1);
}

int CRecordQuery::LastPage() {
    int pages = PageCount();
    if (pages < 1 || m_currentPage == pages) return 0;
    return ChangePage((pages - 1) * m_pageSize, pages * m_pageSize - 1, pages);
}

int CRecordQuery::GoToPage(const std::string& typed) {
    // Four digits at most, so atoi cannot overflow; a typed "12345" is taken as page 1234.
    std::string text = typed.substr(0, 4);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return 0;
    int page = std::atoi(text.c_str());
    if (page < 1 || page > PageCount() || page == m_currentPage) return 0;
    return ChangePage((page - 1) * m_pageSize, page * m_pageSize - 1, page);
}

std::map<int, ZStoreLogRecord> CRecordQuery::PageRows() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pageRows;
}

bool CRecordQuery::Row(int index, ZStoreLogRecord& row) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_cache.find(index);
    if (found == m_cache.end()) return false;
    row = found->second;
    return true;
}

#pragma once
// The paged record query of the record list: a search becomes GetStoreLog
// requests through the device-configuration object, one page at a time; every
// row fetched is kept, so paging back to a fetched page asks no server. The
// enable flags and the page label follow the query; the dialog shows them.
//
// Runs on the user-interface thread (the requests block it under the wait
// cursor); Row() may be called from a playback worker: the row maps are
// guarded by one mutex, held only while rows are copied.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "device/DeviceConfigPtr.h"
#include "device/DeviceRecords.h"
#include "playwnd/ZPlayChannelInfo.h"

class CRecordCB;

// The record-type names of section "history", read once from the language file.
struct RecordTypeNames {
    std::string timing, alarm, alarmStore, motion, manual, videoLoss, masking, none;
};

// "timingrec|alarmrec": the names of the set bits, in the table's order.
std::string FormatRecordType(int32_t mask, bool storageServer, const RecordTypeNames& names);
// "%dB" below 1024, "%.2fKB" below 1 MiB, else "%.2fMB"; the size is read as unsigned.
std::string FormatFileSize(int32_t size);

struct PagingControls {
    bool firstAndPrevious = false;
    bool nextAndLast = false;  // also GO and the page edit
    bool download = false;
};

class CRecordQuery {
public:
    CRecordQuery();
    ~CRecordQuery();
    CRecordQuery(const CRecordQuery&) = delete;
    CRecordQuery& operator=(const CRecordQuery&) = delete;

    void SetPageSize(int rows) { m_pageSize = rows > 0 ? rows : 40; }
    int PageSize() const { return m_pageSize; }

    // A new search: resets, asks for the first page. 0 or the request's code (rows stay empty).
    int StartQuery(const ZStoreLogQuery& query, const ZPlayChannelInfo& channel, void* command,
                   const std::string& sessionId);
    void ResetQuery();
    // A new login: the search's further pages go out on `command` with `sessionId`.
    void SetSession(IZevoCommand* command, const std::string& sessionId);

    // Page commands; 0 or the request's code (the previous page stays). Commands that
    // do not apply (GO to a page out of range, first page without rows) return 0 and change nothing.
    int FirstPage();
    int PreviousPage();
    int NextPage();
    int LastPage();
    int GoToPage(const std::string& typed);

    int CurrentPage() const { return m_currentPage; }
    int RowTotal() const { return m_rowTotal; }
    int PageCount() const;
    // "%d/%d": the current page and the page count (1 when there are no rows).
    std::string PageLabel() const;
    const PagingControls& Controls() const { return m_controls; }
    const ZStoreLogQuery& Query() const { return m_query; }

    // The rows on show, by row index.
    std::map<int, ZStoreLogRecord> PageRows();
    // A fetched row (any page), false when not fetched.
    bool Row(int index, ZStoreLogRecord& row);
    // Server requests made so far (each GetStoreLog call).
    int Requests() const { return m_requests; }

    // Called by the callback at the end of a request.
    void OnQueryDone(int total, int session, const std::map<int, ZStoreLogRecord>& rows);

private:
    int Fetch();
    bool LoadPageFromCache();
    int ChangePage(int begin, int end, int page);
    void SetControls();

    // The search's device; each request runs on a device object of its own made for it.
    DeviceIdentity m_device;
    CRecordCB* m_callback;
    ZStoreLogQuery m_query{};
    ZPlayChannelInfo m_channel{};
    std::mutex m_mutex;
    std::map<int, ZStoreLogRecord> m_cache;
    std::map<int, ZStoreLogRecord> m_pageRows;
    int m_rowTotal = 0;
    int m_pageSize = 40;
    int m_currentPage = 0;
    int m_requests = 0;
    PagingControls m_controls;
};

#pragma once
// The loader of the Matroska writer library ZevoRecordMKV: loads it once, on
// first use, by its absolute path in the library folder, and creates writers
// through its export ZCreateRecordMKV. A failed load is logged and tried again
// by the next call. Safe to use from several threads.
#include <mutex>
#include <string>

#include "common/ZevoExport.h"
#include "platform/SharedLibrary.h"
#include "recordmkv/IZRecordMKV.h"

class ZEVO_EXPORT CMatroskaRec {
public:
    // The loader the process shares.
    static CMatroskaRec& Instance();

    CMatroskaRec();
    ~CMatroskaRec();
    CMatroskaRec(const CMatroskaRec&) = delete;
    CMatroskaRec& operator=(const CMatroskaRec&) = delete;

    // The folder ZevoRecordMKV.so is loaded from; empty means the program's folder.
    void SetModuleDir(const std::string& folder);
    std::string ModuleDir();
    // A new writer, or null when the library cannot be loaded or lacks the export.
    IZRecordMKV* CreateRecordMKV();

private:
    ZCreateRecordMKVFunction LoadFactory();

    std::mutex m_mutex;
    SharedLibrary m_library;
    ZCreateRecordMKVFunction m_create = nullptr;
    std::string m_folder;
};

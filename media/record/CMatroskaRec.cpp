/*
 * Creates Matroska writers through a factory function looked up in a library that is opened at run
 * time. LoadFactory keeps the function it found, and the mutex that guards it also guards the
 * folder; the factory itself is called after the lock is released. SetModuleDir has to come before
 * the library is first opened to have an effect.
 */
#include "record/CMatroskaRec.h"

#include <cerrno>

#include "common/LogWrite.h"
#include "common/ModulePath.h"

CMatroskaRec::CMatroskaRec() = default;

// Unloads the library: every writer it made must be released before.
CMatroskaRec::~CMatroskaRec() = default;

CMatroskaRec& CMatroskaRec::Instance() {
    static CMatroskaRec loader;
    return loader;
}

void CMatroskaRec::SetModuleDir(const std::string& folder) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_folder = folder;
    if (!m_folder.empty() && m_folder.back() != '/') m_folder += '/';
}

std::string CMatroskaRec::ModuleDir() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_folder;
}

IZRecordMKV* CMatroskaRec::CreateRecordMKV() {
    ZCreateRecordMKVFunction create = LoadFactory();
    return create != nullptr ? create() : nullptr;
}

ZCreateRecordMKVFunction CMatroskaRec::LoadFactory() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_create != nullptr) return m_create;
    // When an earlier call opened the library but did not find the export, only the lookup is
    // repeated.
    if (!m_library.IsOpen()) {
        std::string folder = m_folder.empty() ? GetExeDirectory() : m_folder;
        errno = 0;
        if (!m_library.Open(folder + "ZevoRecordMKV.so")) {
            LogWrite("CMatroskaRec : LoadLibrary err%d\n", errno);
            LogWrite("CMatroskaRec : %s\n", m_library.LastError().c_str());
            return nullptr;
        }
    }
    m_create = m_library.Get<ZCreateRecordMKVFunction>(kZCreateRecordMKVName);
    return m_create;
}

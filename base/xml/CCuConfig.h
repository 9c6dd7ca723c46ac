#pragma once
// The settings object over tav/config/<name> beside this library.
#include <atomic>
#include <mutex>
#include <string>

#include "common/DamagedFileKeeper.h"
#include "xml/ICuConfig.h"
#include "xml/ZXmlPtr.h"

class CZXmlDocument;
class TiXmlElement;

class CCuConfig final : public ICuConfig {
public:
    // A new private object; null when memory is exhausted.
    static CCuConfig* CreatePrivate();
    // The process's shared object with one more reference, made on first use.
    static CCuConfig* AcquireShared();

    void Release() override;
    int Load(const char* name) override;
    const char* GetValue(const char* section, const char* key) override;
    int SetValue(const char* section, const char* key, const char* value) override;

private:
    explicit CCuConfig(bool shared);
    ~CCuConfig() override;

    TiXmlElement* Root();
    int Save();

    ZXmlPtr<CZXmlDocument> m_document;
    std::string m_path;
    std::atomic<int> m_references{1};
    const bool m_shared;
    // A file that exists but could not be read is kept as "<name>.bad" before
    // the first save replaces it, so no hand-edited settings are lost.
    CDamagedFileKeeper m_damagedFile;
    // The shell's login thread and the command channel's worker write versions
    // while the user-interface thread reads.
    std::mutex m_mutex;
};

#pragma once
// The live-browse file cu_browseconfig.xml: for every play window the channel
// it showed and how it was connected, so that the next login brings the same
// channels back into the same windows.
//
// <message type="LocalBrowseConfig">
//   <wndIndex0> connMode withReg guId isPTZ netProtocol codecLevel fiterAudio
//               domainPath videoPathID videoPathName </wndIndex0> ...
//
// Every operation holds one mutex from start to end, so the play threads, the
// restore threads and the user-interface thread may call it at once. The file
// is read at construction and again when the last load is 1,000,000 ms old;
// every change is written at once.
#include <cstdint>
#include <string>

#include "common/DamagedFileKeeper.h"
#include "common/WinMutex.h"
#include "plugins/rtvideo/organ/BrowseWindowRecord.h"
#include "xml/XmlForward.h"

class IClock;

class CLocalBrowseStrategy {
public:
    // The file in tav/config/ beside the plug-in library, on the system clock.
    CLocalBrowseStrategy();
    // The file at `path`, reading time from `clock` (tests).
    CLocalBrowseStrategy(const std::string& path, IClock& clock);
    virtual ~CLocalBrowseStrategy();
    CLocalBrowseStrategy(const CLocalBrowseStrategy&) = delete;
    CLocalBrowseStrategy& operator=(const CLocalBrowseStrategy&) = delete;

    // 1 when the file was saved, else 0.
    int SaveWindow(int index, const BrowseWindowRecord& record, const std::string& idPath, const std::string& namePath);
    // 1 when a complete entry was found. The caller clears the record first.
    int LoadWindow(int index, BrowseWindowRecord& record, std::string& idPath, std::string& namePath);
    // 1 when the file was saved after the exchange.
    int SwapWindows(int a, int b);
    // 1 when the file was saved; first = -1 deletes every window.
    int DeleteWindows(int first, int last);

    const std::string& Path() const { return m_path; }

private:
    void LoadDocument();
    void Refresh();
    IZXmlElement* Root(bool create);
    // 1 when the document was written to the file (a damaged file is kept as ".bad" first).
    int SaveDocument();

    IClock& m_clock;
    std::string m_path;
    CWinMutex m_mutex;
    IZXmlParser* m_parser = nullptr;
    IZXmlDocument* m_document = nullptr;
    uint32_t m_lastLoad = 0;
    CDamagedFileKeeper m_damagedFile;
};

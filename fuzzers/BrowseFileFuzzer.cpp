// The live-browse file (cu_browseconfig.xml) as the live view reads it at
// start, every window read back, then one window written over it.
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzInputFile.h"
#include "platform/Clock.h"
#include "platform/SimulatedClock.h"
#include "plugins/rtvideo/organ/CLocalBrowseStrategy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SimulatedClock clock(0);
    CLocalBrowseStrategy browse(WriteFuzzInputFile("cu_browseconfig.xml", data, size), clock);
    BrowseWindowRecord record{};
    std::string idPath, namePath;
    for (int index = 0; index < 4; ++index) browse.LoadWindow(index, record, idPath, namePath);
    std::strcpy(record.guId, "PU00000000000001-AV-0-01");
    browse.SaveWindow(1, record, "1\\2", "a\\b");
    browse.SwapWindows(0, 1);
    return 0;
}

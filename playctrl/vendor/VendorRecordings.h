#pragma once
// The recordings of a vendor adapter: one main recording and one per window.
// The raw, AVI and Matroska writers are shared with the maker's adapter and
// plug in here; until then every start is refused as the maker's adapter
// refuses it (-3005 without a name, else -3008), nothing records, and the
// frames offered are dropped.
#include <cstdint>
#include <string>

#include "common/WinTypes.h"

class VendorRecordings {
public:
    // `extension` names the adapter's raw files (".hik", ".hbn", ...).
    explicit VendorRecordings(std::string extension) : m_extension(std::move(extension)) {}

    int32_t StartMain(const char* name, int32_t limitType, int32_t limit);
    void StopMain() {}
    bool MainActive() const { return false; }
    int32_t StartWindow(const char* name, int32_t limitType, int32_t limit, HWND window);
    // False when the window had no recording.
    bool StopWindow(HWND /*window*/) { return false; }
    bool WindowActive(HWND /*window*/) const { return false; }
    // Every frame the adapter accepted: its payload, as received.
    void Write(const uint8_t* /*payload*/, size_t /*length*/) {}
    // Moves window b's recording to window a (SwapRender).
    void Move(HWND /*from*/, HWND /*to*/) {}
    // Ends every recording (Close).
    void StopAll() {}
    const std::string& Extension() const { return m_extension; }

private:
    std::string m_extension;
};

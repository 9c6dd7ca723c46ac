#pragma once
// Fetches a map picture from the map server by FTP and decodes it, off the
// user-interface thread. A read that fails, stalls, ends short or takes longer
// than kMapTransferCapMs is a failure; a picture above the decoding budget is
// decoded scaled down to fit it, one far past it refused unread; the reason
// of a failure comes back as text (without the password).
#include <QImage>
#include <QSize>

#include <atomic>
#include <cstdint>
#include <string>

#include "plugins/emap/models/MapFtpAccount.h"

constexpr unsigned kMapConnectTimeoutMs = 3000;
// The longest a whole transfer may take, whatever the picture's size.
constexpr unsigned kMapTransferCapMs = 15000;
// What one decoded map may take: pixels and bytes (four per pixel).
constexpr int64_t kMapPixelBudget = 64ll * 1024 * 1024;
constexpr int64_t kMapByteBudget = 256ll * 1024 * 1024;
// A picture whose header declares more pixels than this is refused before its
// decode: even scaled (a PNG is inflated whole) it would take seconds.
constexpr int64_t kMapRefusedPixels = 2 * kMapPixelBudget;

struct MapFetchResult {
    bool ok = false;
    std::string error;
};

// The size a picture of `side` is decoded at: its own within the budget
// (kMapPixelBudget, and `byteBudget` at four bytes a pixel), else halved as
// often as it takes (halving keeps a JPEG's scaled decoding at that size).
// Empty for an empty or unknown side.
QSize MapDecodeSize(QSize side, int64_t byteBudget);

// `cancel` (may be null) ends the transfer early and the decoding at its
// next read once it is true; another thread sets it.
MapFetchResult FetchMapPicture(const MapFtpAccount& account, const std::string& host, const std::string& path,
                               QImage& picture, const std::atomic<bool>* cancel = nullptr);

#pragma once
// Fetches a map picture from the map server by FTP and decodes it. A read
// that fails, times out or ends short is a failure, and so is a picture
// larger than kMaxMapSide on a side; the reason comes back as text (without
// the password).
#include <QImage>

#include <string>

#include "plugins/emap/models/MapFtpAccount.h"

constexpr int kMaxMapSide = 16384;
constexpr unsigned kMapConnectTimeoutMs = 3000;

struct MapFetchResult {
    bool ok = false;
    std::string error;
};

MapFetchResult FetchMapPicture(const MapFtpAccount& account, const std::string& host, const std::string& path,
                               QImage& picture);

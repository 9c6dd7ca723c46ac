#pragma once
// What the play window tests and the cells benchmark share: a play window
// made as an owner makes it, waiting while the user-interface thread runs, a
// live request for the maker's adapter, and whether a cell's picture shows the
// test pattern (a white ball over black).
#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>

#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "playwnd/IVideoPlayWnd.h"
#include "playwnd/ZPlayChannelInfo.h"
#include "stream/KolStream.h"
#include "tests/support/DispatchUntil.h"

// A play window (ZCreatePlayWnd) filling `parent`, which is resized to
// width x height and shown; it goes with the parent. Null when it cannot be made.
inline IVideoPlayWnd* ShowPlayWnd(QWidget& parent, int width, int height) {
    parent.resize(width, height);
    IVideoPlayWnd* play = ZCreatePlayWnd();
    RECT rect{0, 0, width, height};
    if (play == nullptr || play->Create(WindowHandle(&parent), &rect, 100) != 0) return nullptr;
    parent.show();
    return play;
}

// A live request of the maker's adapter over interleaved RTSP, sound off.
inline ZPlayChannelInfo LiveTavRecord(const std::string& url) {
    ZPlayChannelInfo record{};
    record.connectMode = kConnectLive;
    std::strncpy(record.url, url.c_str(), sizeof record.url - 1);
    std::strncpy(record.decoder, "ZevoPlayCtrlTav", sizeof record.decoder - 1);
    std::strncpy(record.channelId, "3301IPC000000001-AV-0-01", sizeof record.channelId - 1);
    record.transport = ZSTREAM_TRANSPORT_INTERLEAVED;
    record.mute = 1;
    return record;
}

// The share of sampled pixels that are not black: the ball covers about 1.6 %
// of the picture, a cell that has shown nothing yet 0.
inline double LitShare(const QImage& picture) {
    if (picture.isNull()) return 0;
    int lit = 0, samples = 0;
    for (int y = 2; y < picture.height() - 2; y += 3)
        for (int x = 2; x < picture.width() - 2; x += 3) {
            const QRgb pixel = picture.pixel(x, y);
            lit += qRed(pixel) + qGreen(pixel) + qBlue(pixel) > 60;
            ++samples;
        }
    return samples ? double(lit) / samples : 0;
}

#pragma once
// The functions of a port-based play library (PlayCtrl, H264Play, dhplay) by
// their role, so one adapter body serves the three and tests can stand a
// recording library in. Functions return non-zero for success. A null entry
// is a function the library does not have.
#include <cstdint>

#include "common/WinTypes.h"

class QPainter;

using PortDrawCallback = void (*)(int32_t port, QPainter* painter, const RECT* pictureRect, void* user);

struct PortLibrary {
    BOOL (*getPort)(LONG* port);
    BOOL (*freePort)(LONG port);
    BOOL (*setStreamOpenMode)(LONG port, DWORD mode);
    BOOL (*openStream)(LONG port, const BYTE* header, DWORD headerLength, DWORD bufferBytes);
    BOOL (*openAudioStream)(LONG port, const BYTE* header, DWORD headerLength, DWORD bufferBytes);
    BOOL (*closeStream)(LONG port);
    BOOL (*closeAudioStream)(LONG port);
    BOOL (*registerDraw)(LONG port, PortDrawCallback callback, void* user);
    BOOL (*play)(LONG port, HWND window);
    BOOL (*stop)(LONG port);
    BOOL (*pause)(LONG port, DWORD pause);
    BOOL (*fast)(LONG port);
    BOOL (*slow)(LONG port);
    BOOL (*throwBFrames)(LONG port, DWORD count);
    BOOL (*inputData)(LONG port, const BYTE* data, DWORD length);
    BOOL (*inputAudio)(LONG port, const BYTE* data, DWORD length);
    BOOL (*openFile)(LONG port, const char* path);
    BOOL (*closeFile)(LONG port);
    BOOL (*playSound)(LONG port);
    BOOL (*stopSound)(LONG port);
    DWORD (*fileTime)(LONG port);
    DWORD (*playedTime)(LONG port);
    BOOL (*setPlayedTime)(LONG port, DWORD ms);
    BOOL (*pictureSize)(LONG port, LONG* width, LONG* height);
    BOOL (*setDisplayRegion)(LONG port, DWORD region, const RECT* source, HWND window, BOOL enable);
    DWORD (*sourceBufferRemain)(LONG port);
    BOOL (*resetSourceBuffer)(LONG port);
    DWORD (*lastError)(LONG port);
    // PlayCtrl: the packed stream time, pictures into a buffer.
    DWORD (*specialData)(LONG port);
    BOOL (*getBmp)(LONG port, BYTE* buffer, DWORD size, DWORD* written);
    BOOL (*getJpeg)(LONG port, BYTE* buffer, DWORD size, DWORD* written);
    // H264Play: the stream time in seconds since 1970, a BMP picture file.
    DWORD (*streamTime)(LONG port);
    BOOL (*catchPicture)(LONG port, const char* path);
    // dhplay: information queries, picture files by type (0 BMP, 1 JPEG).
    BOOL (*queryInfo)(LONG port, LONG type, char* buffer, LONG size, LONG* written);
    BOOL (*pictureToFile)(LONG port, const char* path, LONG type);
};

// What sets the three port adapters apart besides their libraries.
struct PortTraits {
    const char* name;            // the class, in the debugger output
    const char* adapterName;     // the module, which names its recordings ("ZevoPlayCtrlHIK", ...)
    bool passHeader;             // the vendor header goes to the library's open
    bool keepHeader;             // the adapter keeps a copy of it
    DWORD audioOpenMode;         // stream open mode before the audio open
    bool audioCloseStopsSound;   // closing audio stops the sound (else play stops)
    int32_t removedFlag;         // "added" of the render-removal event
    bool wholePictureForNoZoom;  // a null zoom rectangle means the whole picture
};

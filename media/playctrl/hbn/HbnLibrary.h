/*
 * A table of plain function pointers through which CHBNPlayCtrl makes its library calls; the
 * adapter keeps a reference, so the table must outlive it.
 */
#pragma once
// The HBPlaySDK functions the HBN adapter calls, so tests can stand a
// recording library in. Functions return 0 for success.
#include "vendor/hbplay/HBPlaySdk.h"

struct HbnLibrary {
    // The new handle comes back through the first argument.
    int32_t (*openStream)(HbPlayHandle* handle, const BYTE* header, DWORD headerLength);
    int32_t (*openFile)(HbPlayHandle* handle, const char* path);
    int32_t (*close)(HbPlayHandle handle);
    int32_t (*play)(HbPlayHandle handle);
    int32_t (*stop)(HbPlayHandle handle);
    int32_t (*pause)(HbPlayHandle handle);
    int32_t (*inputData)(HbPlayHandle handle, const BYTE* data, DWORD length);
    // The adapter calls this again with a number already in use to change that window's source
    // rectangle.
    int32_t (*addViewport)(HbPlayHandle handle, const HbViewport* viewport);
    int32_t (*removeViewport)(HbPlayHandle handle, DWORD number);
    int32_t (*getEnableFlag)(HbPlayHandle handle, DWORD* flags);
    int32_t (*setEnableFlag)(HbPlayHandle handle, DWORD flags);
    int32_t (*getFileDuration)(HbPlayHandle handle, DWORD* ms);
    int32_t (*getPlayDuration)(HbPlayHandle handle, DWORD* ms);
    // Takes milliseconds, the unit of both duration queries.
    int32_t (*seekByTime)(HbPlayHandle handle, DWORD ms);
    // The adapter passes 0.125 to 8.0, with 1.0 as normal speed.
    int32_t (*setSpeed)(HbPlayHandle handle, float factor);
    int32_t (*snapshotToBmp)(HbPlayHandle handle, const char* path);
    int32_t (*snapshotToJpeg)(HbPlayHandle handle, const char* path, int32_t quality);
    int32_t (*getPictureSize)(HbPlayHandle handle, LONG* width, LONG* height);
    int32_t (*getBufferedFrameCount)(HbPlayHandle handle, DWORD* frames);
    int32_t (*getDecodeFrame)(HbPlayHandle handle, DWORD flags, HbDecodedFrame* frame);
};

/*
 * Runs the whole stream set-up inside Open: open a session, read its header, apply the option,
 * hand the header to the sink, then play. A step that fails, or a cancel noticed between steps,
 * ends in Close, which undoes as much as was done. OnFrame passes frames on only while m_handle
 * names their session.
 */
#include "device/CVideoStream.h"

#include <cstring>

#include "device/DeviceErrors.h"
#include "device/IStreamCB.h"
#include "device/KolStreamUsers.h"

CVideoStream::~CVideoStream() { Close(); }

void CVideoStream::ResetHeader() {
    m_headerLength = kHeaderCapacity;
    std::memset(m_header.data(), 0, 4);
}

int32_t CVideoStream::Open(const char* url, IStreamCB* sink, int transport, int sessionOption) {
    if (!url || !sink) return ZDEV_ERR_ARGUMENT;
    Close();
    sink->AddRef();
    m_sink = sink;
    m_cancel = 0;
    if (KolStreamAcquireSession() != 0) {
        // Gives back just the sink reference, since m_handle is still -1.
        Close();
        return ZDEV_ERR_STREAM_OPEN;
    }
    ZStreamHandle handle = ZStreamOpen(url, transport, &CVideoStream::OnFrame, this);
    if (handle < 0) {
        // Close releases the acquired session only for a stored handle, so a failed open must give
        // it back here.
        KolStreamReleaseSession();
        Close();
        return ZDEV_ERR_STREAM_OPEN;
    }
    m_handle = handle;
    if (m_cancel) {
        Close();
        return ZDEV_ERR_STREAM_OPEN;
    }
    ZStreamHeaderBuffer header{m_header.data(), kHeaderCapacity};
    int32_t option = sessionOption;
    bool ok = ZStreamControl(handle, ZSTREAM_HEADER, &header) >= 0;
    if (ok) {
        m_headerLength = header.length;
        ok = ZStreamControl(handle, ZSTREAM_OPTION, &option) >= 0;
    }
    if (ok) {
        m_sink->BegStreamCB(m_header.data(), m_headerLength);
        ok = ZStreamControl(handle, ZSTREAM_PLAY, nullptr) >= 0;
    }
    if (!ok || m_cancel) {
        Close();
        return ZDEV_ERR_STREAM_OPEN;
    }
    return ZDEV_OK;
}

int32_t CVideoStream::Close() {
    // The exchange hands the handle to one caller, so a second Close finds -1 and cannot release
    // the session twice. Storing -1 first also makes OnFrame drop frames while ZStreamClose runs.
    ZStreamHandle handle = m_handle.exchange(-1);
    if (handle >= 0) {
        ZStreamClose(handle);
        KolStreamReleaseSession();
        ResetHeader();
    }
    if (m_sink) {
        m_sink->Release();
        m_sink = nullptr;
    }
    return ZDEV_OK;
}

int32_t CVideoStream::CancelOpen(int flag) {
    m_cancel = flag;
    return 0;
}

int32_t CVideoStream::Control(int command, void* argument) {
    ZStreamHandle handle = m_handle;
    if (handle < 0) return ZDEV_OK;
    return ZStreamControl(handle, command, argument) >= 0 ? ZDEV_OK : ZDEV_ERR_STREAM_CONTROL;
}

void CVideoStream::OnFrame(ZStreamHandle handle, const void* frame, uint32_t length, void* user) {
    auto* self = static_cast<CVideoStream*>(user);
    if (handle != self->m_handle || !self->m_sink) return;
    self->m_sink->StreamCB(frame, static_cast<int>(length), 1);
}

/*
 * Plays one stream session at a time and forwards its frames to a sink, unchanged or through a
 * converter, depending on the stream kind. Opening, closing and control calls run under the mutex;
 * the library's callbacks take no lock and instead compare their handle with the stored one. The
 * sink is referenced from opening until the session is closed.
 */
#include "device/CRTPStreamNonBlock.h"

#include <cstring>

#include "common/CWinMutexLock.h"
#include "device/DeviceErrors.h"
#include "device/IStreamCB.h"

CRTPStreamNonBlock::~CRTPStreamNonBlock() { Close(); }

// Kind 4 is the one that needs a header yet is not passed unchanged; kinds 1 and 8 pass unchanged
// without a header.
bool CRTPStreamNonBlock::AsksForHeader(int kind) {
    return kind == 2 || kind == 3 || kind == 4 || kind == 5 || kind == 9;
}

bool CRTPStreamNonBlock::PassesUnchanged(int kind) {
    return kind == 1 || kind == 2 || kind == 3 || kind == 5 || kind == 8 || kind == 9;
}

// Replaces a running session. After the arguments pass, every failure goes through CloseLocked,
// which gives the sink's reference back.
int32_t CRTPStreamNonBlock::Open(const char* url, IStreamCB* sink, int transport, int sessionOption) {
    if (!url || !sink) return ZDEV_ERR_ARGUMENT;
    CWinMutexLock lock(m_mutex);
    CloseLocked();
    sink->AddRef();
    m_sink = sink;
    // The kind is fixed for the session here; a later SetStreamKind takes effect at the next Open.
    m_openKind = m_kind;
    m_converter.Begin(m_openKind);
    ZStreamHandle handle = ZStreamOpenNoBlock(url, transport, &CRTPStreamNonBlock::OnFrame, this, nullptr, nullptr);
    if (handle < 0) {
        CloseLocked();
        return ZDEV_ERR_STREAM_OPEN;
    }
    // Stored before the header is requested, because OnControl ignores answers whose handle
    // differs from this one.
    m_handle = handle;
    if (AsksForHeader(m_openKind)) {
        m_headerRequest = ZStreamHeaderBuffer{m_header.data(), kHeaderCapacity};
        if (ZStreamControl2(handle, ZSTREAM_HEADER, &CRTPStreamNonBlock::OnControl, &m_headerRequest, this) < 0) {
            CloseLocked();
            return ZDEV_ERR_STREAM_OPEN;
        }
    } else {
        m_sink->BegStreamCB(nullptr, 0);
    }
    // Kept in a member because its address goes to a call that reports back through a callback.
    m_sessionOption = sessionOption;
    if (ZStreamControl2(handle, ZSTREAM_OPTION, &CRTPStreamNonBlock::OnControl, &m_sessionOption, this) < 0 ||
        ZStreamControl2(handle, ZSTREAM_PLAY, nullptr, nullptr, nullptr) < 0) {
        CloseLocked();
        return ZDEV_ERR_STREAM_OPEN;
    }
    return ZDEV_OK;
}

int32_t CRTPStreamNonBlock::Close() {
    CWinMutexLock lock(m_mutex);
    return CloseLocked();
}

int32_t CRTPStreamNonBlock::CloseLocked() {
    // Setting the handle to -1 first makes late callbacks fail their handle check. The sink may be
    // released only after ZStreamClose, as a callback could still be using it.
    ZStreamHandle handle = m_handle.exchange(-1);
    // Closing stops the session's callbacks before it returns.
    if (handle >= 0) ZStreamClose(handle);
    std::memset(m_header.data(), 0, 4);
    m_headerRequest = ZStreamHeaderBuffer{};
    if (m_sink) {
        m_sink->Release();
        m_sink = nullptr;
    }
    m_converter.End();
    return ZDEV_OK;
}

int32_t CRTPStreamNonBlock::Control(int command, void* argument) {
    CWinMutexLock lock(m_mutex);
    ZStreamHandle handle = m_handle;
    // Without a session there is nothing to control, and that counts as success.
    if (handle < 0) return ZDEV_OK;
    return ZStreamControl2(handle, command, &CRTPStreamNonBlock::OnControl, argument, this) >= 0
               ? ZDEV_OK
               : ZDEV_ERR_STREAM_CONTROL;
}

int32_t CRTPStreamNonBlock::SetStreamKind(int kind) {
    m_kind = kind;
    return 0;
}

void CRTPStreamNonBlock::OnControl(ZStreamHandle handle, int32_t command, int32_t, void*, void* user) {
    auto* self = static_cast<CRTPStreamNonBlock*>(user);
    if (command != ZSTREAM_HEADER || handle != self->m_handle || !self->m_sink) return;
    int32_t length = self->m_headerRequest.length;
    // A length outside the header buffer becomes 0, so the sink is still told of the beginning but
    // reads no bytes beyond the buffer.
    if (length < 0 || length > kHeaderCapacity) length = 0;
    self->m_sink->BegStreamCB(self->m_header.data(), length);
}

void CRTPStreamNonBlock::OnFrame(ZStreamHandle handle, const void* frame, uint32_t length, void* user) {
    auto* self = static_cast<CRTPStreamNonBlock*>(user);
    if (handle != self->m_handle || !self->m_sink || !frame) return;
    const int kind = self->m_openKind;
    if (PassesUnchanged(kind)) {
        self->m_sink->StreamCB(frame, static_cast<int>(length), 1);
    } else if (VendorFrameConverter::Converts(kind)) {
        self->m_converter.Convert(static_cast<const uint8_t*>(frame), length, &CRTPStreamNonBlock::OnConverted, self);
    }
}

// Needs no sink check of its own: OnFrame made it before starting the conversion.
void CRTPStreamNonBlock::OnConverted(const uint8_t* frame, int length, void* user) {
    static_cast<CRTPStreamNonBlock*>(user)->m_sink->StreamCB(frame, length, 1);
}

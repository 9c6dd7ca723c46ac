/*
 * Takes bytes from the serial port through the frame decoder and the code table into the key
 * entry. OnCommData separates errors from data, and both paths take m_lock, which guards the
 * decoder and the entry. The sink runs with that lock held, so it must be quick and must not call
 * Open, Close or SetSink on this object.
 */
#include "plugins/tvwall/keyboard/CMatrixKeyboard.h"

#include "platform/serial/SerialPortList.h"

CMatrixKeyboard::CMatrixKeyboard(IClock& clock) : m_entry(clock) {
    m_port.SetCallback(&CMatrixKeyboard::OnCommData, this);
}

CMatrixKeyboard::~CMatrixKeyboard() { Close(); }

std::vector<std::string> CMatrixKeyboard::ListPorts() { return ListSerialPorts(); }

void CMatrixKeyboard::SetSink(CMatrixKeyEntry::Sink sink) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_entry.SetSink(std::move(sink));
}

int CMatrixKeyboard::Open(const std::string& path, const SerialLineSettings& settings) {
    {
        // Drops a partial frame or half-typed number from an earlier port before the new one can
        // deliver its first byte.
        std::lock_guard<std::mutex> hold(m_lock);
        m_decoder.Reset();
        m_entry.Clear();
    }
    return m_port.OpenComm(path, settings);
}

void CMatrixKeyboard::Close() {
    // Not under the lock: the reader may be inside the sink and must finish.
    m_port.CloseComm();
    std::lock_guard<std::mutex> hold(m_lock);
    m_decoder.Reset();
}

void CMatrixKeyboard::OnCommData(int type, const uint8_t* data, int length, uint32_t value, void* user) {
    auto* keyboard = static_cast<CMatrixKeyboard*>(user);
    if (type == CZComm::kCommError) {
        keyboard->ReportPortError(value);
    } else if (data != nullptr && length > 0) {
        keyboard->Receive(data, static_cast<size_t>(length));
    }
}

void CMatrixKeyboard::Receive(const uint8_t* data, size_t length) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_decoder.Feed(data, length, [this](const MatrixFrame& frame) {
        // A frame whose code is not in the table is ignored.
        if (const MatrixKeyCode* key = FindMatrixKeyCode(frame.code)) m_entry.Run(*key, frame.axes);
    });
}

void CMatrixKeyboard::ReportPortError(uint32_t error) {
    // The entry is the reader's shared state: the error takes the same lock.
    std::lock_guard<std::mutex> hold(m_lock);
    m_entry.PostKeyEvent(kMatrixPortErrorEvent, static_cast<int>(error));
}

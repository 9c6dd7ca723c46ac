#pragma once
// A matrix keyboard on a serial port: cuts what the port receives into
// frames, looks each code up in the code table and hands every complete key
// sequence, the joystick and port errors to its sink on the port's reader
// thread. The sink must not close the keyboard.
#include "platform/Clock.h"
#include "platform/serial/CZComm.h"
#include "plugins/tvwall/keyboard/CMatrixKeyEntry.h"
#include "plugins/tvwall/keyboard/MatrixFrameDecoder.h"

#include <mutex>
#include <string>
#include <vector>

class CMatrixKeyboard {
public:
    explicit CMatrixKeyboard(IClock& clock = SystemClock());
    ~CMatrixKeyboard();
    CMatrixKeyboard(const CMatrixKeyboard&) = delete;
    CMatrixKeyboard& operator=(const CMatrixKeyboard&) = delete;

    // The ports to choose from, by device path.
    static std::vector<std::string> ListPorts();

    // Set while closed; with none, keys are decoded but nothing is sent.
    void SetSink(CMatrixKeyEntry::Sink sink);
    // 0 when opened, 1 when not (LastError says why). Call while closed.
    int Open(const std::string& path, const SerialLineSettings& settings);
    const std::string& LastError() const { return m_port.LastError(); }
    CommFault LastFault() const { return m_port.LastFault(); }
    int LastErrno() const { return m_port.LastErrno(); }
    // Stops the port's reader first: no key reaches the sink once this returns.
    void Close();
    bool IsOpen() const { return m_port.IsOpen(); }

private:
    static void OnCommData(int type, const uint8_t* data, int length, uint32_t value, void* user);
    void Receive(const uint8_t* data, size_t length);
    void ReportPortError(uint32_t error);

    std::mutex m_lock;  // the receive buffer and the entry, shared with the reader
    CMatrixFrameDecoder m_decoder;
    CMatrixKeyEntry m_entry;
    CZComm m_port;
};

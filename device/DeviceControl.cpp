// Firmware upgrade, transparent parameters, device control and device events
// of the device-configuration object. Byte payloads travel as Base64 text with
// a `length` field holding the length of that text.
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "command/IZevoCommand.h"
#include "common/Base64.h"
#include "common/LogWrite.h"
#include "common/StringUtil.h"
#include "common/ZThreadOwner.h"
#include "device/CDeviceConfig.h"
#include "device/DeviceErrors.h"
#include "device/DeviceRequest.h"
#include "device/INotifyEventCB.h"
#include "device/IStreamCB.h"
#include "device/config/ConfigCall.h"
#include "xml/IZXmlParser.h"

namespace {

constexpr uint32_t kUpgradeTimeoutMs = 10000;
constexpr uint32_t kGetParamTimeoutMs = 5000;
constexpr uint32_t kSetParamTimeoutMs = 3000;
constexpr uint32_t kControlTimeoutMs = 10000;
// These bytes go out twice: as Base64 in the upgrade request, and raw behind the tag in the first
// stream block.
constexpr size_t kUpgradeHeadBytes = 128;
constexpr size_t kUpgradeTagBytes = 4;
constexpr size_t kUpgradeBlockBytes = 1048576;

// An open file descriptor, closed with its owner.
class FileHandle {
public:
    explicit FileHandle(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~FileHandle() {
        if (m_fd >= 0) ::close(m_fd);
    }
    // Two owners would close the same descriptor twice.
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    long long Size() const {
        struct stat info;
        return ::fstat(m_fd, &info) == 0 ? static_cast<long long>(info.st_size) : -1;
    }
    // Reads until `count` bytes or the end of the file; -1 on a read error.
    long long Read(void* buffer, size_t count) {
        // A single read may return fewer bytes than asked, so reading goes on from `done`; a
        // result below `count` means the end of the file was reached.
        size_t done = 0;
        while (done < count) {
            ssize_t n = ::read(m_fd, static_cast<char*>(buffer) + done, count - done);
            if (n < 0) return -1;
            if (n == 0) break;
            done += static_cast<size_t>(n);
        }
        return static_cast<long long>(done);
    }

private:
    int m_fd;
};

// The Base64 text of `length` bytes at `data`; empty without data.
bool EncodePayload(const void* data, int length, std::string& text) {
    text.clear();
    // No data is a success with an empty text, so a request without payload still goes out, with
    // length 0.
    if (!data || length <= 0) return true;
    char* encoded = nullptr;
    size_t size = 0;
    if (!Base64Encode(static_cast<const uint8_t*>(data), static_cast<size_t>(length), &encoded, &size)) return false;
    // The encoder's buffer goes back through Base64Free, so the text is copied out first.
    text.assign(encoded, size);
    Base64Free(encoded);
    return true;
}

// Decodes the answer's payload: `length` characters of `text`, never more than
// the text holds. False when there is nothing to decode or the text is no Base64.
bool DecodePayload(const char* text, int32_t length, std::vector<uint8_t>& bytes) {
    if (!text || length <= 0) return false;
    // The length field may claim more than arrived: 12 with a text of 8 characters decodes 8.
    // Base64 comes in groups of four, so a count of 6 is refused.
    size_t count = std::min(static_cast<size_t>(length), std::strlen(text));
    if (count < 4 || count % 4 != 0) return false;
    uint8_t* decoded = nullptr;
    size_t size = 0;
    if (!Base64Decode(text, count, &decoded, &size)) return false;
    bytes.assign(decoded, decoded + size);
    Base64Free(decoded);
    return true;
}

// `length` counts characters, not payload bytes: 3 bytes travel as 4 characters with length 4.
void AddPayload(DeviceRequest& request, int channel, int type, const std::string& text) {
    request.AddInt("type", type);
    request.AddInt("channel", channel);
    request.AddInt("length", static_cast<int32_t>(text.size()));
    request.Add("data", text);
}

}  // namespace

// Announces an upgrade in one of two ways. With a null or empty path the device is sent `address`.
// Otherwise it is sent the head and size of the file, and the answer's tag and the file name are
// kept for StartUpgradeData. In that second case `address` is an output field of `size` bytes and
// may be null.
int32_t CDeviceConfig::FirmwareUpgrade(const wchar_t* path, char* address, int size) {
    if (!path && !address) return ZDEV_ERR_ARGUMENT;
    const bool addressMode = !path || !*path;
    if (addressMode && !address) return ZDEV_ERR_ARGUMENT;
    DeviceRequest request(m_parser, "FirmwareUpgrade");
    request.Add("sessionId", m_sessionId);
    // The device expects this field; after Login it holds the password, which copies leave empty.
    request.Add("domainId", m_secondIdentity);
    request.Add("puId", m_firstIdentity);
    std::string file;
    if (addressMode) {
        request.Add("addr", AnsiToUtf8(address));
    } else {
        file = WideToUtf8(path);
        FileHandle handle(file);
        if (!handle.IsOpen()) return ZDEV_ERR_UPGRADE;
        long long fileSize = handle.Size();
        uint8_t head[kUpgradeHeadBytes];
        // A file shorter than the head is refused here, before anything is sent.
        if (fileSize < 0 || handle.Read(head, sizeof head) != static_cast<long long>(sizeof head))
            return ZDEV_ERR_UPGRADE;
        std::string text;
        if (!EncodePayload(head, sizeof head, text)) return ZDEV_ERR_UPGRADE;
        // dataLen counts Base64 characters, 172 for the 128 head bytes, while fileLen is the raw
        // file size written as text.
        request.AddInt("dataLen", static_cast<int32_t>(text.size()));
        request.Add("data", text);
        request.Add("fileLen", std::to_string(fileSize));
    }
    if (SendRequest(request, kUpgradeTimeoutMs, "FirmwareUpgrade") != 0) return ZDEV_ERR_NO_ANSWER;
    IZXmlElement* message = request.AnswerMessage();
    if (AnswerResult(m_parser, message) != 0) return ZDEV_ERR_UPGRADE;
    // There is no local file to stream in this mode, so the stored tag and file name stay as they
    // were.
    if (addressMode) return ZDEV_OK;
    const char* answerAddress = ChildText(message, "addr");
    if (answerAddress && address && size > 0) CopyTextToField(address, static_cast<size_t>(size), answerAddress);
    // The transfer reads tag and file name under this mutex too, possibly on another thread.
    std::lock_guard<std::mutex> lock(m_upgradeMutex);
    if (const char* tag = ChildText(message, "sessId")) {
        // A shorter tag keeps the remaining bytes as they were.
        for (size_t i = 0; i < kUpgradeTagBytes; ++i) {
            // The terminator is copied before the loop ends: the tag "AB" sets bytes 0 to 2 and
            // leaves byte 3. Stopping there also keeps the loop from reading past the text.
            m_upgradeTag[i] = static_cast<uint8_t>(tag[i]);
            if (!tag[i]) break;
        }
    }
    m_upgradeFile = file;
    return ZDEV_OK;
}

// Streams the file stored by a successful FirmwareUpgrade to `sink` and returns when the transfer
// is over. Without a stored file or a sink it fails, though an earlier transfer has been told to
// stop by then.
int32_t CDeviceConfig::StartUpgradeData(IStreamCB* sink) {
    // The transfer keeps the file of this upgrade; the stop below only ends an earlier one.
    std::string file;
    {
        std::lock_guard<std::mutex> lock(m_upgradeMutex);
        file = m_upgradeFile;
    }
    // Called with the mutex free, since it takes the same non-recursive mutex. It clears
    // m_upgradeFile when a sink is set, which is why the name is copied first and stored again
    // below.
    StopUpgradeData();
    if (file.empty() || !sink) return ZDEV_ERR_UPGRADE;
    {
        std::lock_guard<std::mutex> lock(m_upgradeMutex);
        m_upgradeSink = sink;
        m_upgradeFile = file;
        m_upgradeStop = 0;
    }
    bool transferred = false;
    // The lambda writes to a local variable by reference, so this relies on RunOnOwnThread
    // returning only after the lambda has finished.
    RunOnOwnThread("upgrade", [&] { transferred = TransferUpgrade(file, sink); });
    std::lock_guard<std::mutex> lock(m_upgradeMutex);
    // A stop may have cleared the sink and a later start may have set another, so only this call's
    // own sink is removed.
    if (m_upgradeSink == sink) m_upgradeSink = nullptr;
    return transferred ? ZDEV_OK : ZDEV_ERR_UPGRADE;
}

// Sends the tag and head as one opening block of 4 + 128 = 132 bytes, then the rest in blocks of
// up to 1 MiB. A file of 2,500,000 bytes leaves 2,499,872 after the head, sent as 1,048,576,
// 1,048,576 and 402,720. A file of exactly 128 bytes gets the opening and the end call with no
// block between.
bool CDeviceConfig::TransferUpgrade(const std::string& path, IStreamCB* sink) {
    FileHandle file(path);
    if (!file.IsOpen()) return false;
    long long size = file.Size();
    std::vector<uint8_t> block(kUpgradeBlockBytes);
    {
        std::lock_guard<std::mutex> lock(m_upgradeMutex);
        std::memcpy(block.data(), m_upgradeTag, kUpgradeTagBytes);
    }
    if (size < 0 ||
        file.Read(block.data() + kUpgradeTagBytes, kUpgradeHeadBytes) != static_cast<long long>(kUpgradeHeadBytes))
        return false;
    // Failures before this point reach the sink with no call at all; from here on EndStreamCB
    // follows on every path.
    sink->BegStreamCB(block.data(), static_cast<int>(kUpgradeTagBytes + kUpgradeHeadBytes));
    const long long rest = size - static_cast<long long>(kUpgradeHeadBytes);
    long long sent = 0;
    bool readable = true;
    // A stop ends the transfer before its next block; that is no failure.
    while (sent < rest && m_upgradeStop == 0) {
        long long n = file.Read(block.data(), block.size());
        // A read error, or a file that shrank under the transfer, ends it.
        if (n <= 0) {
            readable = false;
            break;
        }
        // The next read overwrites `block`, so the sink must use or copy the bytes before it
        // returns.
        sink->StreamCB(block.data(), static_cast<int>(n), 1);
        sent += n;
    }
    sink->EndStreamCB();
    return readable;
}

// Raises the flag without waiting for the transfer. TransferUpgrade holds its own sink pointer and
// may still deliver the current block and EndStreamCB, so the sink must live until
// StartUpgradeData returns. With no transfer registered nothing changes, and a stored file name
// stays usable.
int32_t CDeviceConfig::StopUpgradeData() {
    std::lock_guard<std::mutex> lock(m_upgradeMutex);
    if (m_upgradeSink) {
        m_upgradeStop = 1;
        m_upgradeSink = nullptr;
        m_upgradeFile.clear();
    }
    return ZDEV_OK;
}

// `length` works both ways: on entry it gives the bytes to send from `buffer` and also the room
// for the answer, on return the size of the answer. With `routeFlag` set the request also carries
// session and route, and all three route texts are required.
int32_t CDeviceConfig::GetTransparentParam(int channel, int type, void* buffer, int* length, int routeFlag,
                                           const char* puId, const char* domainId, const char* route) {
    if (!m_channel || !m_parser) {
        LogWrite("###############get param network or xml is null");
        return ZDEV_ERR_NO_CHANNEL;
    }
    if (!length) return ZDEV_ERR_ARGUMENT;
    std::string text;
    if (!EncodePayload(buffer, *length, text)) return ZDEV_ERR_TRANSPARENT;
    if (routeFlag && (!puId || !domainId || !route)) return ZDEV_ERR_TRANSPARENT;
    DeviceRequest request(m_parser, "GetTransparentParam");
    if (routeFlag) {
        request.Add("sessionId", m_sessionId);
        request.Add("puId", puId);
        request.AddDomainRoute(domainId, route);
    }
    AddPayload(request, channel, type, text);
    if (SendRequest(request, kGetParamTimeoutMs, "GetTransparentParam_" + std::to_string(type)) != 0)
        return ZDEV_ERR_NO_ANSWER;
    IZXmlElement* message = request.AnswerMessage();
    if (AnswerResult(m_parser, message) != 0) return ZDEV_ERR_TRANSPARENT;
    std::vector<uint8_t> bytes;
    // An answer without decodable data is still a success and leaves `buffer` and `length`
    // untouched.
    if (DecodePayload(ChildText(message, "data"), ChildNumber(message, "length"), bytes)) {
        // The length tells the whole answer, even beyond what the buffer holds.
        size_t capacity = *length > 0 ? static_cast<size_t>(*length) : 0;
        // With room for 16 bytes and an answer of 40, 16 are copied and `length` becomes 40, so a
        // caller sees the cut by comparing the two. The capacity has to be taken before `length`
        // is overwritten.
        if (buffer) std::memcpy(buffer, bytes.data(), std::min(bytes.size(), capacity));
        *length = static_cast<int>(bytes.size());
    }
    return ZDEV_OK;
}

// Shared by SetTransparentParam and ControlDev. The error code tells the stage that failed:
// encoding, no answer in time, or an answer with a result other than 0.
int32_t CDeviceConfig::SendBytes(const char* type, int channel, int kind, const void* data, int length,
                                 uint32_t timeoutMs, const std::string& copyName) {
    std::string text;
    if (!EncodePayload(data, length, text)) return ZDEV_ERR_ENCODE;
    DeviceRequest request(m_parser, type);
    AddPayload(request, channel, kind, text);
    if (SendRequest(request, timeoutMs, copyName) != 0) return ZDEV_ERR_NO_ANSWER;
    if (AnswerResult(m_parser, request.AnswerMessage()) != 0) return ZDEV_ERR_REFUSED;
    return ZDEV_OK;
}

// The four unnamed arguments have no influence on the request.
int32_t CDeviceConfig::SetTransparentParam(int channel, int type, const void* data, int length, int, int, int, int) {
    if (!m_channel || !m_parser) {
        LogWrite("###############set param network or xml is null");
        return ZDEV_ERR_NO_CHANNEL;
    }
    return SendBytes("SetTransparentParam", channel, type, data, length, kSetParamTimeoutMs,
                     "SetTransparentParam_" + std::to_string(type));
}

int32_t CDeviceConfig::ControlDev(int channel, int type, const void* data, int length) {
    if (!m_channel || !m_parser) return ZDEV_ERR_NO_CHANNEL;
    return SendBytes("ControlDev", channel, type, data, length, kControlTimeoutMs, "");
}

int32_t CDeviceConfig::RegisterNotify(INotifyEventCB* sink) {
    if (!m_channel || !m_parser) return ZDEV_ERR_NO_CHANNEL;
    // A second registration replaces the first sink and its subscription.
    if (sink) sink->AddRef();
    // The new sink already has its reference here, so registering the same sink again cannot
    // release its last one. A null sink still subscribes, but OnNotifyEvent then drops each event.
    DropEvents();
    m_eventSink = sink;
    m_eventSubscription = m_channel->Subscribe("NotifyEvent", &CDeviceConfig::OnNotifyEvent, this);
    return ZDEV_OK;
}

// Unsubscribes before releasing the sink, so the subscription that uses the sink goes first. The
// -1 and null left behind make a repeated call harmless.
void CDeviceConfig::DropEvents() {
    if (m_eventSubscription != -1 && m_channel) m_channel->Unsubscribe(m_eventSubscription);
    m_eventSubscription = -1;
    if (m_eventSink) {
        m_eventSink->Release();
        m_eventSink = nullptr;
    }
}

// Static entry point for the subscription; `user` is the object that RegisterNotify passed. An
// event is read like an answer, so one with a result other than 0 or without decodable data is
// dropped.
int CDeviceConfig::OnNotifyEvent(IZevoCommand*, int, IZXmlDocument* document, void* user) {
    auto* self = static_cast<CDeviceConfig*>(user);
    if (!self->m_eventSink || !document) return 1;
    IZXmlElement* message = document->FirstChildElement("message");
    if (AnswerResult(self->m_parser, message) != 0) return 1;
    std::vector<uint8_t> bytes;
    if (!DecodePayload(ChildText(message, "data"), ChildNumber(message, "length"), bytes)) return 1;
    // The bytes belong to this call, so a sink that needs them later must copy them.
    self->m_eventSink->OnEvent(ChildNumber(message, "channel"), kDeviceEventNotify, ChildNumber(message, "type"),
                               bytes.data(), static_cast<int>(bytes.size()));
    return 1;
}

/*
 * Upgrades firmware in two steps. The request announces the file by its size and its encoded head,
 * then keeps the path and the session tag from the answer. The start streams that file to a sink,
 * tag first, on a separate thread while its caller waits. The mutex guards path, tag and sink but
 * is not held while data flows, so a stop from another thread can get in and raise the flag that
 * the transfer checks between blocks.
 */
#include "device/CFirmwareUpgrade.h"

#include <cstring>
#include <vector>

#include "common/StringUtil.h"
#include "common/ZThreadOwner.h"
#include "device/CDeviceConfig.h"
#include "device/DeviceErrors.h"
#include "device/DevicePayload.h"
#include "device/DeviceRequest.h"
#include "device/IStreamCB.h"
#include "device/ReadOnlyFile.h"
#include "device/config/ConfigCall.h"
#include "xml/IZXmlParser.h"

namespace {

constexpr uint32_t kUpgradeTimeoutMs = 10000;
constexpr size_t kUpgradeHeadBytes = 128;
constexpr size_t kUpgradeTagBytes = 4;
constexpr size_t kUpgradeBlockBytes = 1048576;

}  // namespace

// A null or empty `path` selects address mode, where `address` is input and no file is remembered.
// With a path, `address` is optional output: it receives the answer's address, limited to `size`.
int32_t CFirmwareUpgrade::Request(const wchar_t* path, char* address, int size) {
    if (!path && !address) return ZDEV_ERR_ARGUMENT;
    const bool addressMode = !path || !*path;
    if (addressMode && !address) return ZDEV_ERR_ARGUMENT;
    DeviceRequest request(m_owner.Parser(), "FirmwareUpgrade");
    request.Add("sessionId", m_owner.SessionId());
    // The device expects this field; after Login it holds the password, which copies leave empty.
    request.Add("domainId", m_owner.SecondIdentity());
    request.Add("puId", m_owner.FirstIdentity());
    std::string file;
    if (addressMode) {
        request.Add("addr", AnsiToUtf8(address));
    } else {
        file = WideToUtf8(path);
        ReadOnlyFile handle(file);
        if (!handle.IsOpen()) return ZDEV_ERR_UPGRADE;
        long long fileSize = handle.Size();
        uint8_t head[kUpgradeHeadBytes];
        // A file shorter than the 128-byte head is refused here, before anything is sent.
        if (fileSize < 0 || handle.Read(head, sizeof head) != static_cast<long long>(sizeof head))
            return ZDEV_ERR_UPGRADE;
        std::string text;
        if (!EncodePayload(head, sizeof head, text)) return ZDEV_ERR_UPGRADE;
        // This is the length of the encoded text, not the 128 raw bytes.
        request.AddInt("dataLen", static_cast<int32_t>(text.size()));
        request.Add("data", text);
        request.Add("fileLen", std::to_string(fileSize));
    }
    if (m_owner.SendRequest(request, kUpgradeTimeoutMs, "FirmwareUpgrade") != 0) return ZDEV_ERR_NO_ANSWER;
    IZXmlElement* message = request.AnswerMessage();
    if (AnswerResult(m_owner.Parser(), message) != 0) return ZDEV_ERR_UPGRADE;
    if (addressMode) return ZDEV_OK;
    const char* answerAddress = ChildText(message, "addr");
    if (answerAddress && address && size > 0) CopyTextToField(address, static_cast<size_t>(size), answerAddress);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (const char* tag = ChildText(message, "sessId")) {
        // A shorter tag keeps the remaining bytes as they were.
        for (size_t i = 0; i < kUpgradeTagBytes; ++i) {
            m_tag[i] = static_cast<uint8_t>(tag[i]);
            // Leaving after the copy stores the terminator too: "AB" sets the first three bytes to
            // A, B and 0. It also keeps the loop from reading past the end of a short tag.
            if (!tag[i]) break;
        }
    }
    m_file = file;
    return ZDEV_OK;
}

int32_t CFirmwareUpgrade::Start(IStreamCB* sink) {
    // The transfer keeps the file of this upgrade; the stop below only ends an earlier one.
    std::string file;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        file = m_file;
    }
    // Must run without the lock held, since Stop takes the same non-recursive mutex.
    Stop();
    if (file.empty() || !sink) return ZDEV_ERR_UPGRADE;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sink = sink;
        m_file = file;
        m_stop = 0;
    }
    bool transferred = false;
    RunOnOwnThread("upgrade", [&] { transferred = Transfer(file, sink); });
    std::lock_guard<std::mutex> lock(m_mutex);
    // Clears only its own sink: after a Stop, another Start may already have put its sink here.
    if (m_sink == sink) m_sink = nullptr;
    return transferred ? ZDEV_OK : ZDEV_ERR_UPGRADE;
}

// For a 3000000-byte file the sink first gets 132 bytes (tag and head), then the remaining 2999872
// as 1048576, 1048576 and 902720 when each read fills its block.
bool CFirmwareUpgrade::Transfer(const std::string& path, IStreamCB* sink) {
    ReadOnlyFile file(path);
    if (!file.IsOpen()) return false;
    long long size = file.Size();
    std::vector<uint8_t> block(kUpgradeBlockBytes);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::memcpy(block.data(), m_tag, kUpgradeTagBytes);
    }
    if (size < 0 ||
        file.Read(block.data() + kUpgradeTagBytes, kUpgradeHeadBytes) != static_cast<long long>(kUpgradeHeadBytes))
        return false;
    sink->BegStreamCB(block.data(), static_cast<int>(kUpgradeTagBytes + kUpgradeHeadBytes));
    const long long rest = size - static_cast<long long>(kUpgradeHeadBytes);
    long long sent = 0;
    bool readable = true;
    // A stop ends the transfer before its next block; that is no failure.
    while (sent < rest && m_stop == 0) {
        long long n = file.Read(block.data(), block.size());
        // A read error, or a file that shrank under the transfer, ends it.
        if (n <= 0) {
            readable = false;
            break;
        }
        sink->StreamCB(block.data(), static_cast<int>(n), 1);
        sent += n;
    }
    // Reached after a stop or a read error as well, so each BegStreamCB gets its end call; the
    // early returns come before it.
    sink->EndStreamCB();
    return readable;
}

// Does not wait for the transfer, which may still deliver the block in hand. Without a running
// transfer the remembered file stays, so a stop between request and start is harmless to the
// start.
int32_t CFirmwareUpgrade::Stop() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_sink) {
        m_stop = 1;
        m_sink = nullptr;
        m_file.clear();
    }
    return ZDEV_OK;
}

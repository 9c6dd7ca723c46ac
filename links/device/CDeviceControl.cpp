// Transparent parameters and device control of a device object.
#include "device/CDeviceControl.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/LogWrite.h"
#include "device/CDeviceConfig.h"
#include "device/DeviceErrors.h"
#include "device/DevicePayload.h"
#include "device/DeviceRequest.h"
#include "device/config/ConfigCall.h"
#include "xml/IZXmlParser.h"

namespace {

constexpr uint32_t kGetParamTimeoutMs = 5000;
constexpr uint32_t kSetParamTimeoutMs = 3000;
constexpr uint32_t kControlTimeoutMs = 10000;

}  // namespace

// `*length` serves twice: on entry it is both the size of the payload sent and the room in
// `buffer`, on success it becomes the size of the answer. With 16 on entry and an answer of 40
// bytes, 16 bytes are copied and `*length` ends as 40, which tells the caller to retry with a
// larger buffer. An answer that reports success but has no decodable payload returns ZDEV_OK with
// both untouched.
int32_t CDeviceControl::GetParam(int channel, int type, void* buffer, int* length, int routeFlag, const char* puId,
                                 const char* domainId, const char* route) {
    if (!m_owner.Channel() || !m_owner.Parser()) {
        LogWrite("###############get param network or xml is null");
        return ZDEV_ERR_NO_CHANNEL;
    }
    if (!length) return ZDEV_ERR_ARGUMENT;
    std::string text;
    if (!EncodePayload(buffer, *length, text)) return ZDEV_ERR_TRANSPARENT;
    // The three route strings matter only with `routeFlag` set; without it they are never read and
    // may be null.
    if (routeFlag && (!puId || !domainId || !route)) return ZDEV_ERR_TRANSPARENT;
    DeviceRequest request(m_owner.Parser(), "GetTransparentParam");
    if (routeFlag) {
        request.Add("sessionId", m_owner.SessionId());
        request.Add("puId", puId);
        request.AddDomainRoute(domainId, route);
    }
    AddPayload(request, channel, type, text);
    if (m_owner.SendRequest(request, kGetParamTimeoutMs, "GetTransparentParam_" + std::to_string(type)) != 0)
        return ZDEV_ERR_NO_ANSWER;
    IZXmlElement* message = request.AnswerMessage();
    if (AnswerResult(m_owner.Parser(), message) != 0) return ZDEV_ERR_TRANSPARENT;
    std::vector<uint8_t> bytes;
    if (DecodePayload(ChildText(message, "data"), ChildNumber(message, "length"), bytes)) {
        // The length tells the whole answer, even beyond what the buffer holds.
        size_t capacity = *length > 0 ? static_cast<size_t>(*length) : 0;
        if (buffer) std::memcpy(buffer, bytes.data(), std::min(bytes.size(), capacity));
        *length = static_cast<int>(bytes.size());
    }
    return ZDEV_OK;
}

// Common path of SetParam and Control, which have already checked the channel and the parser. The
// payload is encoded before the request is built, so data that cannot be encoded sends nothing.
// The error codes keep three cases apart: bad payload, no answer, and an answer with a non-zero
// result.
int32_t CDeviceControl::SendBytes(const char* type, int channel, int kind, const void* data, int length,
                                  uint32_t timeoutMs, const std::string& copyName) {
    std::string text;
    if (!EncodePayload(data, length, text)) return ZDEV_ERR_ENCODE;
    DeviceRequest request(m_owner.Parser(), type);
    AddPayload(request, channel, kind, text);
    if (m_owner.SendRequest(request, timeoutMs, copyName) != 0) return ZDEV_ERR_NO_ANSWER;
    if (AnswerResult(m_owner.Parser(), request.AnswerMessage()) != 0) return ZDEV_ERR_REFUSED;
    return ZDEV_OK;
}

int32_t CDeviceControl::SetParam(int channel, int type, const void* data, int length) {
    if (!m_owner.Channel() || !m_owner.Parser()) {
        LogWrite("###############set param network or xml is null");
        return ZDEV_ERR_NO_CHANNEL;
    }
    return SendBytes("SetTransparentParam", channel, type, data, length, kSetParamTimeoutMs,
                     "SetTransparentParam_" + std::to_string(type));
}

int32_t CDeviceControl::Control(int channel, int type, const void* data, int length) {
    if (!m_owner.Channel() || !m_owner.Parser()) return ZDEV_ERR_NO_CHANNEL;
    return SendBytes("ControlDev", channel, type, data, length, kControlTimeoutMs, "");
}

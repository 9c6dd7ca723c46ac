/*
 * Turns a ConfigOp row into one exchange with the device: build a DeviceRequest, add the envelope,
 * send it through the owner, then judge the answer. Failures come back as the row's own codes, so
 * callers need no mapping. In both directions the row's extra callback runs after its table
 * fields, which fixes the element order of a Set and lets a reader override plain fields.
 */
#include "device/config/ConfigCall.h"

#include "common/StringUtil.h"
#include "device/CDeviceConfig.h"
#include "device/DeviceErrors.h"
#include "device/DeviceRequest.h"
#include "xml/IZXmlParser.h"

void AddEnvelope(CDeviceConfig& owner, DeviceRequest& request, const char* domainId, const char* route,
                 const char* targetName, const char* target) {
    // The device's own passwords never reach a debug copy.
    for (const char* name : {"ftpPwd", "mailPwd", "pppoePasswd", "password"}) request.BlankInCopies(name);
    request.Add("sessionId", owner.SessionId());
    request.AddDomainRoute(domainId, route);
    request.Add(targetName, TextOrEmpty(target));
}

void AddChannelFirstEnvelope(CDeviceConfig& owner, DeviceRequest& request, const char* guId, const char* domainId,
                             const char* route) {
    request.Add("sessionId", owner.SessionId());
    request.Add("guId", TextOrEmpty(guId));
    request.AddDomainRoute(domainId, route);
}

// -1 stands for no usable answer, so comparing with 0 covers a null message and a refusal in one
// test.
int32_t AnswerResult(IZXmlParser* parser, IZXmlElement* message) {
    return message && parser ? parser->GetChildInt(message, "resultCode") : -1;
}

int32_t RunGet(CDeviceConfig& owner, const ConfigOp& op, const char* target, const char* domainId, const char* route,
               void* record) {
    DeviceRequest request(owner.Parser(), op.type);
    AddEnvelope(owner, request, domainId, route, op.target, target);
    if (owner.SendRequest(request, op.timeoutMs, op.copyName ? op.copyName : op.type) != 0) return op.noAnswer;
    IZXmlElement* message = request.AnswerMessage();
    // Must precede ReadFields: the record is still untouched on every failure return.
    if (AnswerResult(owner.Parser(), message) != 0) return op.refused;
    if (op.requireFields && !HasFields(message, op.fields)) return op.refused;
    ReadFields(message, record, op.fields);
    if (op.readExtra) op.readExtra(message, record);
    return ZDEV_OK;
}

int32_t RunSet(CDeviceConfig& owner, const ConfigOp& op, const char* target, const char* domainId, const char* route,
               const void* record) {
    DeviceRequest request(owner.Parser(), op.type);
    AddEnvelope(owner, request, domainId, route, op.target, target);
    WriteFields(owner.Parser(), request.Root(), record, op.fields);
    if (op.writeExtra) op.writeExtra(owner.Parser(), request.Root(), record);
    if (owner.SendRequest(request, op.timeoutMs, op.copyName ? op.copyName : op.type) != 0) return op.noAnswer;
    // Tested before AnswerResult, which would report the missing document as a refusal. It applies
    // only to rows that set noDocumentIsDone.
    if (!request.Answer() && op.noDocumentIsDone) return ZDEV_OK;
    if (AnswerResult(owner.Parser(), request.AnswerMessage()) != 0) return op.refused;
    return ZDEV_OK;
}

#pragma once
// The regular configuration requests, one table row each: the message, its
// target element, its fields, its time-out and its failure codes.
//
//   Get: sessionId, domainId, domainNode, <target>; the answer's message must
//        carry resultCode 0 (and, when required, every non-optional field)
//        before anything is written.
//   Set: the same envelope followed by the fields; resultCode 0 is success.
#include <cstdint>

#include "device/config/ConfigFields.h"
#include "xml/XmlForward.h"

class CDeviceConfig;
class DeviceRequest;

// How long a configuration request waits for its answer, unless noted otherwise.
constexpr uint32_t kConfigTimeoutMs = 5000;

struct ConfigOp {
    const char* type;    // message name
    const char* target;  // "puId" or "guId"
    FieldList fields;
    uint32_t timeoutMs;
    int32_t noAnswer;  // the channel's request failed or timed out
    int32_t refused;   // no message, a non-zero resultCode or (Get) a required field missing
    bool requireFields = true;
    bool noDocumentIsDone = false;  // Set: a request answered without a document counts as done
    // Fields that do not fit a row: schedules, areas, lists.
    void (*writeExtra)(IZXmlParser* parser, IZXmlElement* root, const void* record) = nullptr;
    void (*readExtra)(IZXmlElement* message, void* record) = nullptr;
    const char* copyName = nullptr;  // debug copy name; the message name when null
};

// sessionId, domainId, domainNode, then the target element.
void AddEnvelope(CDeviceConfig& owner, DeviceRequest& request, const char* domainId, const char* route,
                 const char* targetName, const char* target);
// sessionId, the channel (empty for null), then domainId and domainNode: the
// requests that name the channel before the domain.
void AddChannelFirstEnvelope(CDeviceConfig& owner, DeviceRequest& request, const char* guId, const char* domainId,
                             const char* route);
// The answer message's resultCode; -1 when the message or the code is missing.
int32_t AnswerResult(IZXmlParser* parser, IZXmlElement* message);

int32_t RunGet(CDeviceConfig& owner, const ConfigOp& op, const char* target, const char* domainId, const char* route,
               void* record);
int32_t RunSet(CDeviceConfig& owner, const ConfigOp& op, const char* target, const char* domainId, const char* route,
               const void* record);

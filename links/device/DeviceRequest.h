#pragma once
// One device request: the message document, its fields, the round trip on the
// command channel, the debug copies and the answer's "message" element.
//
//   DeviceRequest request(parser, "GetGuMss");
//   request.Add("sessionId", session);
//   request.AddDomainRoute(domainId, route);
//   if (request.Send(channel, 5000, "GetGuMss") != 0) return ...;
//   IZXmlElement* message = request.AnswerMessage();
#include <cstdint>
#include <string>
#include <vector>

#include "xml/IZXmlParser.h"
#include "xml/ZXmlPtr.h"

class IZevoCommand;

class DeviceRequest {
public:
    DeviceRequest(IZXmlParser* parser, const char* type);
    DeviceRequest(const DeviceRequest&) = delete;
    DeviceRequest& operator=(const DeviceRequest&) = delete;

    // The message root; null when the document could not be made.
    IZXmlElement* Root() const { return m_root; }
    IZXmlElement* Add(const char* name, const std::string& text);
    IZXmlElement* AddInt(const char* name, int32_t value);
    // domainId, then domainNode with one `id` per backslash-separated piece of
    // the route and the attribute `count`.
    void AddDomainRoute(const char* domainId, const char* route);

    // A text that debug copies blank wherever a field holds it (the login password).
    void SetSecret(const std::string& secret) { m_secret = secret; }
    // A field whose text debug copies always blank (the device's own passwords).
    void BlankInCopies(const char* name) { m_blankFields.push_back(name); }
    // The answer copy's suffix in place of ".xml".
    void SetAnswerCopySuffix(const std::string& suffix) { m_answerSuffix = suffix; }

    // Sends the request and waits for its answer: 0, or the channel's code
    // (also -1002 when there is no channel or no document). With a copy name
    // the request is saved as "<name>_S.xml" and the answer as "<name>.xml".
    // Its sequence number comes from the library's one allocator: objects on
    // one channel ask at the same time, and an answer finds its request by
    // sequence number and type, so no two requests in flight share one.
    int Send(IZevoCommand* channel, uint32_t timeoutMs, const std::string& copyName);

    IZXmlDocument* Answer() const { return m_answer.get(); }
    // The answer's root "message"; null without answer or without that element.
    IZXmlElement* AnswerMessage() const;

private:
    IZXmlParser* m_parser;
    ZXmlPtr<IZXmlDocument> m_request;  // ours until the channel takes it
    IZXmlElement* m_root = nullptr;
    ZXmlPtr<IZXmlDocument> m_answer;
    std::string m_secret;
    std::vector<std::string> m_blankFields;
    std::string m_answerSuffix = ".xml";
};

// Reading an answer's fields.
// The text of the first child `name`; null when there is no such child.
const char* ChildText(IZXmlElement* parent, const char* name);
// The child's text as a decimal number; 0 when it is not a number or missing.
int32_t ChildNumber(IZXmlElement* parent, const char* name);
// Copies the child's text into a fixed field (always terminated, never inside
// a UTF-8 character); a missing child leaves the field as it was. True when copied.
bool CopyChildText(IZXmlElement* parent, const char* name, char* field, size_t size);

// Saves a debug copy of a device message: secrets, session ids and the
// credentials of media URLs are blanked in the copy.
void SaveDeviceDebugCopy(IZXmlDocument* message, const std::string& fileName, const std::string& secret,
                         const std::vector<std::string>& blankFields = {});

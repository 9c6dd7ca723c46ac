/*
 * Builds a CMS request as an XML document, sends it and reads fields from the answer. The
 * constructor makes the document, the Add methods fill it, Send passes it to the channel and keeps
 * the answer, and AnswerMessage with the Child helpers reads that. Without a parser the Add
 * methods do nothing and Send returns ZEVO_CMD_NOT_CONNECTED, so callers can build first and check
 * once.
 */
#include "device/DeviceRequest.h"

#include <vector>

#include "command/ChannelRequest.h"
#include "command/CmsDebugCopy.h"
#include "command/IZevoCommand.h"
#include "common/StringUtil.h"
#include "common/UrlCredentials.h"

namespace {

// Whether a URL carries a user or password, before its host or as a parameter
// (";password=", "?pwd="): its copy is blanked.
bool UrlCarriesCredentials(const std::string& text) {
    return text.find("://") != std::string::npos && UrlWithoutCredentials(text) != text;
}

bool IsBlankedName(IZXmlElement* element, const std::vector<std::string>& names) {
    const char* name = element->GetName();
    for (const std::string& blanked : names)
        if (name && blanked == name) return true;
    return false;
}

// Blanks descendants of the element, never the element itself; a blanked child is not searched
// further.
void BlankForCopy(IZXmlElement* element, const std::string& secret, const std::vector<std::string>& names) {
    for (IZXmlElement* child = element->FirstChildElement(nullptr); child; child = child->NextSiblingElement()) {
        const char* text = child->GetText(nullptr);
        std::string value = text ? text : "";
        // An unset secret must not be compared: it would equal the empty value of a child without
        // text, such as a container, which would then be blanked instead of searched.
        if ((!secret.empty() && value == secret) || UrlCarriesCredentials(value) || IsBlankedName(child, names)) {
            child->SetText("", FALSE);
        } else {
            BlankForCopy(child, secret, names);
        }
    }
}

}  // namespace

DeviceRequest::DeviceRequest(IZXmlParser* parser, const char* type) : m_parser(parser) {
    if (!m_parser) return;
    IZXmlDocument* made = nullptr;
    m_root = m_parser->CreateMessage(&made, type);
    m_request.reset(made);
}

IZXmlElement* DeviceRequest::Add(const char* name, const std::string& text) {
    if (!m_root) return nullptr;
    return m_parser->AddChildText(m_root, name, text.c_str());
}

IZXmlElement* DeviceRequest::AddInt(const char* name, int32_t value) { return Add(name, IntToStr(value)); }

void DeviceRequest::AddDomainRoute(const char* domainId, const char* route) {
    if (!m_root) return;
    Add("domainId", TextOrEmpty(domainId));
    std::vector<std::string> pieces;
    int count = SplitBackslashList(pieces, TextOrEmpty(route));
    IZXmlElement* node = m_parser->AddChildText(m_root, "domainNode", "");
    if (!node) return;
    node->SetAttribute("count", IntToStr(count).c_str());
    for (const std::string& id : pieces) m_parser->AddChildText(node, "id", id.c_str());
}

int DeviceRequest::Send(IZevoCommand* channel, uint32_t timeoutMs, const std::string& copyName) {
    if (!channel || !m_request) return ZEVO_CMD_NOT_CONNECTED;
    // The request copy is saved before sending because the channel takes the document over during
    // the request.
    if (!copyName.empty()) SaveDeviceDebugCopy(m_request.get(), copyName + "_S.xml", m_secret, m_blankFields);
    const int result = RequestOnChannel(*channel, m_request, m_answer, timeoutMs);
    if (result != 0) return result;
    if (!copyName.empty() && m_answer)
        SaveDeviceDebugCopy(m_answer.get(), copyName + m_answerSuffix, m_secret, m_blankFields);
    return 0;
}

IZXmlElement* DeviceRequest::AnswerMessage() const {
    return m_answer ? m_answer->FirstChildElement("message") : nullptr;
}

// Null means the child is missing and "" that it is there without text; CopyChildText relies on
// this to keep a field or to empty it.
const char* ChildText(IZXmlElement* parent, const char* name) {
    IZXmlElement* child = parent ? parent->FirstChildElement(name) : nullptr;
    if (!child) return nullptr;
    const char* text = child->GetText(nullptr);
    return text ? text : "";
}

// A missing child and a real 0 look the same here; use ChildText where the difference matters.
int32_t ChildNumber(IZXmlElement* parent, const char* name) {
    const char* text = ChildText(parent, name);
    return text ? StrToInt(text) : 0;
}

bool CopyChildText(IZXmlElement* parent, const char* name, char* field, size_t size) {
    const char* text = ChildText(parent, name);
    if (!text) return false;
    CopyTextToField(field, size, Utf8ToAnsi(text).c_str());
    return true;
}

void SaveDeviceDebugCopy(IZXmlDocument* message, const std::string& fileName, const std::string& secret,
                         const std::vector<std::string>& blankFields) {
    if (!message || CmsDebugCopyFolder().empty()) return;
    // Blanking works on a clone, so the message about to be sent keeps its password and session.
    ZXmlPtr<IZXmlDocument> copy(static_cast<IZXmlDocument*>(message->Clone()));
    if (!copy) return;
    BlankForCopy(copy.get(), secret, blankFields);
    SaveCmsDebugCopy(copy.get(), fileName);
}

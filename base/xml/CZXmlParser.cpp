/*
 * Creates the XML objects and builds and reads CMS messages on top of the wrappers. The parser
 * itself keeps no state, but the first ZevoCreateParser call sets TinyXML's white-space mode for
 * the whole process, so it has to precede any parsing that relies on it. In the message helpers a
 * ZXmlPtr holds each new object until its insert succeeds; from then on the parent owns it.
 */
#include "xml/CZXmlParser.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>

#include "xml/CCuConfig.h"
#include "xml/CZXmlDocument.h"
#include "xml/CZXmlElement.h"
#include "xml/XmlNodes.h"

ZEVO_EXTERN_C IZXmlParser* ZevoCreateParser() {
    // Texts keep their white space exactly as stored (TinyXML would otherwise
    // squeeze runs of spaces and trim the ends), so values read back unchanged.
    static std::once_flag whiteSpace;
    // The mode is a plain static inside TinyXML; setting it once keeps later calls from writing it
    // while another thread parses.
    std::call_once(whiteSpace, [] { TiXmlBase::SetCondenseWhiteSpace(false); });
    return CZXmlParser::Create();
}

CZXmlParser* CZXmlParser::Create() { return new (std::nothrow) CZXmlParser(); }

void CZXmlParser::Release() { delete this; }

IZXmlDocument* CZXmlParser::CreateDocument() { return CZXmlDocument::Create(); }

IZXmlElement* CZXmlParser::CreateElement() {
    std::unique_ptr<TiXmlElement> node(new (std::nothrow) TiXmlElement(""));
    if (node == nullptr) return nullptr;
    return CZXmlElement::CreateFree(std::move(node));
}

ICuConfig* CZXmlParser::CreateConfig() { return CCuConfig::CreatePrivate(); }

ICuConfig* CZXmlParser::GetConfig() { return CCuConfig::AcquireShared(); }

IZXmlElement* CZXmlParser::CreateMessage(IZXmlDocument** document, const char* type) {
    if (document == nullptr) return nullptr;
    *document = nullptr;
    // Both pointers release their objects on every early return, and the caller's pointer stays
    // null until the message is complete.
    ZXmlPtr<IZXmlDocument> message(CreateDocument());
    ZXmlPtr<IZXmlElement> root(CreateElement());
    if (message == nullptr || root == nullptr) return nullptr;
    message->SetDeclaration("1.0", "UTF-8", nullptr);
    root->SetName("message");
    if (type != nullptr) root->SetAttribute("type", type);
    // A failed insert leaves the root free, so releasing it separately from the document is right
    // on this path.
    if (message->InsertChild(root.get(), nullptr) != 0) return nullptr;
    *document = message.release();
    return root.release();  // now the document's
}

IZXmlElement* CZXmlParser::AddChildText(IZXmlElement* parent, const char* name, const char* text) {
    if (parent == nullptr || name == nullptr) return nullptr;
    ZXmlPtr<IZXmlElement> child(CreateElement());
    if (child == nullptr || parent->InsertChild(child.get(), nullptr) != 0) return nullptr;
    // Let go straight after the insert, or the parent and the smart pointer would both release the
    // wrapper.
    IZXmlElement* added = child.release();  // now the parent's
    added->SetName(name);
    added->SetText(text != nullptr ? text : "", FALSE);
    return added;
}

// A child holding "-1" gives the same result as a missing child. "12 items" gives 12, and a text
// that does not start with a number gives 0.
int CZXmlParser::GetChildInt(IZXmlElement* element, const char* name) {
    if (element == nullptr || name == nullptr) return -1;
    // Read straight from the tree, so repeated reads leave no wrappers behind.
    TiXmlNode* node = nullptr;
    if (auto* document = dynamic_cast<CZXmlDocument*>(element)) {
        node = &document->Tree();
    } else if (auto* wrapper = dynamic_cast<CZXmlElement*>(element)) {
        node = wrapper->Node();
    }
    TiXmlElement* child = zxml::FindChildElement(node, name, false);
    if (child == nullptr) return -1;
    const char* text = zxml::GetLeadingText(child, nullptr);
    // Decimal like atol; values beyond the int range stop at its ends.
    long long value = std::strtoll(text, nullptr, 10);
    // "3000000000" fits a long long and becomes 2147483647. Longer numbers are already stopped by
    // strtoll at the long long limits, so these comparisons catch them too.
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// Parses outside bytes as an XML document, walks every element and attribute,
// prints it and parses the print again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "xml/IZXmlParser.h"
#include "xml/ZXmlPtr.h"

namespace {

// Visits the children of the element and not the element itself, which is why the document can be
// passed in as the starting point.
void Walk(IZXmlParser& parser, IZXmlElement* element, int depth) {
    // Each nesting level costs one call, so this bounds the stack: calls at depth 0 to 64 do work,
    // one at depth 65 returns at once.
    if (depth > 64) return;
    for (IZXmlElement* child = element->FirstChildElement(nullptr); child != nullptr;
         child = child->NextSiblingElement()) {
        child->GetName();
        child->GetText(nullptr);
        child->GetAttribute("type");
        parser.GetChildInt(child, "resultCode");
        for (IZXmlAttribute* attribute = child->FirstAttribute(); attribute != nullptr;) {
            attribute->GetName();
            attribute->GetValue();
            // The next attribute is fetched before this one's reference is given back, since the
            // pointer must not be used after Release.
            IZXmlAttribute* next = attribute->Next();
            attribute->Release();
            attribute = next;
        }
        Walk(parser, child, depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static IZXmlParser* parser = ZevoCreateParser();
    const std::string text(reinterpret_cast<const char*>(data), size);  // zero-terminated copy

    ZXmlPtr<IZXmlDocument> document(parser->CreateDocument());
    if (document->Parse(text.c_str()) != 0) {
        if (document->GetErrorText() == nullptr) std::abort();  // a failure always says why
        return 0;
    }
    Walk(*parser, document.get(), 0);
    ZXmlPtr<IZXmlElement> copy(document->Clone());

    // Without a buffer the call serves only for its return value, which sizes the string for the
    // second print.
    int length = document->Print(nullptr, 0);
    std::string printed(static_cast<size_t>(length), '\0');
    document->Print(printed.data(), length);
    ZXmlPtr<IZXmlDocument> again(parser->CreateDocument());
    again->Parse(printed.c_str());
    return 0;
}

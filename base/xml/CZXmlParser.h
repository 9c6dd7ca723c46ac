#pragma once
// The parser object: a stateless factory of documents, elements, settings
// objects and CMS messages.
#include "xml/IZXmlParser.h"

class CZXmlParser final : public IZXmlParser {
public:
    static CZXmlParser* Create();

    void Release() override;
    IZXmlDocument* CreateDocument() override;
    IZXmlElement* CreateElement() override;
    ICuConfig* CreateConfig() override;
    ICuConfig* GetConfig() override;
    IZXmlElement* CreateMessage(IZXmlDocument** document, const char* type) override;
    IZXmlElement* AddChildText(IZXmlElement* parent, const char* name, const char* text) override;
    int GetChildInt(IZXmlElement* element, const char* name) override;

private:
    CZXmlParser() = default;
    ~CZXmlParser() override = default;
};

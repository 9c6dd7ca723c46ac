#pragma once
// A document wrapper owning its TinyXML document.
#include <tinyxml.h>

#include <string>

#include "xml/CZXmlNodeWrapper.h"
#include "xml/IZXmlDocument.h"

class CZXmlDocument final : public CZXmlNodeWrapper<IZXmlDocument> {
public:
    // Null when memory is exhausted.
    static CZXmlDocument* Create();

    void Release() override;
    IZXmlDocument* GetDocument() override;
    IZXmlElement* Clone() override;

    int LoadFile(const char* path) override;
    int SaveFile(const char* path) override;
    int Parse(const char* text) override;
    int Print(char* buffer, int length) override;
    int SetDeclaration(const char* version, const char* encoding, const char* standalone) override;
    const char* GetVersion() override;
    const char* GetEncoding() override;
    const char* GetStandalone() override;
    const char* GetErrorText() override;

    // The whole document in its printed form.
    std::string PrintToString() const;
    TiXmlDocument& Tree() { return m_tree; }

private:
    CZXmlDocument();
    ~CZXmlDocument() override;

    TiXmlNode* ParentNode() override { return &m_tree; }
    TiXmlElement* ElementNode() override { return nullptr; }

    int ParseText(const char* text);
    TiXmlDeclaration* FirstDeclaration();
    int Fail(std::string reason);
    int Succeed();

    void SetTextBytes(int64_t bytes);

    TiXmlDocument m_tree;
    bool m_hadByteOrderMark = false;
    bool m_failed = false;
    std::string m_error;
    int64_t m_textBytes = 0;  // of the texts parsed into the tree, as counted in ZevoXmlBytesHeld
};

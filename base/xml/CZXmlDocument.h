#pragma once
// A document wrapper owning its TinyXML document.
#include <tinyxml.h>

#include <string>

#include "xml/CZXmlChildWrappers.h"
#include "xml/IZXmlDocument.h"

class CZXmlDocument final : public IZXmlDocument {
public:
    // Null when memory is exhausted.
    static CZXmlDocument* Create();

    void Release() override;
    IZXmlDocument* GetDocument() override;
    IZXmlElement* FirstChildElement(const char* name) override;
    IZXmlElement* LastChildElement(const char* name) override;
    IZXmlElement* NextSiblingElement() override;
    IZXmlElement* PreviousSiblingElement() override;
    IZXmlElement* Clone() override;
    IZXmlAttribute* FirstAttribute() override;
    IZXmlAttribute* LastAttribute() override;
    int InsertChild(IZXmlElement* child, IZXmlElement* before) override;
    int RemoveChild(IZXmlElement* child) override;
    int SetName(const char* name) override;
    const char* GetName() override;
    int SetText(const char* text, BOOL cdata) override;
    const char* GetText(BYTE* cdata) override;
    int SetAttribute(const char* name, const char* value) override;
    const char* GetAttribute(const char* name) override;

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

    int ParseText(const char* text);
    TiXmlDeclaration* FirstDeclaration();
    int Fail(std::string reason);
    int Succeed();

    void SetTextBytes(int64_t bytes);

    TiXmlDocument m_tree;
    CZXmlChildWrappers m_children;  // destroyed before the tree
    bool m_hadByteOrderMark = false;
    bool m_failed = false;
    std::string m_error;
    int64_t m_textBytes = 0;  // of the texts parsed into the tree, as counted in ZevoXmlBytesHeld
};

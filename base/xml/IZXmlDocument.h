#pragma once
// An XML document. It has the element operations first: on a document they
// work on the top-level nodes; GetName, GetText, GetAttribute, the sibling and
// attribute operations give null, and SetName, SetText, SetAttribute give -1.
// Releasing the document releases every wrapper obtained from it.
#include "xml/IZXmlElement.h"

// The largest file LoadFile reads: settings, language, browse and favourites
// files stay far below it; anything larger is refused unread (and logged).
constexpr long long kMaxXmlFileBytes = 16 * 1024 * 1024;

class IZXmlDocument : public IZXmlElement {
public:
    // Replaces the content with the parsed file. -1 when the file cannot be
    // read or parsed, or is larger than kMaxXmlFileBytes; the document is then empty.
    virtual int LoadFile(const char* path) = 0;
    // Writes the printed document (with a byte-order mark when the loaded file
    // had one) to a temporary file beside `path` and renames it over `path`,
    // so a failed save never leaves a half-written file. 0 or -1.
    virtual int SaveFile(const char* path) = 0;
    // Parses the text after the nodes the document already holds. -1 when the
    // text is empty or malformed; the document then keeps what it held before.
    virtual int Parse(const char* text) = 0;
    // Prints the whole document, indented by four spaces per level, each line
    // ending with a line feed. Copies at most `length` bytes into `buffer` and
    // a terminating zero only when there is room; returns the full length.
    virtual int Print(char* buffer, int length) = 0;
    // Replaces the first declaration, or puts a new one first. Empty values are not printed.
    virtual int SetDeclaration(const char* version, const char* encoding, const char* standalone) = 0;
    // Values of the declaration; null when there is none.
    virtual const char* GetVersion() = 0;
    virtual const char* GetEncoding() = 0;
    virtual const char* GetStandalone() = 0;
    // Why the last LoadFile, Parse or SaveFile failed, with the line and column
    // of a parse error; null after a success.
    virtual const char* GetErrorText() = 0;

protected:
    ~IZXmlDocument() override = default;
};

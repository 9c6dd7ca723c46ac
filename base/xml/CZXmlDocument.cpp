/*
 * Holds a TinyXML tree and moves it between files, text in memory and the caller's buffer. Loading
 * reads the file under a size bound, unifies line ends and goes on through the same parsing step
 * as Parse, which checks the depth first. Saving prints the tree and hands the bytes to the atomic
 * writer. Loading, parsing and saving end in Fail or Succeed, which set the state that
 * GetErrorText reports. The object also reports the memory it holds, and takes it back when
 * destroyed.
 */
#include "xml/CZXmlDocument.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <sys/stat.h>

#include "common/LogWrite.h"
#include "xml/AtomicFileWriter.h"
#include "xml/XmlDepth.h"
#include "xml/XmlMemory.h"

namespace {

const char kByteOrderMark[] = "\xEF\xBB\xBF";
const size_t kParsePadding = 8;

// The comparison stops at the terminating zero, so text shorter than three bytes is fine.
bool StartsWithByteOrderMark(const char* text) { return std::strncmp(text, kByteOrderMark, 3) == 0; }

// Line ends of a file become line feeds, as TinyXML's own file loading does.
std::string NormaliseLineEnds(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            out += '\n';
            // A carriage return and line feed pair counts as one line end: skipping the second
            // byte avoids a blank line after each line of the file.
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            out += bytes[i];
        }
    }
    return out;
}

// "line L, column C" of the end of the text, counted from 1.
std::string EndPosition(const char* text) {
    int line = 1;
    int column = 1;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) {
            ++column;  // one per character, not per UTF-8 byte
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Refuses a file above the bound, with a log line naming it.
bool RefuseLargeFile(const char* path, std::string& error) {
    error = std::string("file larger than ") + std::to_string(kMaxXmlFileBytes) + " bytes, not read: " + path;
    LogWrite("%s", error.c_str());
    return false;
}

bool ReadWholeFile(const char* path, std::string& bytes, std::string& error) {
    // The file is closed on each return path below.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), &std::fclose);
    if (!file) {
        error = std::string("cannot open ") + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    // Turns a large file away before reading it. A failing fstat is no error, as the loop below
    // checks the bound again.
    if (fstat(fileno(file.get()), &info) == 0 && info.st_size > kMaxXmlFileBytes) return RefuseLargeFile(path, error);
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        // A file that grows while it is read is held to the same bound.
        if (bytes.size() + n > static_cast<size_t>(kMaxXmlFileBytes)) return RefuseLargeFile(path, error);
        bytes.append(chunk, n);
    }
    // fread returns 0 both at the end and on an error; only this check tells them apart.
    if (std::ferror(file.get())) {
        error = std::string("cannot read ") + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

CZXmlDocument* CZXmlDocument::Create() { return new (std::nothrow) CZXmlDocument(); }

CZXmlDocument::CZXmlDocument() { zxml::CountHeld(sizeof(CZXmlDocument)); }

// Gives back what the constructor counted plus the text bytes still recorded.
CZXmlDocument::~CZXmlDocument() { zxml::CountHeld(-static_cast<int64_t>(sizeof(CZXmlDocument)) - m_textBytes); }

void CZXmlDocument::SetTextBytes(int64_t bytes) {
    // Only the difference is reported: going from 100 to 40 bytes counts as -60.
    zxml::CountHeld(bytes - m_textBytes);
    m_textBytes = bytes;
}

void CZXmlDocument::Release() { delete this; }

IZXmlDocument* CZXmlDocument::GetDocument() { return this; }

IZXmlElement* CZXmlDocument::Clone() {
    CZXmlDocument* copy = Create();
    if (copy == nullptr) return nullptr;
    // Assigning the tree copies its nodes, so the clone and this document change independently.
    copy->m_tree = m_tree;
    copy->m_hadByteOrderMark = m_hadByteOrderMark;
    copy->SetTextBytes(m_textBytes);
    return copy;
}

int CZXmlDocument::LoadFile(const char* path) {
    // The old content goes first, so a failed load leaves an empty document, whereas a failed
    // Parse keeps the earlier nodes.
    m_tree.Clear();
    SetTextBytes(0);
    m_hadByteOrderMark = false;
    if (path == nullptr) return Fail("no file name");
    std::string bytes, error;
    if (!ReadWholeFile(path, bytes, error)) return Fail(error);
    if (bytes.empty()) return Fail(std::string("the file is empty: ") + path);
    bytes = NormaliseLineEnds(bytes);
    // ParseText has already stored its reason; this replaces it with the same reason behind the
    // file name.
    if (ParseText(bytes.c_str()) != 0) return Fail(std::string(path) + ": " + m_error);
    return 0;
}

int CZXmlDocument::SaveFile(const char* path) {
    if (path == nullptr) return Fail("no file name");
    // The printer writes no byte order mark, so one seen while parsing is put back here.
    std::string bytes = m_hadByteOrderMark ? kByteOrderMark : "";
    bytes += PrintToString();
    std::string error;
    if (!WriteFileAtomically(path, bytes, error)) return Fail(error);
    return Succeed();
}

int CZXmlDocument::Parse(const char* text) {
    if (text == nullptr || *text == '\0') return Fail("the text is empty");
    return ParseText(text);
}

int CZXmlDocument::ParseText(const char* text) {
    // Refused before TinyXML sees it: TinyXML recurses once per level.
    if (XmlNestsDeeperThan(text, kMaxXmlDepth)) {
        return Fail("elements nested deeper than " + std::to_string(kMaxXmlDepth) + " levels");
    }
    if (StartsWithByteOrderMark(text)) m_hadByteOrderMark = true;
    // Parsing appends to the nodes already in the tree. This marks where the new ones begin; null
    // means the tree was empty.
    TiXmlNode* lastBefore = m_tree.LastChild();
    // TinyXML steps over a UTF-8 lead byte's whole length even when the text
    // ends inside it, and reads on past the end. Zero bytes after the end stop
    // it inside our own buffer.
    std::string padded(text);
    padded.append(kParsePadding, '\0');
    m_tree.Parse(padded.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    std::string reason;
    if (m_tree.Error()) {
        reason = m_tree.ErrorDesc();
        // TinyXML counts rows from 1, so 0 means it recorded no place.
        if (m_tree.ErrorRow() > 0) {
            reason +=
                " (line " + std::to_string(m_tree.ErrorRow()) + ", column " + std::to_string(m_tree.ErrorCol()) + ")";
        } else if (m_tree.ErrorId() != TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY) {
            // TinyXML gives no place when the text ends in the middle of a node.
            reason += " (the text ends early, at " + EndPosition(text) + ")";
        }
    } else if (m_tree.LastChild() == lastBefore) {
        // TinyXML reported no error but added no node either, which counts as a failure here.
        reason = "no XML content";
    } else {
        // Added to the earlier count, because the earlier nodes are still in the tree.
        SetTextBytes(m_textBytes + static_cast<int64_t>(kParsePadding) + ZevoXmlTreeBytes(text));
        return Succeed();
    }
    // A failed parse leaves the document as it was before.
    while (m_tree.LastChild() != lastBefore) m_tree.RemoveChild(m_tree.LastChild());
    m_tree.ClearError();
    return Fail(reason);
}

// Returns the full length without the terminator, even when the text was cut, so a call with a
// null buffer measures it. For 10 bytes of text, a length of 11 gets a terminating zero and a
// length of 10 gets none.
int CZXmlDocument::Print(char* buffer, int length) {
    std::string text = PrintToString();
    int size = static_cast<int>(text.size());
    if (buffer != nullptr && length > 0) {
        std::memcpy(buffer, text.data(), static_cast<size_t>(size < length ? size : length));
        if (size < length) buffer[size] = '\0';
    }
    return size;
}

std::string CZXmlDocument::PrintToString() const {
    TiXmlPrinter printer;
    printer.SetIndent("    ");
    printer.SetLineBreak("\n");
    m_tree.Accept(&printer);
    return printer.Str();
}

int CZXmlDocument::SetDeclaration(const char* version, const char* encoding, const char* standalone) {
    TiXmlDeclaration declaration(version != nullptr ? version : "", encoding != nullptr ? encoding : "",
                                 standalone != nullptr ? standalone : "");
    TiXmlDeclaration* existing = FirstDeclaration();
    if (existing != nullptr) {
        // TinyXML inserts a copy and deletes the old node, so strings obtained earlier from
        // GetVersion, GetEncoding or GetStandalone are no longer valid.
        m_tree.ReplaceChild(existing, declaration);
    } else if (m_tree.FirstChild() != nullptr) {
        // XML wants the declaration ahead of all other content, so it goes before the first node.
        m_tree.InsertBeforeChild(m_tree.FirstChild(), declaration);
    } else {
        m_tree.InsertEndChild(declaration);
    }
    return 0;
}

TiXmlDeclaration* CZXmlDocument::FirstDeclaration() {
    for (TiXmlNode* node = m_tree.FirstChild(); node != nullptr; node = node->NextSibling()) {
        if (node->ToDeclaration() != nullptr) return node->ToDeclaration();
    }
    return nullptr;
}

const char* CZXmlDocument::GetVersion() {
    TiXmlDeclaration* declaration = FirstDeclaration();
    return declaration != nullptr ? declaration->Version() : nullptr;
}

const char* CZXmlDocument::GetEncoding() {
    TiXmlDeclaration* declaration = FirstDeclaration();
    return declaration != nullptr ? declaration->Encoding() : nullptr;
}

const char* CZXmlDocument::GetStandalone() {
    TiXmlDeclaration* declaration = FirstDeclaration();
    return declaration != nullptr ? declaration->Standalone() : nullptr;
}

// Null means the last load, parse or save did not fail. The pointer holds only until the next of
// them changes the text.
const char* CZXmlDocument::GetErrorText() { return m_failed ? m_error.c_str() : nullptr; }

// Returns -1 so that callers can record the reason and leave in one statement.
int CZXmlDocument::Fail(std::string reason) {
    m_failed = true;
    m_error = std::move(reason);
    return -1;
}

int CZXmlDocument::Succeed() {
    m_failed = false;
    m_error.clear();
    return 0;
}

#include "xml/XmlDepth.h"

#include <cctype>
#include <cstring>

namespace {

// TinyXML's idea of a letter in UTF-8 text: every byte from 127 up is one.
bool IsNameStart(unsigned char c) { return c >= 127 || std::isalpha(c) || c == '_'; }
bool IsNameChar(unsigned char c) { return c >= 127 || std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == ':'; }
bool IsSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Just past the first `end` from `p`, or the terminating zero.
const char* SkipPast(const char* p, const char* end) {
    const char* found = std::strstr(p, end);
    return found ? found + std::strlen(end) : p + std::strlen(p);
}

// Reads an attribute value from just after its '=', as TinyXML does.
const char* SkipValue(const char* p) {
    while (IsSpace(static_cast<unsigned char>(*p))) ++p;
    if (*p == '"' || *p == '\'') {
        const char quote[2] = {*p, '\0'};
        return SkipPast(p + 1, quote);
    }
    while (*p != '\0' && !IsSpace(static_cast<unsigned char>(*p)) && *p != '/' && *p != '>') ++p;
    return p;
}

// Reads the rest of a tag from just after its name, as TinyXML reads
// attributes: a value is quoted only when a quote follows its '='. Returns the
// position after the tag; `empty` tells an empty-element tag ("/>").
const char* SkipTag(const char* p, bool& empty) {
    empty = false;
    while (*p != '\0') {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '>') return p + 1;
        if (c == '/' && p[1] == '>') {
            empty = true;
            return p + 2;
        }
        p = c == '=' ? SkipValue(p + 1) : p + 1;
    }
    return p;
}

bool StartsWithNoCase(const char* p, const char* word) {
    for (; *word != '\0'; ++p, ++word) {
        if (std::tolower(static_cast<unsigned char>(*p)) != *word) return false;
    }
    return true;
}

// Reads a declaration from just after "<?xml": TinyXML reads only its version,
// encoding and standalone values as attributes and steps over anything else
// up to white space or '>'.
const char* SkipDeclaration(const char* p) {
    while (*p != '\0') {
        if (*p == '>') return p + 1;
        while (IsSpace(static_cast<unsigned char>(*p))) ++p;
        if (StartsWithNoCase(p, "version") || StartsWithNoCase(p, "encoding") || StartsWithNoCase(p, "standalone")) {
            while (IsNameChar(static_cast<unsigned char>(*p))) ++p;
            while (IsSpace(static_cast<unsigned char>(*p))) ++p;
            if (*p != '=') return p;  // TinyXML stops here with an error
            p = SkipValue(p + 1);
        } else {
            while (*p != '\0' && *p != '>' && !IsSpace(static_cast<unsigned char>(*p))) ++p;
        }
    }
    return p;
}

}  // namespace

bool XmlNestsDeeperThan(const char* text, int limit) {
    if (text == nullptr) return false;
    int depth = 0;
    const char* p = text;
    while (*p != '\0') {
        if (*p != '<') {
            ++p;
            continue;
        }
        if (StartsWithNoCase(p, "<?xml")) {
            p = SkipDeclaration(p + 5);
        } else if (std::strncmp(p, "<!--", 4) == 0) {
            p = SkipPast(p + 4, "-->");
        } else if (std::strncmp(p, "<![CDATA[", 9) == 0) {
            p = SkipPast(p + 9, "]]>");
        } else if (p[1] == '/') {
            if (depth > 0) --depth;  // never below zero: surplus end tags earn no headroom
            p = SkipPast(p + 2, ">");
        } else if (IsNameStart(static_cast<unsigned char>(p[1]))) {
            p += 2;
            while (IsNameChar(static_cast<unsigned char>(*p))) ++p;
            bool empty;
            p = SkipTag(p, empty);
            if (!empty && ++depth > limit) return true;
        } else {
            p = SkipPast(p + 1, ">");  // "<!DOCTYPE ...>" and anything TinyXML keeps as unknown
        }
    }
    return false;
}

#pragma once
// What a written document may carry: texts from outside (a CMS name with a
// control character, a name cut inside a UTF-8 sequence) would otherwise make
// every request carrying them ill-formed, since TinyXML writes a control
// character as a reference XML 1.0 forbids and copies broken bytes as they are.
#include <string>

// `text` as XML 1.0 can carry it: characters outside XML 1.0's set (controls
// other than tab, line feed and carriage return; U+FFFE, U+FFFF) are left out,
// and invalid UTF-8 becomes U+FFFD, one per maximal ill-formed subsequence
// (platform/TextCodec.h). A text that is already valid
// (every id, every number) comes back byte for byte; null gives "".
std::string XmlCarriableText(const char* text);

#pragma once
// The prompt texts of stream sessions, loaded once per play window from the
// language object and copied by each session when it starts (UTF-8).
#include <string>

class IZLanguage;

struct SessionTexts {
    std::string connecting;         // public/p_linking
    std::string reconnectTemplate;  // public/p_reconning + msg/msg_reconnnum, one number
    std::string errorTemplate;      // Zerrcode/ZBaseCode, one number
    std::string openError8003;      // Zerrcode/Z8003
    std::string openError8004;      // Zerrcode/Z8004
    std::string decoderMissing;     // Zerrcode/Z2007
    std::string portMapping;        // realtime/port_mapping
};

// Reads the texts; a null language gives empty texts.
SessionTexts LoadSessionTexts(IZLanguage* language);

// The template with its first integer conversion ("%d", "%i", "%u" with
// optional flags and width) replaced by `number`; "%%" becomes "%". The
// template comes from a language file, so it is never used as a printf
// format: other conversions are copied as plain text.
std::string FormatNumberTemplate(const std::string& templ, int number);

// The prompt for a failed stream open: the texts of -8003 and -8004, the
// error template for any other code.
std::string OpenErrorText(const SessionTexts& texts, int code);

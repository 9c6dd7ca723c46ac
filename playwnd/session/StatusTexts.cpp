/*
 * Loads the play window's status texts once from the language object and turns error codes into
 * text with them. Number templates are filled by hand and not by printf, so a stray placeholder in
 * a translation never reads an argument that was not passed.
 */
#include "playwnd/session/StatusTexts.h"

#include <cctype>

#include "language/IZLanguage.h"

SessionTexts LoadSessionTexts(IZLanguage* language) {
    SessionTexts texts;
    // Without a language the texts stay as SessionTexts creates them.
    if (language == nullptr) return texts;
    texts.connecting = language->GetTextA("public", "p_linking");
    // Two entries are joined into one template, and only the first integer placeholder of the
    // joined text gets the number.
    texts.reconnectTemplate = language->GetTextA("public", "p_reconning") + language->GetTextA("msg", "msg_reconnnum");
    texts.errorTemplate = language->GetTextA("Zerrcode", "ZBaseCode");
    texts.openError8003 = language->GetTextA("Zerrcode", "Z8003");
    texts.openError8004 = language->GetTextA("Zerrcode", "Z8004");
    texts.decoderMissing = language->GetTextA("Zerrcode", "Z2007");
    texts.portMapping = language->GetTextA("realtime", "port_mapping");
    return texts;
}

std::string FormatNumberTemplate(const std::string& templ, int number) {
    std::string out;
    bool replaced = false;
    for (size_t i = 0; i < templ.size(); ++i) {
        if (templ[i] != '%') {
            out += templ[i];
            continue;
        }
        // "%%" becomes one "%" and is skipped as a pair, so its second half can't start a
        // placeholder.
        if (i + 1 < templ.size() && templ[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // Flags and width are passed over and not applied: "%03d" with 7 gives "7".
        size_t j = i + 1;
        while (j < templ.size() && (templ[j] == '-' || templ[j] == '+' || templ[j] == ' ' || templ[j] == '0' ||
                                    std::isdigit(static_cast<unsigned char>(templ[j]))))
            ++j;
        bool integer = j < templ.size() && (templ[j] == 'd' || templ[j] == 'i' || templ[j] == 'u');
        // Only the first placeholder is filled: "%d of %d" with 3 gives "3 of %d".
        if (integer && !replaced) {
            out += std::to_string(number);
            replaced = true;
            i = j;
        } else {
            // Copies the "%" alone; the characters after it follow in the next rounds, so "%s"
            // stays "%s".
            out += templ[i];
        }
    }
    return out;
}

// Two codes have texts of their own; any other goes into the general template with its sign, so
// "[%d]" with -5 gives "[-5]".
std::string OpenErrorText(const SessionTexts& texts, int code) {
    if (code == -8003) return texts.openError8003;
    if (code == -8004) return texts.openError8004;
    return FormatNumberTemplate(texts.errorTemplate, code);
}

#include "playwnd/session/StatusTexts.h"


#include "language/IZLanguage.h"
#include "language/TextTemplate.h"

SessionTexts LoadSessionTexts(IZLanguage* language) {
    SessionTexts texts;
    if (language == nullptr) return texts;
    texts.connecting = language->GetTextA("public", "p_linking");
    texts.reconnectTemplate = language->GetTextA("public", "p_reconning") + language->GetTextA("msg", "msg_reconnnum");
    texts.errorTemplate = language->GetTextA("Zerrcode", "ZBaseCode");
    texts.openError8003 = language->GetTextA("Zerrcode", "Z8003");
    texts.openError8004 = language->GetTextA("Zerrcode", "Z8004");
    texts.decoderMissing = language->GetTextA("Zerrcode", "Z2007");
    texts.portMapping = language->GetTextA("realtime", "port_mapping");
    return texts;
}

std::string FormatNumberTemplate(const std::string& templ, int number) { return FillTemplate(templ, {}, {number}); }

std::string OpenErrorText(const SessionTexts& texts, int code) {
    if (code == -8003) return texts.openError8003;
    if (code == -8004) return texts.openError8004;
    return FormatNumberTemplate(texts.errorTemplate, code);
}

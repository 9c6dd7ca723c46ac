/*
 * Looks up the four texts in section "history" of the language object; without a language object
 * the defaults written in the struct are returned unchanged.
 */
#include "plugins/hisvideo/engine/RecordPlayTexts.h"

#include "language/IZLanguage.h"

RecordPlayTexts RecordPlayTexts::FromLanguage(IZLanguage* language) {
    RecordPlayTexts texts;
    if (language == nullptr) return texts;
    texts.speedFormat = language->GetTextA("history", "ticker");
    texts.normalSpeed = language->GetTextA("history", "ticker_noraml");
    texts.renamePrefix = language->GetTextA("history", "prefix_dl");
    texts.recordTaken = language->GetTextA("history", "rec_taken");
    return texts;
}

#pragma once
#include <string>

class IZLanguage;

// The texts the registry gives sessions and cells (section "history").
struct RecordPlayTexts {
    std::string speedFormat = "Speed：%s";     // "ticker"
    std::string normalSpeed = "Normal Speed";  // "ticker_noraml"
    std::string renamePrefix = "P";            // "prefix_dl"
    std::string recordTaken;                   // "rec_taken"

    static RecordPlayTexts FromLanguage(IZLanguage* language);
};

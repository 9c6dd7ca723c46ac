// A language file as the client loads it before its login window, then the
// lookups every window makes.
#include <cstdint>

#include "FuzzInputFile.h"
#include "language/IZLanguage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static IZLanguage* language = ZevoCreateLanguage();
    language->Load(WriteFuzzInputFile("culanguage_en.xml", data, size).c_str(), TRUE);
    language->GetTextA("public", "p_OK");
    language->GetText(L"culogin", L"notify_tip");
    language->GetTextA("missing", "key");
    return 0;
}

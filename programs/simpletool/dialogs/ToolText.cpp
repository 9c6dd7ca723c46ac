#include "simpletool/dialogs/ToolText.h"

#include <memory>

#include "language/IZLanguage.h"

QString ToolText(const char* key) {
    const std::unique_ptr<IZLanguage, void (*)(IZLanguage*)> language(ZevoCreateLanguage(),
                                                                      [](IZLanguage* l) { l->Release(); });
    return language ? QString::fromStdString(language->GetTextA("simpletool", key)) : QString();
}

QString ToolLabel(const char* key) { return ToolText(key) + ToolText("colon"); }

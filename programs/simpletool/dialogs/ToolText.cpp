/*
 * Looks texts up by key through a language object created for each call; when none can be created
 * the text is empty.
 */
#include "simpletool/dialogs/ToolText.h"

#include "common/ReleasePtr.h"
#include "language/IZLanguage.h"

QString ToolText(const char* key) {
    const ReleasePtr<IZLanguage> language(ZevoCreateLanguage());
    return language ? QString::fromStdString(language->GetTextA("simpletool", key)) : QString();
}

QString ToolLabel(const char* key) { return ToolText(key) + ToolText("colon"); }

/*
 * Makes fonts from Windows face names, with Chinese substitutes registered in Qt before MakeFont
 * builds its first one.
 */
#include "platform/ui/UiLook.h"

#include <mutex>

void InstallFontSubstitutes() {
    static std::once_flag once;
    std::call_once(once, [] {
        const QStringList chinese = {"WenQuanYi Zen Hei", "WenQuanYi Micro Hei", "Noto Sans CJK SC"};
        for (const char* face : {"宋体", "SimSun", "新宋体", "NSimSun", "MS Shell Dlg", "MS Shell Dlg 2"}) {
            QFont::insertSubstitutions(QString::fromUtf8(face), chinese);
        }
    });
}

QFont MakeFont(const char* face, int pixelHeight, bool bold) {
    InstallFontSubstitutes();
    QFont font(QString::fromUtf8(face));
    // Qt needs a pixel size above zero, so a height of 0 or less becomes 12.
    font.setPixelSize(pixelHeight > 0 ? pixelHeight : 12);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}

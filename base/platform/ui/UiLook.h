#pragma once
// Colours and fonts as the system names them.
#include "common/WinTypes.h"
#include "common/ZevoExport.h"

#include <QColor>
#include <QFont>

inline QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF ToColorRef(const QColor& c) {
    return RGB(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue()));
}

// Maps the Windows face names the system asks for ("宋体", "SimSun",
// "MS Shell Dlg") to installed fonts that carry Chinese glyphs. Once per process.
ZEVO_EXPORT void InstallFontSubstitutes();

// A font by face name and cell height in pixels, as Windows fonts are asked
// for by height (a 9-point font is 12 pixels high on a 96-dpi screen).
ZEVO_EXPORT QFont MakeFont(const char* face, int pixelHeight, bool bold = false);

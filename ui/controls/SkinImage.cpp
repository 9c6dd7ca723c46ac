/*
 * Finds skin pictures by name, loads them and prepares their transparency. The loaders by name
 * build on SkinPicturePath and LoadImageFile, so they share one rule for failure: the picture ends
 * up null. Transparency comes either from the file's alpha channel, premultiplied for blending, or
 * from a ground colour that is cut out.
 */
#include "controls/SkinImage.h"

#include "common/ModulePath.h"

#include <QString>

int LoadImageFile(const std::wstring& path, QImage& picture) {
    picture = QImage();
    // Loaded into a separate image, so the caller's picture stays null when loading fails.
    QImage loaded;
    if (!loaded.load(QString::fromStdWString(path))) {
        return 0;
    }
    picture = loaded;
    return 1;
}

std::string SkinPicturePath(const std::string& name) {
    std::string relative = name;
    // Skin names may be written with backslashes, which separate folders only on Windows; forward
    // slashes work everywhere.
    for (char& c : relative) {
        if (c == '\\') {
            c = '/';
        }
    }
    return GetModuleDirectory() + "tav/picture/" + relative;
}

int LoadSkinImage(const std::string& name, QImage& picture) {
    return LoadImageFile(QString::fromUtf8(SkinPicturePath(name).c_str()).toStdWString(), picture);
}

int LoadSkinImagePremultiplied(const std::string& name, QImage& picture) {
    if (!LoadSkinImage(name, picture)) {
        return 0;
    }
    PremultiplyAlpha(picture);
    return 1;
}

QImage LoadSkinImageOnGround(const std::string& name, COLORREF ground) {
    QImage picture;
    if (!LoadSkinImage(name, picture)) return picture;
    // This format has an alpha byte to clear and 32 bits per pixel, which reading the lines as
    // QRgb below relies on.
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb mask = qRgb(GetRValue(ground), GetGValue(ground), GetBValue(ground)) & 0xFFFFFF;
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            // The comparison leaves alpha out, and 0 clears the colour along with the alpha.
            if ((line[x] & 0xFFFFFF) == mask) line[x] = 0;
        }
    }
    return picture;
}

void PremultiplyAlpha(QImage& picture) {
    if (picture.isNull() || !picture.hasAlphaChannel()) {
        return;
    }
    // The loop needs plain 32-bit ARGB. A picture that is already premultiplied is converted back
    // here, so its colours are not multiplied twice.
    if (picture.format() != QImage::Format_ARGB32) {
        picture = picture.convertToFormat(QImage::Format_ARGB32);
    }
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = line[x];
            const unsigned a = static_cast<unsigned>(qAlpha(p));
            // Example: red 200 at alpha 128 becomes 200 * 128 / 255 = 100.
            line[x] = qRgba(static_cast<int>(qRed(p) * a / 255), static_cast<int>(qGreen(p) * a / 255),
                            static_cast<int>(qBlue(p) * a / 255), static_cast<int>(a));
        }
    }
    // Same bytes, now read as premultiplied so that drawing blends them right.
    picture.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
}

/*
 * Checks how skin pictures are loaded and premultiplied, with small images made in memory and with
 * picture files of the skin. The loaders return 1 or 0 and fill the caller's image, which is null
 * after a failure. PremultiplyAlpha works in place and leaves a picture without alpha untouched,
 * while the variant for a ground colour returns a new image with that colour cleared. The tests
 * share no state and can run in any order.
 */
#include "controls/SkinImage.h"
#include "controls/tests/ControlTestSupport.h"

#include <QTemporaryDir>

namespace {

TEST(SkinImage, PremultiplicationDropsTheRemainder) {
    struct Case {
        QRgb in;
        QRgb out;
    };
    // Each channel becomes channel * alpha / 255 with the fraction cut off. In the fourth case 254
    // * 254 / 255 = 253.004 gives 253, and 1 * 254 / 255 = 0.996 gives 0 where rounding would give
    // 1.
    const Case cases[] = {
        {qRgba(200, 200, 200, 128), qRgba(100, 100, 100, 128)},  // 100.39 cut to 100
        {qRgba(255, 90, 7, 0), qRgba(0, 0, 0, 0)},               // transparent becomes black
        {qRgba(12, 34, 56, 255), qRgba(12, 34, 56, 255)},        // opaque keeps its colour
        {qRgba(254, 255, 1, 254), qRgba(253, 254, 0, 254)},
        {qRgba(255, 128, 3, 1), qRgba(1, 0, 0, 1)},
    };
    QImage picture(static_cast<int>(std::size(cases)), 1, QImage::Format_ARGB32);
    for (int i = 0; i < picture.width(); ++i) {
        picture.setPixel(i, 0, cases[i].in);
    }
    PremultiplyAlpha(picture);
    ASSERT_EQ(picture.format(), QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < picture.width(); ++i) {
        // The stored value is read straight from the scan line, so no colour conversion comes
        // between the result and the expected number.
        const QRgb raw = reinterpret_cast<const QRgb*>(picture.constScanLine(0))[i];
        EXPECT_EQ(raw, cases[i].out) << "pixel " << i;
    }
}

TEST(SkinImage, PicturesWithoutAlphaStayAsTheyAre) {
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(qRgb(10, 20, 30));
    // The copy shares its pixels until one of the two is written to, so it keeps the old state.
    // Comparing images covers the format too.
    const QImage before = picture;
    PremultiplyAlpha(picture);
    EXPECT_EQ(picture, before);

    QImage jpeg;
    ASSERT_EQ(LoadSkinImage("realtime\\cu_property_btn.jpg", jpeg), 1);
    QImage premultiplied;
    EXPECT_EQ(LoadSkinImagePremultiplied("realtime\\cu_property_btn.jpg", premultiplied), 1);
    EXPECT_EQ(premultiplied, jpeg);
}

TEST(SkinImage, MissingFileLeavesThePictureEmpty) {
    // Starts with a real picture, so that a null result proves the loader cleared it and did not
    // merely leave it alone.
    QImage picture(4, 4, QImage::Format_RGB32);
    EXPECT_EQ(LoadSkinImage("realtime\\no_such_picture.jpg", picture), 0);
    EXPECT_TRUE(picture.isNull());
    EXPECT_EQ(picture.width(), 0);
    EXPECT_EQ(LoadSkinImagePremultiplied("history\\missing.png", picture), 0);

    QTemporaryDir folder;
    const QString path = folder.filePath("broken.png");
    QFile broken(path);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    // Closed before loading, so that the bytes have left the write buffer. The file exists but
    // cannot be decoded, which counts as missing.
    broken.close();
    EXPECT_EQ(LoadImageFile(path.toStdWString(), picture), 0);
    EXPECT_TRUE(picture.isNull());
}

TEST(SkinImage, AlphaPictureIsPremultipliedOnLoad) {
    QImage picture;
    ASSERT_EQ(LoadSkinImagePremultiplied("history\\cu_message_box.png", picture), 1);
    EXPECT_EQ(picture.format(), QImage::Format_ARGB32_Premultiplied);
    // The rounded corner is transparent and therefore black.
    EXPECT_EQ(reinterpret_cast<const QRgb*>(picture.constScanLine(0))[0], 0u);
}

TEST(SkinImage, EveryNamedPictureIsDrawnAtItsSize) {
    struct Named {
        const char* name;
        int width;
        int height;
    };
    // The normal and selected pictures of a pair have equal sizes, 22 x 20 for close and 72 x 23
    // for buttons, so one covers the other exactly when they are swapped.
    const Named pictures[] = {
        {"realtime\\cu_property_title.jpg", 16, 26},       {"realtime\\cu_property_border_left.jpg", 4, 16},
        {"realtime\\cu_property_border_right.jpg", 4, 16}, {"realtime\\cu_property_border_bottom.jpg", 16, 4},
        {"realtime\\cu_page_title.jpg", 16, 22},           {"realtime\\cu_title_close.jpg", 22, 20},
        {"realtime\\cu_sel_title_close.jpg", 22, 20},      {"realtime\\cu_property_btn.jpg", 72, 23},
        {"realtime\\cu_property_sel_btn.jpg", 72, 23},     {"history\\cu_message_box.png", 380, 180},
    };
    for (const Named& named : pictures) {
        QImage picture;
        EXPECT_EQ(LoadSkinImage(named.name, picture), 1) << named.name;
        EXPECT_EQ(picture.size(), QSize(named.width, named.height)) << named.name;
    }
}

}  // namespace

TEST(SkinImage, PicturesOnAGroundLoseTheGroundColourOnly) {
    QImage plain;
    ASSERT_EQ(LoadSkinImage("realtime\\cu_tree_dev.jpg", plain), 1);
    // Brought to a format with alpha, so that kept pixels compare equal with their alpha of 255
    // included.
    plain = plain.convertToFormat(QImage::Format_ARGB32);
    const QRgb corner = plain.pixel(0, 0);
    const QImage onGround =
        LoadSkinImageOnGround("realtime\\cu_tree_dev.jpg", RGB(qRed(corner), qGreen(corner), qBlue(corner)));
    ASSERT_EQ(onGround.size(), plain.size());
    int cleared = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            // Alpha is masked out and only an exact colour match counts as ground; a pixel one
            // shade away has to survive.
            const bool ground = (plain.pixel(x, y) & 0xFFFFFF) == (corner & 0xFFFFFF);
            EXPECT_EQ(onGround.pixel(x, y), ground ? 0u : plain.pixel(x, y)) << x << "," << y;
            cleared += ground ? 1 : 0;
        }
    }
    // Makes sure the picture had ground pixels at all.
    EXPECT_GT(cleared, 0);
    EXPECT_TRUE(LoadSkinImageOnGround("realtime\\no_such_picture.jpg", RGB(0, 0, 0)).isNull());
}

// The overlay font by picture width and the character sets of the device's
// texts (GBK) and the caller's overlay text (UTF-8).
#include <gtest/gtest.h>

#include "TestMedia.h"
#include "playctrl/tav/OverlayDraw.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QString>

// Pins down how overlay text looks and how its bytes are decoded. The first test checks the font
// height and weight chosen for a picture's right edge, the second turns GBK bytes into a QString.
// The last one draws UTF-8 text through DrawOverlay and directly through QPainter, then compares
// the two pictures pixel by pixel.
TEST(OverlayDraw, FontFollowsTheRightEdge) {
    struct Case {
        int32_t right;
        // The rows sit on both sides of each step: 1080 still gets height 60 and 1079 gets 36;
        // likewise 720 against 704, and 500 against 499.
        int height;
        int weight;
    } cases[] = {{1920, 60, 900}, {1280, 60, 900}, {1080, 60, 900}, {1079, 36, 700}, {720, 36, 700},
                 {704, 24, 500},  {500, 24, 500},  {499, 12, 400},  {352, 12, 400}};
    for (const Case& c : cases) {
        OverlayFont font = OverlayFontForWidth(c.right);
        EXPECT_EQ(font.height, c.height) << c.right;
        EXPECT_EQ(font.weight, c.weight) << c.right;
    }
}

TEST(OverlayDraw, DeviceTextsAreGbk) {
    const char gbk[] = "\xB2\xE2\xCA\xD4 1";  // "测试 1"
    // The array's closing NUL is not part of the text, hence the length less one.
    EXPECT_EQ(NarrowText(gbk, sizeof(gbk) - 1), QString::fromUtf8("测试 1"));
    EXPECT_EQ(NarrowText("Gate", 4), QStringLiteral("Gate"));
}

// The caller's UTF-8 text against the same words drawn with the same font,
// read back from the pixels.
TEST(OverlayDraw, CallerTextIsUtf8) {
    // Without a font that has these characters, both pictures could show the same placeholder
    // boxes and still match.
    ASSERT_TRUE(QFontDatabase::families().contains(QStringLiteral("WenQuanYi Micro Hei")))
        << "no font for Chinese text: install fonts-wqy-microhei";
    const QString words = QString::fromUtf8("中文字幕");
    const RECT rect{0, 0, 704, 576};
    QImage drawn(704, 576, QImage::Format_RGB32);
    drawn.fill(QColor(40, 40, 40));
    QImage reference = drawn;
    {
        QPainter painter(&drawn);
        // The empty slots keep device items out of the picture, so just the caller's text is
        // drawn.
        DrawOverlay(painter, rect, OsdSlots{}, words.toStdString());
    }
    {
        QPainter painter(&reference);
        QFont font(QStringLiteral("宋体"));
        font.setStyleHint(QFont::SansSerif);
        // Size 24 and weight 500 are what the table above gives for a right edge of 704; a change
        // there must be made here too.
        font.setPixelSize(24);
        font.setWeight(QFont::Weight(500));
        painter.setFont(font);
        painter.setPen(QColor(255, 100, 50));
        painter.drawText(QRect(0, 0, 704, 576), Qt::AlignCenter | Qt::TextSingleLine, words);
    }
    drawn.save(QString(ZEVO_ARTIFACT_DIR) + "/overlay-utf8-drawn.png");
    reference.save(QString(ZEVO_ARTIFACT_DIR) + "/overlay-utf8-reference.png");
    int textPixels = 0;
    double difference = 0;
    for (int y = 0; y < 576; ++y) {
        for (int x = 0; x < 704; ++x) {
            const QRgb ours = drawn.pixel(x, y), theirs = reference.pixel(x, y);
            // Counting the reference's text pixels keeps two blank pictures from passing as equal.
            if (theirs != qRgb(40, 40, 40)) ++textPixels;
            difference += std::abs(qRed(ours) - qRed(theirs)) + std::abs(qGreen(ours) - qGreen(theirs)) +
                          std::abs(qBlue(ours) - qBlue(theirs));
        }
    }
    EXPECT_GT(textPixels, 200) << "the reference shows no text";
    EXPECT_EQ(difference, 0) << "see test-artifacts/overlay-utf8-*.png";
}

#pragma once
// Sizes the items of a ZMenuEx the way the menu measures them and leaves the
// menu no frame or margins, since the menu paints every pixel itself.
#include <QProxyStyle>

class ZMenuEx;

class ZMenuStyle : public QProxyStyle {
public:
    // A style owned by the menu it serves.
    static ZMenuStyle* CreateFor(ZMenuEx* menu);

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
};

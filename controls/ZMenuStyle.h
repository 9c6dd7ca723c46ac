#pragma once
// Sizes the items of a ZMenuEx the way the menu measures them and leaves the
// menu no frame or margins, since the menu paints every pixel itself.
#include <QProxyStyle>

class ZMenuStyle : public QProxyStyle {
public:
    // One instance per process, owned by the application object.
    static ZMenuStyle* Instance();

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
};

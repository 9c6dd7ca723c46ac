#include "controls/ZMenuStyle.h"

#include "controls/ZMenuEx.h"

#include <QStyleOptionMenuItem>

namespace {
constexpr int kCheckMarkWidth = 16;
}  // namespace

ZMenuStyle* ZMenuStyle::CreateFor(ZMenuEx* menu) {
    // A child of the menu: the style's code may live in a plug-in, so it must
    // go with the menu, never outlive it with the application.
    auto* style = new ZMenuStyle;
    style->setParent(menu);
    return style;
}

QSize ZMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                   const QWidget* widget) const {
    const auto* menu = dynamic_cast<const ZMenuEx*>(widget);
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (type == CT_MenuItem && menu && item) {
        ZMENUITEM record;
        if (item->menuItemType != QStyleOptionMenuItem::Separator) {
            record.text = item->text.toStdWString();
            record.id = 1;
        }
        // Like the system, a drawn item gets room for a check mark beside its
        // measured width (the text starts 30 pixels in).
        return menu->MeasureItem(record) + QSize(kCheckMarkWidth, 0);
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

int ZMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    if (dynamic_cast<const ZMenuEx*>(widget)) {
        switch (metric) {
        case PM_MenuPanelWidth:
        case PM_MenuHMargin:
        case PM_MenuVMargin:
        case PM_MenuDesktopFrameWidth:
            return 0;
        default:
            break;
        }
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void ZMenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
    if ((element == PE_PanelMenu || element == PE_FrameMenu) && dynamic_cast<const ZMenuEx*>(widget)) return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

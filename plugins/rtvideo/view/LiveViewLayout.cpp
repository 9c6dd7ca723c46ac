#include "plugins/rtvideo/view/LiveViewLayout.h"

LiveViewLayout ComputeLiveViewLayout(const LiveViewMetrics& m) {
    LiveViewLayout layout;
    const int cx = m.client.width(), cy = m.client.height();
    const int h = m.bottomBarHeight, s = m.splitter.width(), t = m.splitter.height();
    const int p = m.panelShown ? kOrganPanelWidth : 0;

    layout.playWnd = QRect(0, 3, cx - s - p, cy - h - 3);
    layout.panel = QRect(cx - kOrganPanelWidth, 3, kOrganPanelWidth, cy - h - 3);
    layout.splitter = QRect(cx - s - p, cy / 3 + 30, s, t);
    layout.splitterStrip = QRect(cx - s - p, 3, s, cy - h);

    // Left group: the seven layouts and full screen, 6 pixels apart.
    const int leftY = cy - h + h / 3;
    int x = 15;
    auto placeLeft = [&](int index) {
        layout.buttons[index] = QRect(QPoint(x, leftY), m.buttons[index]);
        x += m.buttons[index].width() + 6;
    };
    for (int i = 0; i < kLayoutButtonCount; ++i) placeLeft(i);
    placeLeft(kFullScreenButton);

    // Right group, from the right: talk manage 50 pixels from the border, then
    // tours, picture, PTZ and local settings, 20 pixels apart.
    const int localHeight = m.buttons[kLocalSettingsButton].height();
    const int rightY = cy - h + (h - localHeight) / 2 + 3;
    int right = cx - 50;
    for (int index : {kTalkManageButton, kToursButton, kPictureButton, kPtzButton, kLocalSettingsButton}) {
        const QSize size = m.buttons[index];
        layout.buttons[index] = QRect(QPoint(right - size.width(), rightY), size);
        right -= size.width() + 20;
    }
    return layout;
}

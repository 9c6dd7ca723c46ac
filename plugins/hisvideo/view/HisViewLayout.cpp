/*
 * Computes the rectangles from the client size, the picture sizes and the panel states, without
 * touching a window. The left width comes first; the list, the splitter and the right-hand bar
 * buttons are measured from it. Nothing is clamped, so a very small client gives negative sizes.
 */
#include "plugins/hisvideo/view/HisViewLayout.h"

HisViewLayout ComputeHisViewLayout(const HisViewMetrics& m) {
    HisViewLayout out;
    const int w = m.client.width(), h = m.client.height(), b = m.barHeight;
    const int s = m.splitter.width(), t = m.splitter.height();
    // With a client 1000 wide and a splitter of 10, l is 740 with the search panel and 990 without
    // it.
    const int l = w - s - (m.searchShown ? kSearchPanelWidth : 0);
    out.left = l;
    out.playWnd = QRect(0, 3, l, h - b - 3);
    out.search = QRect(w - kSearchPanelWidth, 3, kSearchPanelWidth, h - b - 3);
    switch (m.list) {
    case ListPanelState::kMaximised:
        out.list = QRect(0, 3, l, h - b - 3);
        break;
    case ListPanelState::kBottom:
        out.list = QRect(0, h - b - kListBottomHeight, l, kListBottomHeight);
        break;
    case ListPanelState::kHidden:
        out.list = QRect(0, h - b, l, 0);
        break;
    }
    out.splitter = QRect(l, h / 3 + 30, s, t);
    // A QRect made from two corner points includes both, hence the - 1: the strip is s wide and h
    // - b high.
    out.splitterStrip = QRect(QPoint(l, 3), QPoint(l + s - 1, h - b + 3 - 1));

    int x = 15;
    const int top = h - b + b / 3;
    for (int i = 0; i < kHisLayoutButtonCount; ++i) {
        out.layoutButtons[i] = QRect(QPoint(x, top), m.layoutButtons[i]);
        x = out.layoutButtons[i].x() + out.layoutButtons[i].width() + 6;
    }
    const int e = m.extend.width();
    const auto barY = [&](int height) { return h - b + (b - height) / 2 + 3; };
    const int playX = l - 2 * e - 30 - m.localPlay.width();
    out.localPlay = QRect(QPoint(playX, barY(m.localPlay.height())), m.localPlay);
    out.localSettings =
        QRect(QPoint(playX - 20 - m.localPlay.width(), barY(m.localSettings.height())), m.localSettings);
    out.bar = QRect(0, h - b, w, b);
    out.toggle = QRect(QPoint(l - e - 5, barY(m.extend.height())), m.extend);
    out.change = QRect(QPoint(l - 2 * e - 10, barY(m.change.height())), m.change);
    return out;
}

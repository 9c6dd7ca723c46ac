#pragma once
// The pictures of a screen's frame and lock, loaded once per wall panel.
#include <QImage>

struct ScreenFrame {
    QImage leftUp, rightUp, leftBottom, rightBottom, top, bottom, left, right, lock;
    ScreenFrame();
};

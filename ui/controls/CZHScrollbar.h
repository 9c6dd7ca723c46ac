#pragma once
// The horizontal picture scroll bar of a report list (control id 65556).
#include "controls/CZSkinScrollBar.h"

class CZHScrollbar : public CZSkinScrollBar {
public:
    explicit CZHScrollbar(QWidget* parent = nullptr) : CZSkinScrollBar(Qt::Horizontal, parent) {}
};

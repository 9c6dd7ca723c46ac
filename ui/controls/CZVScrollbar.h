#pragma once
// The vertical picture scroll bar of a report list (control id 65557).
#include "controls/CZSkinScrollBar.h"

class CZVScrollbar : public CZSkinScrollBar {
public:
    explicit CZVScrollbar(QWidget* parent = nullptr) : CZSkinScrollBar(Qt::Vertical, parent) {}
};

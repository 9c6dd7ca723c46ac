#pragma once
// Places a control the way a dialog template does: rectangle, control id, shown.
#include <QRect>
#include <QWidget>

void CreateControl(QWidget* control, QWidget* parent, const QRect& rect, int id);

#pragma once
// The symbols drawn over the faces of the picture buttons that carry no text
// (layouts, tools, the lock), so an operator tells them apart.
#include <QImage>

// Draws the symbol the picture of that name carries, if it carries one.
void DrawSymbol(QImage& image, const char* name);

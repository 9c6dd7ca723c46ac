/*
 * Paints a white line symbol over a button image, chosen by the image's file name. The name is
 * first reduced so that the normal, "sel_" and "press_" states of a button share one table entry,
 * then looked up; the entry gives the shape and, for layout grids, the number of cells. Shapes are
 * sized from the image's own width and height, so they need no fixed resolution. The painter's pen
 * and brush are set once before drawing, and the shape code relies on them: outlines stay hollow
 * unless a case sets a brush or fills explicitly.
 */
#include "SkinSymbols.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <string>

namespace {

enum class Symbol {
    Grid,
    GridSix,
    Gear,
    Pan,
    Picture,
    FullScreen,
    Tour,
    Microphone,
    LockOpen,
    LockClosed,
    Refresh,
    Stop,
    Pause,
    Keyboard
};

struct Entry {
    const char* name;  // the picture's name without its folder and the "sel_" or "press_" of its other states
    Symbol symbol;
    // Must be at least 1 for the grid symbols, since DrawGrid divides by it; the other symbols
    // ignore it and hold 0.
    int cells;  // cells a side of a layout grid
};

// clang-format off
const Entry kSymbols[] = {
    {"cu_R1.jpg", Symbol::Grid, 1},       {"cu_R4.jpg", Symbol::Grid, 2},
    {"cu_R6.jpg", Symbol::GridSix, 3},    {"cu_R9.jpg", Symbol::Grid, 3},
    {"cu_R16.jpg", Symbol::Grid, 4},      {"cu_R25.jpg", Symbol::Grid, 5},
    {"cu_R36.jpg", Symbol::Grid, 6},
    {"cu_local_cfg.jpg", Symbol::Gear, 0},
    {"cu_keyboard_normal.jpg", Symbol::Keyboard, 0},
    {"cu_keyboard_sel.jpg", Symbol::Keyboard, 0},
    {"cu_keyboard_hit.jpg", Symbol::Keyboard, 0},
    {"cu_PTZ.jpg", Symbol::Pan, 0},
    {"cu_param.jpg", Symbol::Picture, 0},
    {"cu_full_screen.jpg", Symbol::FullScreen, 0},
    {"cu_tour_cfg.jpg", Symbol::Tour, 0},
    {"cu_talk_manage.jpg", Symbol::Microphone, 0},
    {"cu_lock_open.jpg", Symbol::LockOpen, 0},
    {"cu_lock_close.jpg", Symbol::LockClosed, 0},
    {"cu_update_dev.jpg", Symbol::Refresh, 0},
    {"cu_his_stop.jpg", Symbol::Stop, 0},
    {"cu_his_pause.jpg", Symbol::Pause, 0},
};
// clang-format on

// The picture's own name: after the folder, without the state's word, which
// follows "cu_" ("cu_sel_PTZ") or the family's prefix ("cu_his_sel_pause").
std::string BaseName(const char* name) {
    std::string base = name;
    const size_t slash = base.find_last_of("/\\");
    if (slash != std::string::npos) base = base.substr(slash + 1);
    // Only a state word right after a prefix is removed: "skin/cu_his_sel_pause.jpg" becomes
    // "cu_his_pause.jpg". In "cu_keyboard_sel.jpg" the word comes later and stays, which is why
    // the table lists each keyboard state.
    for (const char* prefix : {"cu_", "cu_his_"}) {
        for (const char* state : {"sel_", "press_"}) {
            const std::string stated = std::string(prefix) + state;
            // rfind with position 0 can match only at the start, so this is a prefix test.
            if (base.rfind(stated, 0) == 0) base = prefix + base.substr(stated.size());
        }
    }
    return base;
}

// Draws the outline, then the inner lines; with one cell the loop does not run and only the
// outline appears. The six layout needs three cells a side, because its big cell ends at the
// second line.
void DrawGrid(QPainter& painter, const QRectF& box, int cells, bool six) {
    painter.drawRect(box);
    const double step = box.width() / cells, rowStep = box.height() / cells;
    for (int i = 1; i < cells; ++i) {
        // Six windows: one big cell over two by two, five small ones around it.
        const double x = box.left() + i * step, y = box.top() + i * rowStep;
        const bool inBig = six && i == 1;
        // In the six layout the first line each way starts two cells in, leaving the top left two
        // by two block undivided.
        painter.drawLine(QPointF(x, inBig ? box.top() + 2 * rowStep : box.top()), QPointF(x, box.bottom()));
        painter.drawLine(QPointF(inBig ? box.left() + 2 * step : box.left(), y), QPointF(box.right(), y));
    }
}

void DrawSymbolOn(QPainter& painter, const QRectF& all, Symbol symbol, int cells) {
    const QPointF c = all.center();
    // Half the side of the square that most shapes fit in: a 40 by 30 image gives 30 / 2 - 5 = 10.
    // The shorter side must exceed 10 pixels for this to be positive.
    const double r = std::min(all.width(), all.height()) / 2 - 5;  // room for the face's rim
    const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    switch (symbol) {
    case Symbol::Grid:
    case Symbol::GridSix:
        if (cells == 1) {
            // One window: a single, smaller screen.
            DrawGrid(painter, QRectF(c.x() - 0.7 * r, c.y() - 0.6 * r, 1.4 * r, 1.2 * r), 1, false);
        } else if (cells >= 5) {
            // 25 and 36 windows: the whole face and a thin pen, so the cells stay apart.
            QPen thin = painter.pen();
            thin.setWidthF(1.0);
            painter.save();
            painter.setPen(thin);
            // On a 40 by 30 image, 36 windows get columns of 34 / 6, about 5.7 pixels, where the
            // square of side 2r would give only 3.3.
            DrawGrid(painter, all.adjusted(3, 2, -3, -2), cells, false);
            painter.restore();
        } else {
            DrawGrid(painter, QRectF(c.x() - r - 3, c.y() - r, 2 * r + 6, 2 * r), cells, symbol == Symbol::GridSix);
        }
        break;
    case Symbol::Keyboard: {
        // A keyboard: its body and three rows of keys.
        const QRectF body(c.x() - r, c.y() - 0.6 * r, 2 * r, 1.2 * r);
        painter.drawRect(body);
        // The last key ends at 0.2 + 3 * 0.45 + 0.25 = 1.8 of the body's width of 2, matching the
        // 0.2 margin on the left.
        for (int row = 0; row < 3; ++row)
            for (int key = 0; key < 4; ++key)
                painter.drawRect(QRectF(body.left() + (0.2 + 0.45 * key) * r, body.top() + (0.15 + 0.33 * row) * r,
                                        0.25 * r, 0.18 * r));
        break;
    }
    case Symbol::Gear:
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            // Teeth stand 45 degrees apart and start at 0.55 r, just inside the 0.6 r ring, so
            // they join it.
            painter.drawLine(QPointF(c.x() + 0.55 * r * std::cos(a), c.y() + 0.55 * r * std::sin(a)),
                             QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a)));
        }
        painter.drawEllipse(c, 0.6 * r, 0.6 * r);
        painter.drawEllipse(c, 0.2 * r, 0.2 * r);
        break;
    case Symbol::Pan:
        for (int i = 0; i < 4; ++i) {
            // Each turn starts from the unrotated state, and the restore also drops the arrow's
            // brush, so the centre circle below stays hollow.
            painter.save();
            painter.translate(c);
            painter.rotate(90 * i);
            QPolygonF arrow;
            arrow << QPointF(0, -r) << QPointF(-0.4 * r, -0.5 * r) << QPointF(0.4 * r, -0.5 * r);
            painter.setBrush(painter.pen().color());
            painter.drawPolygon(arrow);
            painter.restore();
        }
        painter.drawEllipse(c, 0.2 * r, 0.2 * r);
        break;
    case Symbol::Picture: {
        painter.drawEllipse(c, r, r);
        QPainterPath half;
        half.moveTo(c.x(), c.y() - r);
        // Runs counterclockwise from the top through the left to the bottom; closing the path adds
        // the vertical edge, so the left half is filled.
        half.arcTo(box, 90, 180);
        half.closeSubpath();
        painter.fillPath(half, painter.pen().color());
        break;
    }
    case Symbol::FullScreen: {
        const double k = 0.45 * r;
        for (const QPointF& corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()}) {
            // Points both strokes inward from whichever corner this is.
            const double dx = corner.x() < c.x() ? k : -k, dy = corner.y() < c.y() ? k : -k;
            painter.drawLine(corner, corner + QPointF(dx, 0));
            painter.drawLine(corner, corner + QPointF(0, dy));
        }
        painter.drawRect(box.adjusted(0.4 * r, 0.4 * r, -0.4 * r, -0.4 * r));
        break;
    }
    case Symbol::Tour:
    case Symbol::Refresh: {
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
        // This arc runs from 30 to 330 degrees, leaving a gap on the right.
        painter.drawArc(box, 30 * 16, 300 * 16);
        // The arc's 30 degree end; the sine is subtracted because y grows downwards.
        const QPointF tip(c.x() + r * std::cos(M_PI / 6), c.y() - r * std::sin(M_PI / 6));
        QPolygonF head;
        head << tip + QPointF(-0.5 * r, -0.1 * r) << tip + QPointF(0.15 * r, 0.45 * r)
             << tip + QPointF(0.3 * r, -0.4 * r);
        painter.setBrush(painter.pen().color());
        painter.drawPolygon(head);
        // The brush set for the arrow head is still active, so this dot is filled.
        if (symbol == Symbol::Tour) painter.drawEllipse(c, 0.15 * r, 0.15 * r);
        break;
    }
    case Symbol::Microphone:
        painter.drawRoundedRect(QRectF(c.x() - 0.3 * r, c.y() - r, 0.6 * r, 1.2 * r), 0.3 * r, 0.3 * r);
        // The lower half of an ellipse whose bottom lies at 0.5 r, where the stem begins.
        painter.drawArc(QRectF(c.x() - 0.6 * r, c.y() - 0.6 * r, 1.2 * r, 1.1 * r), 180 * 16, 180 * 16);
        painter.drawLine(QPointF(c.x(), c.y() + 0.5 * r), QPointF(c.x(), c.y() + r));
        break;
    case Symbol::LockOpen:
    case Symbol::LockClosed: {
        const QRectF body(c.x() - 0.8 * r, c.y() - 0.1 * r, 1.6 * r, 1.1 * r);
        painter.fillRect(body, painter.pen().color());
        // The open lock's shackle moves half a radius right, spanning 0 to r instead of -0.5 r to
        // 0.5 r, so it overhangs the body, which ends at 0.8 r.
        const double shift = symbol == Symbol::LockOpen ? 0.5 * r : 0;
        painter.drawArc(QRectF(c.x() - 0.5 * r + shift, c.y() - r, r, 1.4 * r), 0, 180 * 16);
        break;
    }
    case Symbol::Stop:
        painter.fillRect(box.adjusted(0.2 * r, 0.2 * r, -0.2 * r, -0.2 * r), painter.pen().color());
        break;
    case Symbol::Pause:
        painter.fillRect(QRectF(c.x() - 0.7 * r, c.y() - r, 0.5 * r, 2 * r), painter.pen().color());
        painter.fillRect(QRectF(c.x() + 0.2 * r, c.y() - r, 0.5 * r, 2 * r), painter.pen().color());
        break;
    }
}

}  // namespace

// Draws over the existing pixels of the image in place. A name not in the table leaves the image
// untouched, as the painter is created only after a match. The name must not be null, since a
// string is built from it.
void DrawSymbol(QImage& image, const char* name) {
    const std::string base = BaseName(name);
    for (const Entry& entry : kSymbols) {
        if (base != entry.name) continue;
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // White on the faces' middle and dark tones alike; a dark rim keeps it on light faces.
        painter.setPen(QPen(QColor(250, 250, 250), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        DrawSymbolOn(painter, QRectF(0, 0, image.width(), image.height()), entry.symbol, entry.cells);
        return;
    }
}

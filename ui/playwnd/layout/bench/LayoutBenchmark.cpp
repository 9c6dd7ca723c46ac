// What the split layout costs with 16 and 36 cells: changing the layout,
// painting the whole window and one cell, a flash step, and memory per cell.
//
//   PlayWndLayoutBenchmark [rounds]
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "platform/ui/WindowHandle.h"
#include "playwnd/layout/CPanelWnd.h"
#include "playwnd/layout/CSeparateWnd.h"
#include "tests/support/ResidentMemory.h"

namespace {

long CurrentKilobytes() { return static_cast<long>(ResidentBytes() / 1024); }

// Mean microseconds of one call over `rounds`, after one call to warm caches.
double Measure(int rounds, const std::function<void()>& call) {
    call();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) call();
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / rounds;
}

QImage Solid(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;

    QWidget parent;
    parent.resize(1920, 1080);
    parent.show();
    const long before = CurrentKilobytes();
    CSeparateWnd layout;
    const RECT rect{0, 0, 1920, 1080};
    if (layout.Create(WindowHandle(&parent), &rect, 230) != 0) {
        std::fprintf(stderr, "cannot create the layout window\n");
        return 1;
    }
    const QImage strip = Solid(16, 24, QColor(40, 40, 40));
    layout.SetToolStripImage(&strip);
    layout.ShowStatusStrip(FALSE);
    layout.SetVideoBackColor(RGB(179, 179, 179));
    for (int k = 0; k < 4; ++k) {
        const QImage normal = Solid(20, 16, Qt::darkGray);
        const QImage hot = Solid(20, 16, Qt::white);
        layout.AddToolButton(1401 + k, 1301 + k, 8 + k * 31, -5, normal, &hot, 0);
    }
    const long oneCell = CurrentKilobytes();
    layout.ReserveWindows(36);
    const long allCells = CurrentKilobytes();
    std::printf("memory: layout with 1 cell %ld KiB, 36 cells %ld KiB, %.1f KiB per cell\n", oneCell - before,
                allCells - before, (allCells - oneCell) / 35.0);

    QImage canvas(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (int rows : {4, 6}) {
        const int cells = rows * rows;
        const double change = Measure(rounds, [&] {
            layout.SetSplit(2, 2, FALSE);
            layout.SetSplit(rows, rows, FALSE);
        });
        for (int k = 0; k < cells; ++k) layout.SetWndCaption(k, "Channel");
        const double whole = Measure(rounds, [&] {
            QPainter painter(&canvas);
            layout.GetWnd()->render(&painter);
        });
        CPanelWnd* cell = layout.WindowAt(cells - 1);
        QImage cellCanvas(cell->size(), QImage::Format_ARGB32_Premultiplied);
        const double single = Measure(rounds, [&] {
            QPainter painter(&cellCanvas);
            cell->render(&painter);
        });
        layout.FlashWindowFrame(cells - 1);
        const double flash = Measure(rounds, [&] {
            layout.StepFlashing();
            if (!layout.IsFlashTimerRunning()) layout.FlashWindowFrame(cells - 1);
            QPainter painter(&canvas);
            layout.GetWnd()->render(&painter);
        });
        std::printf(
            "%2d cells: layout change (2x2 and back) %8.1f us, whole window paint %8.1f us (%.1f us per cell), "
            "one cell paint %6.1f us, flash step with paint %8.1f us\n",
            cells, change, whole, whole / cells, single, flash);
    }
    return 0;
}

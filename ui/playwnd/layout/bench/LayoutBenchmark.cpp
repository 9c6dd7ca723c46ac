// What the split layout costs with 16 and 36 cells: changing the layout,
// painting the whole window and one cell, a flash step, and memory per cell.
// Reference: the least a layout of cells can cost in Qt, a window of plain
// child widgets with a caption each, placed in the same grids and painted the
// same way.
//
//   PlayWndLayoutBenchmark [rounds]
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QWidget>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/WindowHandle.h"
#include "playwnd/layout/CPanelWnd.h"
#include "playwnd/layout/CSeparateWnd.h"
#include "tests/support/ResidentMemory.h"

namespace {

long CurrentKilobytes() { return static_cast<long>(ResidentBytes() / 1024); }

// Mean microseconds of one call over `rounds`, after one call to warm caches.
double Measure(int rounds, const std::function<void()>& call) {
    // This extra call is not timed, but its effects stay: whatever state the callable changes has
    // moved on once before the first round.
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

// The reference grid: `count` plain cells with a caption, the first
// `side` x `side` of them shown and placed over the window.
class PlainGrid {
public:
    PlainGrid(QWidget& parent, int count) {
        for (int i = 0; i < count; ++i) {
            // Each cell has a Qt parent and a unique_ptr. The grid must therefore be destroyed
            // before the parent window, which would otherwise delete the cells first; main
            // declares them in that order.
            auto cell = std::make_unique<QWidget>(&parent);
            cell->setAutoFillBackground(true);
            auto* caption = new QLabel(QStringLiteral("Channel"), cell.get());  // owned by the cell
            caption->move(4, 2);
            m_cells.push_back(std::move(cell));
        }
    }
    void Split(int side, int width, int height) {
        for (size_t i = 0; i < m_cells.size(); ++i) {
            const int at = static_cast<int>(i);
            // Surplus cells are hidden, not deleted, so a later split into more cells can show
            // them again.
            if (at >= side * side) {
                m_cells[i]->hide();
                continue;
            }
            // Multiplying before dividing keeps the remainder of the division from adding up
            // across columns. With side 6, cell 7 lands at (320, 180) with a size of 318 x 178,
            // two pixels short of its neighbours.
            m_cells[i]->setGeometry(at % side * width / side, at / side * height / side, width / side - 2,
                                    height / side - 2);
            m_cells[i]->show();
        }
    }
    QWidget& Cell(int index) { return *m_cells[static_cast<size_t>(index)]; }

private:
    std::vector<std::unique_ptr<QWidget>> m_cells;
};

}  // namespace

int main(int argc, char** argv) {
    // Has to happen before QApplication is constructed, which reads the variable to choose its
    // platform plugin. A value already set is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // At least one round, because Measure divides by the count; atoi turns text that is no number
    // into 0, which becomes 1.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;

    QWidget parent;
    parent.resize(1920, 1080);
    parent.show();
    // Read after the parent window is shown, so that its own memory stays out of the layout's
    // figures.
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
    // The strip picture and the four buttons are already set here, so they count towards the first
    // cell's figure and not towards the growth per cell.
    const long oneCell = CurrentKilobytes();
    layout.ReserveWindows(36);
    const long allCells = CurrentKilobytes();
    // Going from 1 cell to 36 adds 35, hence the divisor.
    std::printf("memory: layout with 1 cell %ld KiB, 36 cells %ld KiB, %.1f KiB per cell\n", oneCell - before,
                allCells - before, (allCells - oneCell) / 35.0);

    QImage canvas(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (int rows : {4, 6}) {
        const int cells = rows * rows;
        const double change = Measure(rounds, [&] {
            // One measured call is two layout changes. Ending on the larger grid matters: the
            // captions, paints and flash steps below work on the cells it leaves in place.
            layout.SetSplit(2, 2, FALSE);
            layout.SetSplit(rows, rows, FALSE);
        });
        for (int k = 0; k < cells; ++k) layout.SetWndCaption(k, "Channel");
        const double whole = Measure(rounds, [&] {
            // The painter is local to the call, so it ends its work on the canvas before the next
            // round opens another one.
            QPainter painter(&canvas);
            layout.GetWnd()->render(&painter);
        });
        // The last cell of the grid is fetched only now, after the split, so its canvas gets the
        // size that belongs to this grid.
        CPanelWnd* cell = layout.WindowAt(cells - 1);
        QImage cellCanvas(cell->size(), QImage::Format_ARGB32_Premultiplied);
        const double single = Measure(rounds, [&] {
            QPainter painter(&cellCanvas);
            cell->render(&painter);
        });
        // Starts a blink before the timing begins, so the first step has something to count down.
        layout.FlashWindowFrame(cells - 1);
        const double flash = Measure(rounds, [&] {
            layout.StepFlashing();
            // A blink runs out after a limited number of steps; starting it again keeps the later
            // rounds from timing a window in which nothing flashes.
            if (!layout.IsFlashTimerRunning()) layout.FlashWindowFrame(cells - 1);
            QPainter painter(&canvas);
            layout.GetWnd()->render(&painter);
        });
        std::printf(
            "%2d cells: layout change (2x2 and back) %8.1f us, whole window paint %8.1f us (%.1f us per cell), "
            "one cell paint %6.1f us, flash step with paint %8.1f us\n",
            cells, change, whole, whole / cells, single, flash);

        // The reference, in a window of its own of the same size.
        QWidget plain;
        plain.resize(1920, 1080);
        plain.show();
        // All 36 cells exist for both grids, matching the windows reserved in the layout; the 4 x
        // 4 split hides 20 of them.
        PlainGrid grid(plain, 36);
        const double plainChange = Measure(rounds, [&] {
            // The same two changes as in the layout's measurement, again ending on the larger grid
            // so that the paints below see it.
            grid.Split(2, 1920, 1080);
            grid.Split(rows, 1920, 1080);
        });
        const double plainWhole = Measure(rounds, [&] {
            QPainter painter(&canvas);
            plain.render(&painter);
        });
        // Sized after the split: 478 x 268 for 4 x 4 and 318 x 178 for 6 x 6.
        QImage plainCellCanvas(grid.Cell(cells - 1).size(), QImage::Format_ARGB32_Premultiplied);
        const double plainSingle = Measure(rounds, [&] {
            QPainter painter(&plainCellCanvas);
            grid.Cell(cells - 1).render(&painter);
        });
        // The closing ratios divide the layout's time by the reference's, so 2.00x means twice the
        // cost of plain widgets.
        std::printf(
            "%2d cells, reference (plain widgets): layout change %8.1f us, whole window paint %8.1f us, "
            "one cell paint %6.1f us | ours over it: %.2fx, %.2fx, %.2fx\n",
            cells, plainChange, plainWhole, plainSingle, change / plainChange, whole / plainWhole,
            single / plainSingle);
        // Negating the whole condition makes a NaN fail as well as a zero, and the exit code 1
        // lets a calling script notice.
        if (!(change > 0 && whole > 0 && single > 0 && plainChange > 0 && plainWhole > 0 && plainSingle > 0)) {
            std::printf("a time was not measured\n");
            return 1;
        }
    }
    return 0;
}

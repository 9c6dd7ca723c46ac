// The device tree window on the X server of $DISPLAY, for tree_window_x11.sh:
// it writes the window's geometry and whether it ever sized itself instead of
// the window manager ("x y width height 0|1") to the file named by its
// argument whenever the window moves or changes its size, until it is ended.
// Run in a temporary installation (ZEVO_INSTALL_DIR).
#include <QApplication>
#include <QEvent>
#include <cstdio>
#include <string>

#include "platform/ui/WindowResize.h"
#include "plugins/hisvideo/dialogs/CDevTreeDlg.h"
#include "plugins/hisvideo/tests/SearchViewFake.h"

namespace {

class GeometryReport : public QObject {
public:
    GeometryReport(CDevTreeDlg* window, std::string path) : QObject(window), m_window(window), m_path(std::move(path)) {
        window->installEventFilter(this);
    }
    void Write() const {
        const QRect r = m_window->geometry();
        const std::string partial = m_path + ".partial";
        if (FILE* file = std::fopen(partial.c_str(), "w")) {
            std::fprintf(file, "%d %d %d %d %d\n", r.x(), r.y(), r.width(), r.height(), m_sizedItself ? 1 : 0);
            std::fclose(file);
            std::rename(partial.c_str(), m_path.c_str());  // the script never reads half a line
        }
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (IsResizingItself(m_window)) m_sizedItself = true;
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Expose) {
            Write();
        }
        return false;
    }

private:
    CDevTreeDlg* m_window;
    std::string m_path;
    bool m_sizedItself = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <geometry file>\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    SearchViewFake view("tree_window_x11.xml");
    CDevTreeDlg window(view, nullptr);
    window.setGeometry(100, 100, 260, 420);
    GeometryReport report(&window, argv[1]);
    window.show();
    return app.exec();
}

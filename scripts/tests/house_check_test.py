#!/usr/bin/env python3
"""The house check on a tiny tree: each rule fails on a planted fault (naming
the file and line) and passes once the fault is mended as its message says.
Usage: house_check_test.py [-v]"""
import os
import re
import shutil
import subprocess
import sys
import unittest

from configured_tree import ConfiguredTreeTest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check-house.sh")

DOC = """# Architecture

<!-- house-exceptions:begin -->
<!-- house-exceptions:end -->
<!-- house-same-names:begin -->
<!-- house-same-names:end -->
<!-- house-colour-exceptions:begin -->
<!-- house-colour-exceptions:end -->
<!-- house-private:begin -->
- `playwnd/session/`: the play window's sessions
- `playwnd/layout/`: the split layout
- `playctrl/tav/`: the maker's adapter
- `playwnd/CVideoPlayWnd.h`: the play window's own class
<!-- house-private:end -->
<!-- house-threads:begin -->
| Name | Started by | What it does |
|---|---|---|
| `worker` | `plugins/beta/view/View` | the view's work |
| `restore-*` | `plugins/beta/view/View` | one per window |
<!-- house-threads:end -->
"""

VIEW = """#include "plugins/beta/view/View.h"

#include "palette/Palette.h"
#include "platform/ui/UiWorker.h"
#include "plugins/kit/TableBase.h"

void View::Start() {
    m_worker.Run("worker", [] { return 1; }, [this](int) { Done(); });
    m_worker.Post([this] { Done(); });
    m_restore.Start("restore-" + std::to_string(m_window), [] {});
    painter.fillRect(rect, ToQColor(Palette::kFace));
    picture.fill(Qt::transparent);
}
"""

ROOT_CMAKE = """cmake_minimum_required(VERSION 3.20)
project(Mini CXX)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
include_directories(${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/base ${CMAKE_SOURCE_DIR}/media ${CMAKE_SOURCE_DIR}/links
  ${CMAKE_SOURCE_DIR}/ui ${CMAKE_SOURCE_DIR}/programs)
add_library(Qt6::Widgets INTERFACE IMPORTED)
function(zevo_target kind name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} ${kind} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
endfunction()
macro(zevo_shared_library)
  zevo_target(SHARED ${ARGV})
endmacro()
macro(zevo_module)
  zevo_target(MODULE ${ARGV})
endmacro()
macro(zevo_test)
  zevo_target(STATIC ${ARGV})
endmacro()
add_subdirectory(ui/playwnd)
add_subdirectory(plugins/kit)
add_subdirectory(plugins/alpha)
add_subdirectory(plugins/beta)
"""

BASE = {
    "CMakeLists.txt": ROOT_CMAKE,
    "docs/architecture.md": DOC,
    "ui/playwnd/layout/Cell.h": "#pragma once\n",
    "media/playctrl/tav/Tav.h": "#pragma once\n",
    "media/playctrl/IZevoPlayCtrl.h": "#pragma once\n",
    "links/p2pmanage/IZP2PManage.h": '#pragma once\n#include "common/Thing.h"\n',
    "plugins/beta/Table.cpp": "",
    "base/palette/Palette.h": "#pragma once\nconstexpr COLORREF kFace = RGB(1, 2, 3);\n",
    "base/common/Thing.h": "#pragma once\nstruct Thing {\n    int value;\n};\n",
    "base/common/ZThreadOwner.cpp": "#include <thread>\nstd::thread m_thread;\n",
    "ui/playwnd/IVideoPlayWnd.h": "#pragma once\n",
    "ui/playwnd/CVideoPlayWnd.h": '#pragma once\n#include "playwnd/IVideoPlayWnd.h"\n',
    "ui/playwnd/PlayWnd.cpp": '#include "playwnd/session/Loader.h"\n',
    "ui/playwnd/session/Loader.h": "#pragma once\n",
    "ui/playwnd/session/Loader.cpp": '#include "playwnd/session/Loader.h"\n',
    "ui/playwnd/session/CMakeLists.txt": "add_library(PlayWndSession STATIC Loader.cpp)\n",
    "ui/playwnd/CMakeLists.txt": ("add_subdirectory(session)\n"
                               "zevo_shared_library(PlayWnd SOURCES PlayWnd.cpp LINKS PlayWndSession)\n"),
    "plugins/api/IZClientTable.h": "#pragma once\n",
    "links/device/IDevice.h": "#pragma once\n",
    "ui/pages/Page.h": "#pragma once\n",
    "programs/client/models/Login.h": "#pragma once\n",
    "plugins/kit/TableBase.h": '#pragma once\n#include "plugins/api/IZClientTable.h"\n',
    "plugins/kit/TableBase.cpp": '#include "plugins/kit/TableBase.h"\n',
    "plugins/kit/CMakeLists.txt": "add_library(PluginKit STATIC TableBase.cpp)\n",
    "plugins/alpha/CMakeLists.txt": "add_library(AlphaModels STATIC models/Model.cpp)\n",
    "plugins/alpha/models/Model.h": "#pragma once\n",
    "plugins/alpha/models/Model.cpp": '#include "plugins/alpha/models/Model.h"\n',
    "plugins/beta/CMakeLists.txt": ("# The view.\n"
                                    "add_library(BetaView STATIC\n"
                                    "  view/View.cpp)\n"
                                    "target_link_libraries(BetaView PUBLIC Common PluginKit Qt6::Widgets)\n"
                                    "zevo_module(Beta SOURCES Table.cpp LINKS BetaView)\n"
                                    "zevo_test(BetaTests SOURCES tests/T.cpp LINKS BetaView AlphaModels PlayWndSession)\n"),
    "plugins/beta/view/View.h": "#pragma once\n",
    "plugins/beta/view/View.cpp": VIEW,
    "plugins/beta/tests/T.cpp": ('#include "plugins/alpha/models/Model.h"\n#include "playwnd/session/Loader.h"\n'
                                 'std::thread t;\nauto c = QColor("#ff0000");\n'),
}


PAL = "base/palette/Palette.h"
PALETTE_WITH_THING = BASE[PAL].replace("#pragma once\n", '#pragma once\n#include "common/Thing.h"\n')


def view_with(line):
    """The view with one more line in its function (line 13 of the file)."""
    return VIEW.replace("    picture.fill(Qt::transparent);\n", "    picture.fill(Qt::transparent);\n" + line + "\n")


def thread_row(name):
    return lambda doc: doc.replace("<!-- house-threads:end -->",
                                   "| `%s` | `plugins/beta/view/View` | more work |\n<!-- house-threads:end -->" % name)


def exception(name, entry):
    return lambda doc: doc.replace("<!-- %s:end -->" % name, "- %s: why\n<!-- %s:end -->" % (entry, name))


V = "plugins/beta/view/View.cpp"
CM = "plugins/beta/CMakeLists.txt"
BETA_CMAKE = BASE[CM]

K = "plugins/kit/TableBase.h"

# (name, planted fault, where it is reported and what the message says, the mend)
CASES = [
    ("include from another plug-in", {V: view_with('#include "plugins/alpha/models/Model.h"')},
     (V, 13, "belongs to the plug-in plugins/alpha/"), {V: VIEW}),
    ("include of a private folder", {V: view_with('#include "playwnd/session/Loader.h"')},
     (V, 13, "playwnd/session/ is private to playwnd/"), {V: view_with('#include "playwnd/IVideoPlayWnd.h"')}),
    ("compiled source of another plug-in",
     {CM: BETA_CMAKE.replace("  view/View.cpp)", "  view/View.cpp\n  ${CMAKE_SOURCE_DIR}/plugins/alpha/models/Model.cpp)")},
     (CM, 4, "compiles plugins/alpha/models/Model.cpp"), {CM: BETA_CMAKE}),
    ("compiled source by a relative path",
     {CM: BETA_CMAKE.replace("  view/View.cpp)", "  view/View.cpp ../alpha/models/Model.cpp)")},
     (CM, 3, "compiles plugins/alpha/models/Model.cpp"), {CM: BETA_CMAKE}),
    ("compiled source of a private folder",
     {CM: BETA_CMAKE.replace("  view/View.cpp)", "  view/View.cpp ${PROJECT_SOURCE_DIR}/ui/playwnd/session/Loader.cpp)")},
     (CM, 3, "compiles ui/playwnd/session/Loader.cpp: playwnd/session/ is private"), {CM: BETA_CMAKE}),
    ("link of another plug-in's target",
     {CM: BETA_CMAKE.replace("PUBLIC Common", "PUBLIC Common\n  AlphaModels")},
     (CM, 5, "links AlphaModels (defined in plugins/alpha/CMakeLists.txt)"), {CM: BETA_CMAKE}),
    ("link of a private folder's target",
     {CM: BETA_CMAKE.replace("LINKS BetaView)", "LINKS BetaView PlayWndSession)")},
     (CM, 5, "links PlayWndSession"), {CM: BETA_CMAKE}),
    ("queued invokeMethod",
     {V: view_with("    QMetaObject::invokeMethod(\n        qApp, [] { Quit(); }, Qt::QueuedConnection);")},
     (V, 13, "not QMetaObject::invokeMethod"), {V: view_with("    m_worker.Post([] { Quit(); });")}),
    ("zero timer on the application", {V: view_with("    QTimer::singleShot(0, qApp, [] { Quit(); });")},
     (V, 13, "not a zero timer"), {V: view_with("    m_worker.Post([] { Quit(); });")}),
    ("post guarded by hand",
     {V: view_with("    QPointer<View> view(this);\n    PostToUiThread([view, kind] {\n"
                   "        if (view) view->Show(kind);\n    });")},
     (V, 14, "checks by hand whether its receiver lives"), {V: view_with("    m_worker.Post([this, kind] { Show(kind); });")}),
    ("call guarded by hand and posted later",
     {V: view_with("    QPointer<View> self(this);\n    auto apply = [self, text] {\n        if (!self) return;\n"
                   "        self->Show(text);\n    };\n    PostToUiThread(apply);")},
     (V, 14, "posted later, checks by hand"), {V: view_with("    m_worker.Post([this, text] { Show(text); });")}),
    ("post guarded by a closing flag",
     {V: view_with("    PostToUiThread([this] {\n        if (!m_closing) Show();\n    });")},
     (V, 13, "checks by hand"), {V: view_with("    m_worker.Post([this] { Show(); });")}),
    ("post that tests whether its window still is one",
     {V: view_with("    PostToUiThread([parent] {\n        if (IsWindow(parent)) Notify(parent);\n    });")},
     (V, 13, "checks by hand whether its receiver lives"), {V: view_with("    m_worker.Post([this] { Notify(); });")}),
    ("alive token of a class that posts",
     {V: view_with("    m_valid = std::make_shared<std::atomic<bool>>(true);\n"
                   "    PostToUiThread([window] { Close(window); });")},
     (V, 13, "hand-made alive token"), {V: view_with("    PostToUiThread([window] { Close(window); });")}),
    ("hex colour in a string", {V: view_with('    widget->setStyleSheet("background: #1a2b3c");')},
     (V, 13, "colour in hex outside the palette"),
     {V: view_with("    widget->setPalette(PaletteOf(Palette::kFace));")}),
    ("hex colour given to a colour function", {V: view_with("    pen.setColor(QColor::fromRgb(0x1a2b3c));")},
     (V, 13, "colour"), {V: view_with("    pen.setColor(ToQColor(Palette::kFace));")}),
    ("hex COLORREF", {V: view_with("    COLORREF ground = 0x00E8E8E9;")},
     (V, 13, "colour in hex"), {V: view_with("    COLORREF ground = Palette::kFace;")}),
    ("Qt colour name", {V: view_with("    painter.fillRect(rect, Qt::black);")},
     (V, 13, "colour Qt::black outside the palette"),
     {V: view_with("    painter.fillRect(rect, ToQColor(Palette::kFace));")}),
    ("thread started on the base under no listed name",
     {V: view_with('    StartNamedThread("pump", [this] { Pump(); });')},
     (V, 13, 'thread "pump" is not in the thread table'), {"docs/architecture.md": thread_row("pump")}),
    ("CUiWorker run under no listed name",
     {V: view_with('    m_worker.Run("fetch", [] { return 2; }, [](int) {});')},
     (V, 13, 'thread "fetch"'), {"docs/architecture.md": thread_row("fetch")}),
    ("list load under no listed name, the name on the line after the call",
     {V: view_with('    m_list.Run<Sink>(\n        "fetch", [] { return 2; }, [](int) {});')},
     (V, 13, 'thread "fetch"'), {"docs/architecture.md": thread_row("fetch")}),
    ("thread base under no listed name",
     {V: view_with('View::View() : CZThreadBase(1, "Query") {}')},
     (V, 13, 'thread "Query"'), {"docs/architecture.md": thread_row("Query")}),
    ("numbered thread family not listed",
     {V: view_with('    m_restore.Start("play-" + std::to_string(n), [] {});')},
     (V, 13, 'thread "play-*"'), {"docs/architecture.md": thread_row("play-*")}),
    ("the kit includes a plug-in", {K: BASE[K] + '#include "plugins/beta/view/View.h"\n'},
     (K, 3, "belongs to the plug-in plugins/beta/"), {K: BASE[K]}),
    ("a library below includes the kit", {"ui/pages/Page.h": '#pragma once\n#include "plugins/kit/TableBase.h"\n'},
     ("ui/pages/Page.h", 2, 'include "plugins/kit/TableBase.h" goes up'), {"ui/pages/Page.h": "#pragma once\n"}),
    ("the kit includes the program beside its interface", {K: BASE[K] + '#include "client/models/Login.h"\n'},
     (K, 3, "goes up from plugins/ into programs/"), {K: BASE[K]}),
    ("colour literal", {V: view_with("    pen.setColor(QColor(10, 20, 30));")},
     (V, 13, "colour literal"), {V: VIEW}),
    ("std::thread outside the thread base", {V: view_with("    std::thread worker([] {});")},
     (V, 13, "thread started outside the thread base (std::thread)"), {V: VIEW}),
    ("struct defined twice", {"plugins/beta/view/View.h": "#pragma once\nstruct Thing {\n    int value;\n};\n"},
     ("plugins/beta/view/View.h", 2, "Thing is also defined in"), {"plugins/beta/view/View.h": "#pragma once\n"}),
    ("include up a level", {PAL: PALETTE_WITH_THING},
     (PAL, 2, 'include "common/Thing.h" goes up: palette/ (level 1)'), {PAL: BASE[PAL]}),
    ("include up a level, listed as an exception", {PAL: PALETTE_WITH_THING},
     (PAL, 2, "goes up"), {"docs/architecture.md": exception("house-exceptions", "`palette/` -> `common/`")}),
    ("a group includes a group above it", {"media/playctrl/IZevoPlayCtrl.h": '#pragma once\n#include "pages/Page.h"\n'},
     ("media/playctrl/IZevoPlayCtrl.h", 2, 'include "pages/Page.h" goes up from media/ into ui/'),
     {"media/playctrl/IZevoPlayCtrl.h": '#pragma once\n#include "palette/Palette.h"\n'}),
    ("a program includes a level above", {"programs/player/Dlg.cpp": '#include "plugins/kit/TableBase.h"\n'},
     ("programs/player/Dlg.cpp", 1, 'include "plugins/kit/TableBase.h" goes up'), {"programs/player/Dlg.cpp": '#include "palette/Palette.h"\n'}),
    ("a deliverable includes test code", {V: view_with('#include "plugins/beta/tests/FakeHost.h"')},
     (V, 13, "includes test code"), {V: VIEW}),
    ("a plug-in includes the program beside its interface", {V: view_with('#include "client/models/Login.h"')},
     (V, 13, "goes up from plugins/ into programs/"), {V: view_with('#include "plugins/api/IZClientTable.h"')}),
    ("struct defined twice, listed as one name for two things",
     {"plugins/beta/view/View.h": "#pragma once\nstruct Thing {\n    int value;\n};\n"},
     ("plugins/beta/view/View.h", 2, "Thing is also defined in"),
     {"docs/architecture.md": exception("house-same-names", "`Thing`")}),
    ("colour literal in a file listed as drawing by hand", {V: view_with("    pen.setColor(QColor(10, 20, 30));")},
     (V, 13, "colour literal"), {"docs/architecture.md": exception("house-colour-exceptions", "`%s`" % V)}),
]


P2 = "links/p2pmanage/IZP2PManage.h"
BIG_FUNCTION = "void Long() {\n" + "    Step();\n" * 400 + "}\n"
NEW_CASES = [
    # (name, planted fault, where and what, the mend): the forms an earlier, textual check missed.
    ("a library without a level", {"base/newlib/Part.h": "#pragma once\n"},
     ("base/newlib/Part.h", 1, "newlib/ has no level"), {"base/newlib/Part.h": None}),
    ("p2pmanage/ includes up", {P2: '#pragma once\n#include "device/IDevice.h"\n'},
     (P2, 2, 'include "device/IDevice.h" goes up: p2pmanage/ (level 5)'), {P2: BASE[P2]}),
    ("a lower library includes p2pmanage/", {"base/common/Thing.h": '#pragma once\n#include "p2pmanage/IZP2PManage.h"\n'},
     ("base/common/Thing.h", 2, 'include "p2pmanage/IZP2PManage.h" goes up'), {"base/common/Thing.h": BASE["base/common/Thing.h"]}),
    ("relative include of another plug-in", {V: view_with('#include "../../alpha/models/Model.h"')},
     (V, 13, "plugins/alpha/models/Model.h belongs to the plug-in plugins/alpha/"), {V: VIEW}),
    ("angle-bracket include of another plug-in", {V: view_with("#include <plugins/alpha/models/Model.h>")},
     (V, 13, "belongs to the plug-in plugins/alpha/"), {V: VIEW}),
    ("computed include", {V: view_with("#include MODEL_HEADER")}, (V, 13, "computed #include"), {V: VIEW}),
    ("include of playwnd/layout/", {V: view_with('#include "playwnd/layout/Cell.h"')},
     (V, 13, "playwnd/layout/ is private to playwnd/"), {V: view_with('#include "playwnd/IVideoPlayWnd.h"')}),
    ("include of a private header", {V: view_with('#include "playwnd/CVideoPlayWnd.h"')},
     (V, 13, "playwnd/CVideoPlayWnd.h is private to playwnd/"), {V: view_with('#include "playwnd/IVideoPlayWnd.h"')}),
    ("include of playctrl/tav/", {V: view_with('#include "playctrl/tav/Tav.h"')},
     (V, 13, "playctrl/tav/ is private to playctrl/"), {V: view_with('#include "playctrl/IZevoPlayCtrl.h"')}),
    ("link through a CMake variable",
     {CM: BETA_CMAKE.replace("PUBLIC Common", "PUBLIC ${ALPHA}").replace("# The view.", "set(ALPHA AlphaModels)")},
     (CM, 1, "links AlphaModels (defined in plugins/alpha/CMakeLists.txt)"), {CM: BETA_CMAKE}),
    ("objects of another plug-in's target",
     {CM: BETA_CMAKE.replace("  view/View.cpp)", "  view/View.cpp $<TARGET_OBJECTS:AlphaModels>)")},
     (CM, 3, "links AlphaModels"), {CM: BETA_CMAKE}),
    ("one-line struct in a second header", {"plugins/beta/view/View.h": "#pragma once\nstruct Thing { int value; };\n"},
     ("plugins/beta/view/View.h", 2, "Thing is also defined in base/common/Thing.h:2"), {"plugins/beta/view/View.h": "#pragma once\n"}),
    ("alignas struct in a second header",
     {"plugins/beta/view/View.h": "#pragma once\nstruct alignas(8) Thing {\n    int value;\n};\n"},
     ("plugins/beta/view/View.h", 2, "Thing is also defined in"), {"plugins/beta/view/View.h": "#pragma once\n"}),
    ("named colour string", {V: view_with('    pen.setColor(QColor("red"));')}, (V, 13, "colour literal"), {V: VIEW}),
    ("colour from its parts", {V: view_with("    pen.setColor(QColor::fromRgb(r, g, b));")},
     (V, 13, "colour literal"), {V: VIEW}),
    ("Qt colour by number", {V: view_with("    pen.setColor(QColor(Qt::GlobalColor(7)));")},
     (V, 13, "colour literal"), {V: VIEW}),
    ("post by postEvent", {V: view_with("    QCoreApplication::postEvent(widget, new QEvent(kShow));")},
     (V, 13, "not QCoreApplication::postEvent"), {V: VIEW}),
    ("zero timer on a widget", {V: view_with("    QTimer::singleShot(0, widget, [this] { Show(); });")},
     (V, 13, "not a zero timer"), {V: view_with("    m_worker.Post([this] { Show(); });")}),
    ("post guarded by a weak_ptr",
     {V: view_with("    std::weak_ptr<View> weak = shared_from_this();\n    PostToUiThread([weak] {\n"
                   "        auto view = weak.lock();\n        if (view) view->Show();\n    });")},
     (V, 14, "checks by hand whether its receiver lives"), {V: view_with("    m_worker.Post([this] { Show(); });")}),
    ("pthread_create", {V: view_with("    pthread_create(&id, nullptr, &Pump, this);")},
     (V, 13, "thread started outside the thread base (pthread_create)"), {V: VIEW}),
    ("std::async", {V: view_with("    auto done = std::async(std::launch::async, [] { Pump(); });")},
     (V, 13, "(std::async)"), {V: VIEW}),
    ("QThread::create", {V: view_with("    QThread::create([] { Pump(); })->start();")},
     (V, 13, "(QThread::create)"), {V: VIEW}),
    ("thread name held in a constant",
     {V: view_with('    constexpr char kPump[] = "pump";\n    StartNamedThread(kPump, [this] { Pump(); });')},
     (V, 14, 'thread "pump" is not in the thread table'), {"docs/architecture.md": thread_row("pump")}),
    ("100 ms sleep poll",
     {V: view_with("    while (!m_done)\n        std::this_thread::sleep_for(std::chrono::milliseconds(100));")},
     (V, 14, "sleep in a loop (a poll)"), {V: view_with("    m_done.Wait();")}),
    ("alive token of a class posting through CUiWorker",
     {V: view_with("    m_alive = make_shared<atomic<bool>>(true);")},
     (V, 13, "hand-made alive token"), {V: VIEW}),
    ("two role folders of a plug-in include each other",
     {"plugins/beta/dialogs/Dlg.h": '#pragma once\n#include "plugins/beta/view/View.h"\n',
      V: view_with('#include "plugins/beta/dialogs/Dlg.h"')},
     ("plugins/beta/dialogs/Dlg.h", 2, "makes a ring between dialogs/ and view/ of plugins/beta/ (%s:13" % V),
     {"plugins/beta/dialogs/Dlg.h": "#pragma once\n"}),
    ("a ring through three role folders",
     {"plugins/beta/dialogs/Dlg.h": '#pragma once\n#include "plugins/beta/view/View.h"\n',
      V: view_with('#include "plugins/beta/panes/Pane.h"'),
      "plugins/beta/panes/Pane.h": '#pragma once\n#include "plugins/beta/dialogs/Dlg.h"\n'},
     ("plugins/beta/dialogs/Dlg.h", 2, "part of a ring through dialogs/ -> view/ -> panes/ -> dialogs/ of plugins/beta/"),
     {"plugins/beta/panes/Pane.h": "#pragma once\n"}),
    ("a struct derived from QThread (its base public without the word)",
     {"plugins/beta/view/Pump.h": "#pragma once\nstruct Pump\n    : QThread {\n};\n"},
     ("plugins/beta/view/Pump.h", 3, "thread started outside the thread base (QThread)"),
     {"plugins/beta/view/Pump.h": "#pragma once\nstruct Pump {\n    QThread* thread = QThread::currentThread();\n};\n"}),
    ("models/ include a folder above them",
     {"plugins/alpha/view/Panel.h": "#pragma once\n",
      "plugins/alpha/models/Model.h": '#pragma once\n#include "plugins/alpha/view/Panel.h"\n'},
     ("plugins/alpha/models/Model.h", 2, "models/ of a plug-in hold plain logic and include only models/"),
     {"plugins/alpha/models/Model.h": BASE["plugins/alpha/models/Model.h"]}),
    ("a 3,000-line file", {"plugins/beta/view/Big.cpp": "int a;\n" * 3000},
     ("plugins/beta/view/Big.cpp", 1, "3000 lines, more than"), {"plugins/beta/view/Big.cpp": "int a;\n" * 300}),
    ("a 400-line function", {"plugins/beta/view/Long.cpp": BIG_FUNCTION},
     ("plugins/beta/view/Long.cpp", 1, "function of 402 lines, more than"),
     {"plugins/beta/view/Long.cpp": BIG_FUNCTION.replace("    Step();\n" * 400, "    Step();\n")}),
    ("a second class in a header (a templated record beside it is no class)",
     {"plugins/beta/view/Pair.h": "#pragma once\ntemplate <class T>\nstruct Ops {\n    T* t;\n};\n"
                                  "class Pair {\n};\nclass Extra : public Pair {\n};\n"},
     ("plugins/beta/view/Pair.h", 8, "second class Extra in a header (after Pair)"),
     {"plugins/beta/view/Pair.h": "#pragma once\ntemplate <class T>\nstruct Ops {\n    T* t;\n};\n"
                                  "class Pair {\n    class Inner {\n    };\n};\n"}),
]


class HouseCheckTest(ConfiguredTreeTest):
    # The check reads a configured build of its tree (compile_commands.json, CMake's target graph).
    BASE = BASE
    PREFIX = "house-check-"

    def check(self, *options, env=None):
        run = subprocess.run(["bash", CHECK, *options, "--build", self.build, self.tree], capture_output=True, text=True,
                             env=dict(os.environ, **(env or {})))
        self.assertNotEqual(run.returncode, 2, run.stderr)
        return run.returncode, run.stdout

    def test_clean_tree_passes(self):
        # Among it a plug-in that includes and links the kit below it.
        code, out = self.check()
        self.assertEqual((code, out), (0, ""))

    def test_each_rule_fails_when_broken_and_passes_when_mended(self):
        for name, fault, (path, line, message), mend in CASES + NEW_CASES:
            with self.subTest(name):
                try:
                    self.write(fault)
                    code, out = self.check()
                    self.assertEqual(code, 1, out)
                    findings = [l for l in out.split("\n") if re.match(r"\S+:\d+: ", l)]
                    self.assertEqual(len(findings), 1, out)
                    self.assertTrue(findings[0].startswith("%s:%d: " % (path, line)) and message in findings[0], out)
                    self.write(mend)
                    self.assertEqual(self.check(), (0, ""))
                finally:
                    self.write({p: None for p in list(fault) + list(mend) if p not in BASE and
                                os.path.exists(os.path.join(self.tree, p))})
                    self.write(BASE)

    def test_every_rule_is_enforced_however_the_check_is_called(self):
        # The rules once listed without failing unless asked for strictly fail
        # now however older callers ask.
        self.write({V: view_with("    painter.fillRect(rect, Qt::red);")})
        for options, env in (((), None), (("--strict",), None), ((), {"ZEVO_HOUSE_STRICT": "0"})):
            with self.subTest(options=options, env=env):
                code, out = self.check(*options, env=env)
                self.assertEqual(code, 1, out)
                self.assertIn("%s:13: colour Qt::red" % V, out)

    def test_git_tree_examines_tracked_files_only(self):
        if shutil.which("git") is None:
            self.fail("git is missing (Debian package git)")
        git = ["git", "-C", self.tree, "-c", "user.name=t", "-c", "user.email=t@localhost"]
        subprocess.run(git + ["init", "-q"], check=True)
        subprocess.run(git + ["add", "-A"], check=True)
        subprocess.run(git + ["commit", "-qm", "tree"], check=True)
        self.write({"plugins/beta/view/Stray.cpp": '#include "plugins/alpha/models/Model.h"\n'})
        self.assertEqual(self.check(), (0, ""))
        subprocess.run(git + ["add", "-A"], check=True)
        code, out = self.check()
        self.assertEqual(code, 1)
        self.assertIn("plugins/beta/view/Stray.cpp:1: ", out)

    def test_dependency_output_shows_what_no_include_names(self):
        # Built, the compiler's dependency output names a header that a macro brought in.
        table = "plugins/beta/Table.cpp"
        self.write({table: '#define HEADER "plugins/alpha/models/Model.h"\n#include HEADER\n'})
        obj = "plugins/beta/CMakeFiles/Beta.dir/Table.cpp.o"
        run = subprocess.run(["ninja", "-C", self.build, obj], capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        code, out = self.check()
        self.assertEqual(code, 1, out)
        self.assertIn('%s:1: depends on "plugins/alpha/models/Model.h" through an include the check cannot read'
                      % table, out)
        self.assertIn("%s:2: computed #include" % table, out)
        self.write({table: '#include "plugins/beta/view/View.h"\n'})
        subprocess.run(["ninja", "-C", self.build, obj], capture_output=True, check=True)
        self.assertEqual(self.check(), (0, ""))

    def test_real_tree_passes(self):
        # The tree itself, read from its own configured build (ZEVO_HOUSE_BUILD, set by ctest).
        build = os.environ.get("ZEVO_HOUSE_BUILD")
        if not build:
            self.fail("ZEVO_HOUSE_BUILD names no build of this tree: run the test through ctest")
        source = os.path.join(os.path.dirname(CHECK), "..")
        run = subprocess.run(["bash", CHECK, "--build", build, source], capture_output=True, text=True)
        self.assertEqual((run.returncode, run.stdout), (0, ""), run.stderr)

    def test_bad_arguments(self):
        run = subprocess.run(["bash", CHECK, "--strcit"], capture_output=True, text=True)
        self.assertEqual(run.returncode, 2)
        self.assertIn("usage", run.stderr)


if __name__ == "__main__":
    unittest.main()

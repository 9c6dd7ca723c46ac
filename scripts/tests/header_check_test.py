#!/usr/bin/env python3
"""The header check on a tiny configured tree: a header that compiles only
after what its includer happened to include first fails the check (named,
with the compiler's message), although the tree builds; mended, it passes.
Usage: header_check_test.py [-v]"""
import os
import subprocess
import sys
import unittest

from configured_tree import ConfiguredTreeTest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check-headers.sh")

ROOT_CMAKE = """cmake_minimum_required(VERSION 3.20)
project(Mini CXX)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_UNITY_BUILD ON)
add_subdirectory(lib)
add_subdirectory(lib/tests)
"""

# The unity batch and the includes' order hide every planted fault from the build.
BASE = {
    "CMakeLists.txt": ROOT_CMAKE,
    "lib/CMakeLists.txt": ("add_library(Lib STATIC First.cpp Second.cpp)\n"
                           "target_include_directories(Lib PUBLIC ${PROJECT_SOURCE_DIR})\n"
                           "target_compile_definitions(Lib PUBLIC LIB_WIDTH=4)\n"),
    "lib/First.cpp": ('#include <cstddef>\n#include <string>\n#include <vector>\n\n#include "lib/Record.h"\n'
                      '#include "lib/Sizes.h"\n'),
    "lib/Second.cpp": '#include "lib/Record.h"\n#include "lib/Table.h"\n',
    "lib/Record.h": "#pragma once\nstruct Record {\n    int width = LIB_WIDTH;\n};\n",
    "lib/Sizes.h": "#pragma once\n#include <cstddef>\n\nstd::size_t SizeOf(int kind);\n",
    "lib/Table.h": '#pragma once\n#include "lib/Record.h"\n\nstruct Table {\n    Record first;\n};\n',
    # Tests' own headers are no deliverable: not checked.
    "lib/tests/CMakeLists.txt": "add_library(LibTests STATIC Probe.cpp)\ntarget_link_libraries(LibTests Lib)\n",
    "lib/tests/Probe.cpp": '#include <string>\n#include "lib/tests/Probe.h"\n',
    "lib/tests/Probe.h": "#pragma once\nstd::string Probe();\n",
}

SIZES = "lib/Sizes.h"
TABLE = "lib/Table.h"

# (name, the planted header, what the check says about it, the mend)
CASES = [
    ("a standard type without its header", {SIZES: "#pragma once\nsize_t SizeOf(int kind);\n"},
     "'size_t' does not name a type", {SIZES: BASE[SIZES]}),
    ("a standard class without its header", {SIZES: "#pragma once\nstd::string Name(int kind);\n"},
     "'string' in namespace 'std' does not name a type",
     {SIZES: "#pragma once\n#include <string>\n\nstd::string Name(int kind);\n"}),
    ("a project type without its header", {TABLE: "#pragma once\nstruct Table {\n    Record first;\n};\n"},
     "'Record' does not name a type", {TABLE: BASE[TABLE]}),
]


# The common standard headers come precompiled in front of a header whose
# leading includes bring them, which must hide no fault either.
STANDARD_CASES = [
    ("a standard class used before the include that brings it",
     {SIZES: "#pragma once\nstd::string Name(int kind);\n#include <string>\n"},
     "'string' in namespace 'std' does not name a type"),
    ("a standard class its includes bring only under a condition",
     {SIZES: "#pragma once\n#ifdef LIB_WIDE\n#include <string>\n#endif\n\nstd::string Name(int kind);\n"},
     "'string' in namespace 'std' does not name a type"),
    ("a standard class beside one whose header is included",
     {SIZES: "#pragma once\n#include <string>\n\nstd::vector<std::string> Names();\n"},
     "'vector' in namespace 'std' does not name a template type"),
]


class PlantedHeaderTest(ConfiguredTreeTest):
    def check(self):
        run = subprocess.run(["bash", CHECK, "-j", "2", "--build", self.build, self.tree], capture_output=True,
                             text=True)
        self.assertNotEqual(run.returncode, 2, run.stderr)
        return run.returncode, run.stdout

    def assert_fails_alone(self, fault, message):
        """The planted header builds in the tree and fails the check, named; returns the check's output."""
        self.write(fault)
        built = subprocess.run(["ninja", "-C", self.build], capture_output=True, text=True)
        self.assertEqual(built.returncode, 0, built.stdout)
        code, out = self.check()
        self.assertEqual(code, 1, out)
        header = list(fault)[0]
        self.assertTrue(out.startswith("%s: does not compile on its own:" % header), out)
        self.assertIn(message, out.replace("\u2018", "'").replace("\u2019", "'"))
        return out

    def assert_each_fails_alone(self, cases):
        """Each (name, fault, message) planted in turn on the base tree."""
        for name, fault, message in cases:
            with self.subTest(name):
                try:
                    self.assert_fails_alone(fault, message)
                finally:
                    self.write(self.BASE)


class HeaderCheckTest(PlantedHeaderTest):
    BASE = BASE
    PREFIX = "header-check-"

    def test_clean_tree_passes(self):
        self.assertEqual(self.check(), (0, ""))

    def test_header_missing_an_include_fails_though_the_tree_builds(self):
        for name, fault, message, mend in CASES:
            with self.subTest(name):
                try:
                    out = self.assert_fails_alone(fault, message)
                    self.assertNotIn("lib/Record.h:", out)
                    self.write(mend)
                    self.assertEqual(self.check(), (0, ""))
                finally:
                    self.write(BASE)

    def test_header_checked_with_its_targets_flags(self):
        # LIB_WIDTH comes from the library's compile definitions only.
        self.write({"lib/CMakeLists.txt": BASE["lib/CMakeLists.txt"].replace("LIB_WIDTH=4", "OTHER=1")})
        subprocess.run(["cmake", "-S", self.tree, "-B", self.build], capture_output=True, check=True)
        code, out = self.check()
        self.assertEqual(code, 1, out)
        self.assertIn("lib/Record.h: does not compile on its own:", out)
        self.assertIn("LIB_WIDTH", out)

    def test_standard_headers_pass_on_the_precompiled_ones(self):
        # <string> through a project header, before the code.
        self.write({"lib/Names.h": "#pragma once\n#include <string>\n\nstd::string Name(int kind);\n",
                    SIZES: '#pragma once\n#include "lib/Names.h"\n\nstd::string Label(int kind);\n'})
        self.assertEqual(self.check(), (0, ""))
        made = os.listdir(os.path.join(self.build, "header-check", "precompiled"))
        self.assertEqual(len(made), 1, made)
        with open(os.path.join(self.build, "header-check", "precompiled", made[0], "precompiled.h")) as f:
            self.assertEqual(f.read(), "#include <string>\n")

    def test_precompiled_headers_are_kept_while_newer_than_what_they_read(self):
        self.write({SIZES: "#pragma once\n#include <string>\n\nstd::string Name(int kind);\n"})
        self.assertEqual(self.check(), (0, ""))
        folder = os.path.join(self.build, "header-check", "precompiled")
        made = os.path.join(folder, os.listdir(folder)[0], "precompiled.h.gch")
        first = os.stat(made).st_mtime_ns
        self.assertEqual(self.check(), (0, ""))
        self.assertEqual(os.stat(made).st_mtime_ns, first, "made again though nothing changed")
        # Older than the headers it read: made again.
        os.utime(made, (1, 1))
        self.assertEqual(self.check(), (0, ""))
        self.assertGreater(os.stat(made).st_mtime, 1)

    def test_standard_header_missing_before_the_code_fails_though_the_tree_builds(self):
        self.assert_each_fails_alone(STANDARD_CASES)

    def test_unconfigured_build_is_refused(self):
        run = subprocess.run(["bash", CHECK, "--build", os.path.join(self.build, "none"), self.tree],
                             capture_output=True, text=True)
        self.assertEqual(run.returncode, 2)
        self.assertIn("configure it first", run.stderr)


# Widget headers: <QWidget> comes precompiled in front of a header whose
# leading includes bring it, which must hide no fault.
WIDGETS_BASE = {
    "CMakeLists.txt": ROOT_CMAKE.replace("add_subdirectory(lib/tests)\n", ""),
    "lib/CMakeLists.txt": ("find_package(Qt6 REQUIRED COMPONENTS Widgets)\n"
                           "add_library(Lib STATIC Panel.cpp)\n"
                           "target_include_directories(Lib PUBLIC ${PROJECT_SOURCE_DIR})\n"
                           "target_link_libraries(Lib PUBLIC Qt6::Widgets)\n"),
    "lib/Panel.cpp": ('#include "lib/WidgetBase.h"\n#include "lib/Panel.h"\n#include "lib/Frame.h"\n'
                      '#include "lib/Prompt.h"\n'),
    "lib/WidgetBase.h": "#pragma once\n#include <QWidget>\n\nstruct WidgetBase {\n    QWidget* widget = nullptr;\n};\n",
    # Brings <QWidget> through a project header, before its code.
    "lib/Panel.h": ('#pragma once\n// A panel on a widget.\n#include "lib/WidgetBase.h"\n\n'
                    "struct Panel {\n    QWidget* parent = nullptr;\n};\n"),
    "lib/Frame.h": "#pragma once\n#include <QWidget>\n\nstruct Frame {\n    QWidget* inner = nullptr;\n};\n",
    # Brings it through a widget class of Qt's own.
    "lib/Prompt.h": "#pragma once\n#include <QDialog>\n\nstruct Prompt {\n    QWidget* owner = nullptr;\n};\n",
}

PANEL = "lib/Panel.h"
FRAME = "lib/Frame.h"

WIDGET_CASES = [
    ("a widget used before the include that brings it",
     {PANEL: '#pragma once\nstruct Panel {\n    QWidget* parent = nullptr;\n};\n#include "lib/WidgetBase.h"\n'},
     "'QWidget' does not name a type"),
    ("a widget used in a header whose includes bring none",
     {FRAME: "#pragma once\n#include <cstddef>\n\nstruct Frame {\n    QWidget* inner = nullptr;\n};\n"},
     "'QWidget' does not name a type"),
    ("a widget held whole where only Qt's application header is included",
     {FRAME: "#pragma once\n#include <QApplication>\n\nstruct Frame {\n    QWidget inner;\n};\n"},
     "has incomplete type 'QWidget'"),
]


class WidgetHeaderCheckTest(PlantedHeaderTest):
    BASE = WIDGETS_BASE
    PREFIX = "header-check-widgets-"

    def test_widget_headers_pass_on_the_precompiled_widget(self):
        self.assertEqual(self.check(), (0, ""))
        made = os.listdir(os.path.join(self.build, "header-check", "precompiled"))
        self.assertEqual(len(made), 1, made)

    def test_widget_missing_before_the_code_fails_though_the_tree_builds(self):
        self.assert_each_fails_alone(WIDGET_CASES)


if __name__ == "__main__":
    unittest.main()

"""A tiny tree in a temporary folder, configured with CMake and Ninja: the
planted trees the checks' tests run on. A test class sets BASE (path:
content) and PREFIX (the temporary folders' names)."""
import os
import shutil
import subprocess
import tempfile
import unittest


class ConfiguredTreeTest(unittest.TestCase):
    BASE = {}
    PREFIX = "tree-"

    def setUp(self):
        for tool, package in (("cmake", "cmake"), ("ninja", "ninja-build"), ("g++", "g++")):
            if shutil.which(tool) is None:
                self.fail("%s is missing (Debian package %s)" % (tool, package))
        self.tree = tempfile.mkdtemp(prefix=self.PREFIX)
        self.build = tempfile.mkdtemp(prefix=self.PREFIX + "build-")
        self.write(self.BASE)
        run = subprocess.run(["cmake", "-S", self.tree, "-B", self.build, "-G", "Ninja"], capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)

    def tearDown(self):
        shutil.rmtree(self.tree)
        shutil.rmtree(self.build)

    def write(self, files):
        """Writes each file; a content that is a function turns the present
        text into the new one, None removes the file."""
        for path, content in files.items():
            full = os.path.join(self.tree, path)
            if callable(content):
                with open(full, encoding="utf-8") as f:
                    content = content(f.read())
            if content is None:
                os.remove(full)
                continue
            try:
                with open(full, encoding="utf-8") as f:
                    if f.read() == content:
                        continue  # unchanged: the build stays configured
            except OSError:
                pass
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(content)

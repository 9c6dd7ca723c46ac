"""Every header compiles on its own: a one-line translation unit that includes
only the header is checked by the compiler (-fsyntax-only) with the flags of
the target the header belongs to, read from the build's compile_commands.json.
A header that leans on what its includer happened to include before it (or on
the other sources of a unity batch) fails here.

The flags of a header are those of its own source (`X.cpp` beside `X.h`);
else of a translation unit that includes it (the compiler's dependency output,
`ninja -t deps`, once the tree is built) in its folder or, failing that,
anywhere; else of a source in its folder or the nearest folder above. A
header no target can lend flags to is a finding too.

Each header is compiled from a one-line source of its own in DIR/header-check/,
through ccache when it is installed: a run after a change compiles only the
headers whose text, includes or flags changed.

Qt's widget headers and the common standard headers take most of the time:
a header whose leading includes (those before its first line of code) bring
<QWidget> for sure, themselves or through a project header or a widget class
of Qt's (an include under no condition), is compiled with <QWidget>
precompiled in front of it; else one that brings a set of STANDARD_SETS so, with
that set precompiled in front (kept for the next run while the compiler and
every header it read are older than it). That hides nothing: the header's own code comes
after those includes, and each project header it includes is checked on its own.

Usage: check_headers.py [-j JOBS] [--build DIR] [TREE]
  TREE: the source tree (default: this one); DIR: its configured build
  (default: TREE/build), built first as far as it builds (ninja); JOBS: compilers
  run at once (default: the cores).
Exits 1 and names each header that fails, with the compiler's message; exits 2
when the tree or its build cannot be read.
"""
import argparse
import concurrent.futures
import json
import hashlib
import os
import re
import shlex
import shutil
import subprocess
import sys

from compile_units import search_dirs, unit_sources

parser = argparse.ArgumentParser(prog="check-headers.sh", add_help=True)
parser.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 1)
parser.add_argument("--build")
parser.add_argument("tree", nargs="?")
options = parser.parse_args()
root = os.path.abspath(options.tree or os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
build = os.path.abspath(options.build or os.path.join(root, "build"))
os.chdir(root)

HEADER_SUFFIXES = (".h", ".hpp")
# Not part of a deliverable: the check covers what the products are built from.
NOT_DELIVERED = ("tests", "fuzzers", "bench", "testing", "scripts", "cmake", "docs")


def delivered_headers():
    if os.path.exists(".git"):
        out = subprocess.run(["git", "ls-files"], capture_output=True, text=True, check=True).stdout
        paths = [p for p in out.split("\n") if p and os.path.isfile(p)]
    else:
        paths = []
        for folder, dirs, names in os.walk("."):
            dirs[:] = [d for d in dirs if not d.startswith(".") and not d.startswith("build")]
            paths += [os.path.relpath(os.path.join(folder, n)) for n in names]
    return sorted(p for p in paths
                  if p.endswith(HEADER_SUFFIXES) and not any(part in NOT_DELIVERED for part in p.split("/")))


def load_commands():
    try:
        with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        print("%s has no readable compile_commands.json: configure it first (cmake -S %s -B %s -G Ninja)"
              % (build, root, build), file=sys.stderr)
        sys.exit(2)


def header_flags(words):
    """The compile command's words without its source, output and dependency files."""
    flags = []
    skip = False
    for at, word in enumerate(words[1:], 1):
        if skip:
            skip = False
            continue
        if word in ("-o", "-c", "-MT", "-MF", "-MQ"):
            skip = True
            continue
        if word in ("-MD", "-MMD", "-Winvalid-pch"):
            continue
        if word == "-include" and at + 1 < len(words) and "cmake_pch" in words[at + 1]:
            skip = True  # a precompiled header would hide what the header misses
            continue
        flags.append(word)
    return [words[0]] + flags


def read_units(commands):
    """{source (absolute): (directory, flags)} and {object: (directory, flags)}."""
    by_source, by_object = {}, {}
    for entry in commands:
        words = entry.get("arguments") or shlex.split(entry["command"])
        source = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        output = entry.get("output") or (words[words.index("-o") + 1] if "-o" in words else "")
        unit = (entry["directory"], header_flags(words))
        sources = unit_sources(source)
        for one in sources:
            by_source.setdefault(one, unit)
        if output:
            by_object[output] = (unit, sources)
    return by_source, by_object


def build_first():
    """Builds the tree (nothing to do once it is built): a header takes its flags from the compiler's dependency
    output of the sources that include it, and some include what the build generates."""
    run = subprocess.run(["ninja", "-C", build, "-j", str(max(1, options.jobs))], capture_output=True, text=True)
    if run.returncode != 0:
        # The headers are checked all the same, with what could be built: a
        # header the build fails on fails here too, named.
        print("%s does not build in full: headers whose includers were not built take the flags of a source in their "
              "folder, and a generated header may be missing" % build, file=sys.stderr)
    elif "no work to do" not in run.stdout:
        print("built %s first: the check reads the sources' includes and the generated headers" % build,
              file=sys.stderr)


def read_deps(by_object):
    """{header (absolute): [(unit, sources)]} from the compiler's dependency output of a built tree."""
    users = {}
    if not os.path.exists(os.path.join(build, ".ninja_deps")):
        return users
    run = subprocess.run(["ninja", "-C", build, "-t", "deps"], capture_output=True, text=True)
    if run.returncode != 0:
        return users
    current = None
    for line in run.stdout.split("\n"):
        if line and not line[0].isspace():
            current = by_object.get(line.split(":")[0])
        elif current is not None and line.strip():
            path = os.path.normpath(os.path.join(build, line.strip()))
            users.setdefault(path, []).append(current)
    return users


def choose(header, by_source, users):
    """The flags to check `header` (relative) with, or None."""
    full = os.path.join(root, header)
    folder = os.path.dirname(full)
    own = os.path.splitext(full)[0] + ".cpp"
    if own in by_source:
        return by_source[own]
    including = users.get(full, [])
    for unit, sources in including:
        if any(os.path.dirname(s) == folder for s in sources):
            return unit
    if including:
        return including[0][0]
    while folder.startswith(root + os.sep) or folder == root:
        for source in sorted(by_source):
            if os.path.dirname(source) == folder:
                return by_source[source]
        if folder == root:
            break
        folder = os.path.dirname(folder)
    return None


ANY_INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
CONDITION = re.compile(r"^\s*#\s*(if|ifdef|ifndef|elif|else|endif)\b\s*(\S*)")
GUARD_DEFINE = re.compile(r"^\s*#\s*define\s+(\S+)\s*$")
# The standard headers most headers bring, in the sets that most often come
# together (largest first): a header whose leading includes bring all of a set
# for sure is compiled with that set precompiled in front of it. A few sets
# keep the precompiling cheap (each is made once per kind of flags).
STANDARD_SETS = (
    ("string", "vector", "memory", "functional", "mutex", "atomic"),
    ("string", "vector"),
    ("string",),
    ("vector",),
)
STANDARD_SET = tuple(sorted({name for names in STANDARD_SETS for name in names}))
# Qt's widget classes derive from QWidget, so their headers include its header.
WIDGET_HEADER = os.sep + os.path.join("QtWidgets", "qwidget.h")


def code_lines(path):
    """The file's lines with comments blanked."""
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
    except OSError:
        return []
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    return [re.sub(r"//.*", "", line) for line in text.split("\n")]


def followed(path):
    """Files the reach is read through: the project's and Qt's widget headers."""
    return path.startswith(root + os.sep) or os.sep + "QtWidgets" + os.sep in path


def resolve(name, dirs):
    for folder in dirs:
        path = os.path.normpath(os.path.join(folder, name))
        if followed(path) and os.path.isfile(path):
            return path
    return None


class WidgetsReach:
    """Which headers bring Qt's widget header for sure (an include under no
    condition but their guard), and which do so before their first line of code."""

    def __init__(self):
        self.brings = {}

    @staticmethod
    def includes(path, leading_only):
        """(quoted?, name) of each include outside any condition but the file's guard."""
        depth, guard, directives = 0, None, 0
        for line in code_lines(path):
            if not line.strip():
                continue
            if not line.lstrip().startswith("#"):
                if leading_only:
                    return
                continue
            directives += 1
            condition = CONDITION.match(line)
            if condition:
                kind = condition.group(1)
                if kind == "ifndef" and directives == 1:
                    guard = condition.group(2)
                depth += {"if": 1, "ifdef": 1, "ifndef": 1, "endif": -1}.get(kind, 0)
                continue
            defined = GUARD_DEFINE.match(line)
            if defined and directives == 2 and defined.group(1) == guard:
                continue
            found = ANY_INCLUDE.match(line)
            if found and depth == (1 if guard else 0):
                yield found.group(1) == '"', found.group(2)

    def brings_widgets(self, path, dirs):
        if path.endswith(WIDGET_HEADER):
            return True
        if path not in self.brings:
            self.brings[path] = False  # a cycle brings nothing new
            self.brings[path] = self.any_brings(path, dirs, leading_only=False)
        return self.brings[path]

    def any_brings(self, path, dirs, leading_only):
        for quoted, name in self.includes(path, leading_only):
            target = resolve(name, ([os.path.dirname(path)] if quoted else []) + dirs[1:])
            if target and self.brings_widgets(target, dirs):
                return True
        return False

    def leads_with_widgets(self, header, unit):
        full = os.path.join(root, header)
        return self.any_brings(full, self.dirs_of(full, unit), leading_only=True)

    @staticmethod
    def dirs_of(full, unit):
        directory, flags = unit
        return [os.path.dirname(full)] + search_dirs(flags, directory)[1]

    def standard_names(self, path, dirs, leading_only, seen):
        """The standard headers of STANDARD_SET that `path` includes for sure,
        itself or through the project's headers it includes for sure."""
        names = set()
        for quoted, name in self.includes(path, leading_only):
            if not quoted and name in STANDARD_SET:
                names.add(name)
                continue
            target = resolve(name, ([os.path.dirname(path)] if quoted else []) + dirs[1:])
            if target and target.startswith(root + os.sep) and target not in seen:
                seen.add(target)
                names |= self.standard_names(target, dirs, False, seen)
        return names

    def leading_standard(self, header, unit):
        """The largest of STANDARD_SETS that the header's leading includes bring for sure, or ()."""
        full = os.path.join(root, header)
        names = self.standard_names(full, self.dirs_of(full, unit), True, {full})
        return next((chosen for chosen in STANDARD_SETS if names.issuperset(chosen)), ())


def precompiled_key(flags):
    """What a precompiled <QWidget> must share with a compile that uses it: the
    options and Qt's macros (the project's own macros and folders do not matter)."""
    options = []
    skip = False
    for word in flags[1:]:
        if skip:
            skip = False
            continue
        if word in ("-I", "-isystem"):
            skip = True
            continue
        if word.startswith("-I") or word.startswith("-W") or (word.startswith("-D") and not word.startswith("-DQT_")):
            continue
        options.append(word)
    return (flags[0],) + tuple(options)


def make_precompiled(key, unit):
    """Builds the headers of `key` (its flags' key and the headers' names)
    precompiled for its compiles; returns the header to -include."""
    directory, flags = unit
    flag_key, names = key
    folder = os.path.join(build, "header-check", "precompiled",
                          hashlib.sha1(repr(key).encode()).hexdigest()[:12])
    os.makedirs(folder, exist_ok=True)
    header = os.path.join(folder, "precompiled.h")
    text = "".join("#include <%s>\n" % name for name in names)
    dirs = []
    for at, word in enumerate(flags):
        if word == "-isystem" and at + 1 < len(flags):
            dirs += ["-isystem", flags[at + 1]]
    compiler = list(flag_key) + dirs
    if precompiled_current(header, text, compiler[0]):
        return header
    with open(header, "w", encoding="utf-8") as f:
        f.write(text)
    run = subprocess.run(compiler + ["-x", "c++-header", header, "-o", header + ".gch", "-MD", "-MF", header + ".d"],
                         cwd=directory, capture_output=True, text=True)
    # Without it the headers are compiled in full: slower, as sound.
    return header if run.returncode == 0 else None


def precompiled_current(header, text, compiler):
    """Whether the precompiled header of an earlier run still serves: made
    from the same text (its folder's name holds the flags) after the last
    change of the compiler and of every header it read, as its dependency
    file lists them."""
    try:
        with open(header, encoding="utf-8") as f:
            if f.read() != text:
                return False
        made = os.path.getmtime(header + ".gch")
        with open(header + ".d", encoding="utf-8") as f:
            listed = f.read().replace("\\\n", " ").split(":", 1)[1].split()
        inputs = listed + [shutil.which(compiler) or compiler]
        return all(os.path.getmtime(path) <= made for path in inputs)
    except (OSError, IndexError):
        return False


# The compiler cache, when there is one, keeps what passed: a header, its
# includes and its flags unchanged are not compiled again (a failure is never kept).
CACHE = shutil.which("ccache")


def compile_alone(header, unit, precompiled=None):
    directory, flags = unit
    # A one-line source of its own in the build (the cache takes no standard input).
    source = os.path.join(build, "header-check", header + ".cpp")
    text = '#include "%s"\n' % os.path.join(root, header)
    try:
        with open(source, encoding="utf-8") as f:
            current = f.read()
    except OSError:
        current = None
    if current != text:
        os.makedirs(os.path.dirname(source), exist_ok=True)
        with open(source, "w", encoding="utf-8") as f:
            f.write(text)
    launcher = [CACHE] if CACHE and os.path.basename(flags[0]) != "ccache" else []
    front = ["-include", precompiled] if precompiled else []
    # The cache keeps a compile with a precompiled header only when told to.
    env = dict(os.environ, CCACHE_SLOPPINESS="pch_defines,time_macros")
    run = subprocess.run(launcher + flags + front + ["-fsyntax-only", source], cwd=directory, capture_output=True,
                         text=True, env=env)
    return run.returncode == 0, (run.stdout + run.stderr).strip()


def main():
    if not os.path.isfile(os.path.join(build, "CMakeCache.txt")):
        print("no configured build at %s: configure it first, or name it with --build" % build, file=sys.stderr)
        sys.exit(2)
    commands = load_commands()
    build_first()
    by_source, by_object = read_units(commands)
    users = read_deps(by_object)
    failures = []
    work = {}
    for header in delivered_headers():
        unit = choose(header, by_source, users)
        if unit is None:
            failures.append((header, "no target compiles a source in its folder or above: no flags to check it with"))
        else:
            work[header] = unit
    reach = WidgetsReach()
    keyed = {}
    for header, unit in work.items():
        if reach.leads_with_widgets(header, unit):
            keyed[header] = (precompiled_key(unit[1]), ("QWidget",))
        else:
            names = reach.leading_standard(header, unit)
            if names:
                keyed[header] = (precompiled_key(unit[1]), names)
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, options.jobs)) as pool:
        makers = {}
        for header, key in keyed.items():
            if key not in makers:
                makers[key] = pool.submit(make_precompiled, key, work[header])
        precompiled = {header: makers[key].result() for header, key in keyed.items()}
        results = {header: pool.submit(compile_alone, header, unit, precompiled.get(header))
                   for header, unit in work.items()}
        for header, result in results.items():
            passed, message = result.result()
            if not passed:
                failures.append((header, "does not compile on its own:\n" + message))
    for header, message in sorted(failures):
        print("%s: %s" % (header, message))
    sys.exit(1 if failures else 0)


main()

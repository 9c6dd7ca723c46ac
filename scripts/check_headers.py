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

Usage: check_headers.py [-j JOBS] [--build DIR] [TREE]
  TREE: the source tree (default: this one); DIR: its configured build
  (default: TREE/build); JOBS: compilers run at once (default: the cores).
Exits 1 and names each header that fails, with the compiler's message; exits 2
when the tree or its build cannot be read.
"""
import argparse
import concurrent.futures
import json
import os
import shlex
import shutil
import subprocess
import sys

from compile_units import unit_sources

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


# The compiler cache, when there is one, keeps what passed: a header, its
# includes and its flags unchanged are not compiled again (a failure is never kept).
CACHE = shutil.which("ccache")


def compile_alone(header, unit):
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
    run = subprocess.run(launcher + flags + ["-fsyntax-only", source], cwd=directory, capture_output=True, text=True)
    return run.returncode == 0, (run.stdout + run.stderr).strip()


def main():
    if not os.path.isfile(os.path.join(build, "CMakeCache.txt")):
        print("no configured build at %s: configure it first, or name it with --build" % build, file=sys.stderr)
        sys.exit(2)
    by_source, by_object = read_units(load_commands())
    users = read_deps(by_object)
    failures = []
    work = {}
    for header in delivered_headers():
        unit = choose(header, by_source, users)
        if unit is None:
            failures.append((header, "no target compiles a source in its folder or above: no flags to check it with"))
        else:
            work[header] = unit
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, options.jobs)) as pool:
        results = {header: pool.submit(compile_alone, header, unit) for header, unit in work.items()}
        for header, result in results.items():
            passed, message = result.result()
            if not passed:
                failures.append((header, "does not compile on its own:\n" + message))
    for header, message in sorted(failures):
        print("%s: %s" % (header, message))
    sys.exit(1 if failures else 0)


main()

"""The house rules that the compiler does not check (docs/architecture.md).

The structure is read from a configured build of the tree, not from text:
  - the include graph as the compiler resolves it: every `#include` (quoted,
    angle-bracket, relative) resolved by the compiler's search order with the
    include paths of compile_commands.json, and, once the tree is built, the
    compiler's own dependency output (`ninja -t deps`): a dependency no
    readable `#include` explains (a macro or computed include) is a finding;
  - the target graph from CMake: links from `cmake --graphviz` (variables and
    generator expressions resolved), objects of other targets from the link
    steps of build.ninja (`$<TARGET_OBJECTS:...>`), compiled sources from
    compile_commands.json (the batches of a unity build opened).
The code stands in groups at the root, each on the groups below it: base/,
media/, links/, ui/, plugins/, programs/ (GROUPS). A library is named by its
folder inside its group (`common/...` for base/common/): includes name it so,
and the rules below read paths so. The rules (a finding fails the check):
  - no include from a group into a group above it;
  - every code folder has a level; includes only downwards through the levels
    (the plug-in kit `plugins/kit/` and the host's interface `plugins/api/`
    stand below the plug-ins),
  - plug-ins sealed: no include, compiled source, object or link from one
    plug-in into another, nor into a library's private folder or header; inside a
    plug-in, role folders include one another in one direction only (no
    ring of two) and models/ include only models/ and what is below the
    plug-in,
  - each struct or class defined in one header (one-line, `alignas` and
    exported ones alike; nested ones by their full name),
  - colours (literals, hex, colour names, `QColor::from...`, `Qt::GlobalColor`)
    only in the palette headers,
  - threads started only through the thread base; every thread name (a
    literal or a constant holding one) in the thread table,
  - no hand-made posts to the user-interface thread or alive tokens; no sleep
    in a loop (a poll),
  - files of at most FILE_LINES lines, functions of at most FUNCTION_LINES.
Accepted exceptions are listed in docs/architecture.md between markers, and the
few true findings not mended yet in ALLOWED below, each with its reason. Tests,
test support, fuzzers, scripts and benchmarks are exempt.

Usage: check_house.py [--strict] [--build DIR] [TREE]
  TREE: the source tree (default: this one); DIR: its configured build
  (default: TREE/build). --strict is accepted for older callers.
Exits 1 and prints one line per finding (file:line: what is wrong, what to do);
exits 2 when the tree or its build cannot be read.
"""
import functools
import json
import os
import re
import shlex
import subprocess
import sys

from compile_units import search_dirs, unit_sources

FILE_LINES = 1000
FUNCTION_LINES = 150

# True findings of today's tree not mended yet: (file, rule) -> why. Few and precise.
ALLOWED = {
    ("display/VideoSurface.cpp", "guard"):
        "the surface is no window: its last owner, a decoder's card, may let it go on any thread, and its "
        "repaints run inside waits so video goes on; a CUiWorker's posts wait for a wait's end and guard only "
        "an owner that goes on the user-interface thread, so the repaint locks the surface's weak_ptr",
    ("plugins/rtvideo/pages/COSDRectDlg.cpp", "timer"):
        "the overlay box is placed once the dialog is mapped by the X server; the timer's context is the dialog",
    ("net/CDataIoStream.cpp", "sleep"):
        "the close waits (bounded) for the socket stream's steps in flight to drop their references; no event "
        "marks that",
    ("playctrl/tav/CTavPlayCtrl.cpp", "sleep"):
        "the maker's play library writes a snapshot file and tells no one when it is done; bounded",
    ("net/CZevoSocketStream.cpp", "sleep"):
        "SetRingBuffer waits 10 ms turns for a reader or writer to leave the ring it swaps (a spin, not a poll "
        "for news)",
    ("p2p/CPeerConnections.cpp", "sleep"):
        "a full socket buffer (ENOBUFS) and the peer's credit have no event to wait on: 1-10 ms back-offs, "
        "bounded",
    ("platform/SharedRegion.cpp", "sleep"):
        "waits 1 ms turns for the region's creator in another process, bounded; no event crosses processes",
}

args = sys.argv[1:]
build_arg = None
if "--build" in args:
    at = args.index("--build")
    if at + 1 >= len(args):
        args = ["-"]
    else:
        build_arg = args[at + 1]
        del args[at:at + 2]
args = [a for a in args if a != "--strict"]
if len(args) > 1 or any(a.startswith("-") for a in args):
    print("usage: check-house.sh [--strict] [--build DIR] [TREE]", file=sys.stderr)
    sys.exit(2)
root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
build = os.path.abspath(build_arg or os.path.join(root, "build"))
os.chdir(root)


def tracked_files():
    """Every file of the tree: the tracked ones in a git work tree, else all on disk."""
    if os.path.exists(".git"):
        out = subprocess.run(["git", "ls-files"], capture_output=True, text=True, check=True).stdout
        return [p for p in out.split("\n") if p and os.path.isfile(p)]
    found = []
    for folder, dirs, names in os.walk("."):
        dirs[:] = [d for d in dirs if not d.startswith(".") and not d.startswith("build")]
        found += [os.path.relpath(os.path.join(folder, n)) for n in names]
    return sorted(found)


all_files = tracked_files()
files = [p for p in all_files if p.endswith((".cpp", ".h", ".inl"))]
cmake_files = [p for p in all_files if os.path.basename(p) == "CMakeLists.txt" or p.endswith(".cmake")]
try:
    with open("docs/architecture.md", encoding="utf-8") as doc_file:
        doc = doc_file.read()
except OSError:
    print("docs/architecture.md is missing under %s" % root, file=sys.stderr)
    sys.exit(2)
if not os.path.isfile(os.path.join(build, "CMakeCache.txt")):
    print("no configured build at %s: configure it first (cmake -S %s -B %s -G Ninja), or name it with --build"
          % (build, root, build), file=sys.stderr)
    sys.exit(2)


def block(name):
    m = re.search(r"<!-- %s:begin -->(.*?)<!-- %s:end -->" % (name, name), doc, re.S)
    return m.group(1) if m else ""


include_exceptions = set(re.findall(r"`([\w/.]+)` -> `([\w/.]+)`", block("house-exceptions")))
colour_exceptions = set(re.findall(r"`([\w/.]+)`", block("house-colour-exceptions")))
same_name_exceptions = set(re.findall(r"^- `(\w+)`", block("house-same-names"), re.M))
# A private folder or header may be used only from inside the folder above it (its library).
private_folders = re.findall(r"^- `([\w/]+/|[\w/]+\.h)`", block("house-private"), re.M)
# The first column of the thread table: `name` (a trailing * stands for a numbered family).
thread_names = set(re.findall(r"^\|\s*`([^`]+)`", block("house-threads"), re.M))


def exempt(path):
    parts = path.split("/")
    return (parts[0] in ("tests", "fuzzers", "cmake", "scripts", "docs") or "tests" in parts or "bench" in parts
            or "testing" in parts)


# The root's groups, lowest first: a file's group is the folder it stands in.
GROUPS = ["base", "media", "links", "ui", "plugins", "programs"]
# Groups whose folders are include roots (plugins/ is named from the root).
ROOTED_GROUPS = {"base", "media", "links", "ui", "programs"}


def logical(path):
    """A path as includes and the rules name it: without its group folder (base/common/X.h -> common/X.h)."""
    parts = path.split("/", 1)
    return parts[1] if len(parts) == 2 and parts[0] in ROOTED_GROUPS else path


def group_of(path):
    """The group a tree path stands in, or None (tests, scripts, resources and the like)."""
    top = path.split("/", 1)[0]
    return top if top in GROUPS and "/" in path else None


COMMON_BASE = {
    "common/WinTypes.h", "common/ZevoExport.h", "common/TavUnknown.h", "common/TavUnknownImpl.h",
    "common/AtomicAddFetch.h",
}
LEVELS = {
    "common-base": 0, "platform": 1, "palette": 1, "common": 2, "codec": 2,
    "xml": 3, "rtsp": 3, "decode": 3, "platform/ui": 3, "platform/serial": 3,
    "language": 4, "net": 4, "stream": 4, "display": 4, "ftpstream": 4, "p2p": 4,
    "command": 5, "controls": 5, "p2pmanage": 5, "playsdk": 5, "vendor": 5, "recordmkv": 5,
    "device": 6, "nodetree": 6, "collect": 6, "messagewnd": 6, "record": 6,
    "playctrl": 7,
    "pages": 8, "playwnd": 8, "plugins/api": 8, "talk": 8, "player": 8,
    "plugins/kit": 9, "netapi": 9, "indieplayer": 9, "avoiduac": 9,
    "plugins": 10, "simpletool": 10, "resources": 10, "client": 11,
}


def unit(path):
    """The folder a file belongs to for the levels, or None for a folder without a level."""
    path = logical(path)
    if path in COMMON_BASE:
        return "common-base"
    if path.startswith("platform/ui/"):
        return "platform/ui"
    if path.startswith("platform/serial/"):
        return "platform/serial"
    if path.startswith("vendor/audtone/"):
        return "platform"  # the G.711 stand-in stands beside the sound layer; the play engine uses it
    if path.startswith("vendor/"):
        return "vendor"
    for below in ("plugins/kit", "plugins/api"):
        if path.startswith(below + "/"):
            return below
    top = path.split("/")[0]
    return top if top in LEVELS else None


def plugin_of(path):
    """`plugins/<name>/` for a path inside a plug-in, else None (the kit is below the plug-ins, no plug-in)."""
    parts = path.split("/")
    if len(parts) > 2 and parts[0] == "plugins" and parts[1] not in ("kit", "api"):
        return "plugins/%s/" % parts[1]
    return None


def sealed_from(user, target):
    """Why `user` (a path) may not use `target` (a path), or None when it may."""
    user, target = logical(user), logical(target)
    target_plugin = plugin_of(target)
    if target_plugin and plugin_of(user) != target_plugin:
        return "%s belongs to the plug-in %s" % (target, target_plugin)
    for private in private_folders:
        owner = private.rstrip("/").rsplit("/", 1)[0] + "/"
        if target.startswith(private) and not user.startswith(owner):
            return "%s is private to %s" % (private, owner)
    return None


SEALED_ADVICE = ("plug-ins are sealed: move what both need below them (pages/, controls/, a library of "
                 "its own) or use the owner's public interface")

findings = []


def report(path, line, text):
    findings.append("%s:%d: %s" % (path, line, text))


def allowed(path, rule):
    return (logical(path), rule) in ALLOWED


# ---------------------------------------------------------------- reading code
code_token = re.compile(r'R"(\w*)\((?:.|\n)*?\)\1"|"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'|//[^\n]*|/\*(?:.|\n)*?\*/')


def blank(text):
    """The code with comments, strings and characters blanked (lines and columns kept)."""
    return code_token.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)


def without_comments(text):
    """The code with comments blanked, strings kept."""
    return code_token.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)) if m.group(0)[:2] in ("//", "/*")
                          else m.group(0), text)


token_re = re.compile(r"\w+|::|\S")
CLASS_KEYS = {"struct", "class", "union"}
FUNC_TAIL = {")", "const", "override", "noexcept", "final", "volatile", "&", "mutable"}
LOOP_KEYS = {"for", "while", "do"}
SLEEP = re.compile(r"^(?:sleep_for|sleep_until|usleep|nanosleep|msleep|Sleep\w*)$")


def scan(text):
    """Walks the braces of blanked code: yields ('class', line, qualified name),
    ('top class', line, name) for a class (keyword class) at namespace scope,
    ('function', first line, last line) and ('sleep', line, in a loop)."""
    out = []
    text = re.sub(r"^[ \t]*#(?:[^\n]*\\\n)*[^\n]*", lambda m: re.sub(r"[^\n]", " ", m.group(0)), text, flags=re.M)
    tokens = []
    for number, line_text in enumerate(text.split("\n"), 1):
        tokens += [(t, number) for t in token_re.findall(line_text)]
    stack = []  # (kind, name, line)
    head = []
    for index, (tok, line) in enumerate(tokens):
        if tok == "{":
            words = [t for t, _ in head]
            inside_code = any(k in ("function", "block", "loop") for k, _, _ in stack)
            kind, name = "block", ""
            if inside_code:
                kind = "loop" if words and words[0] in LOOP_KEYS else "block"
            elif "namespace" in words:
                kind, name = "namespace", words[words.index("namespace") + 1] if words[-1] != "namespace" else ""
            elif "enum" in words:
                kind = "enum"
            else:
                name = class_name(words)
                if name is not None:
                    kind = "class"
                elif "=" in words or (words and words[-1] in ("return",)):
                    kind = "init"
                elif not words or words[-1] in FUNC_TAIL or (len(words) > 1 and words[-2] == "->"):
                    kind = "function"
                elif ")" in words or "operator" in words:
                    kind = "function"
            if kind == "class" and name:
                scope = [n for k, n, _ in stack if k in ("namespace", "class") and n]
                if all(k in ("namespace", "class") for k, _, _ in stack):
                    out.append(("class", line, "::".join(scope + [name])))
                # A class (not a plain record) at namespace scope: one a header.
                if class_key(words) == "class" and all(k == "namespace" for k, _, _ in stack):
                    out.append(("top class", line, name))
            stack.append((kind, name, line))
            head = []
        elif tok == "}":
            if stack:
                kind, name, first = stack.pop()
                if kind == "function":
                    out.append(("function", first, line))
            head = []
        elif tok == ";":
            head = []
        else:
            if SLEEP.match(tok) and index + 1 < len(tokens) and tokens[index + 1][0] == "(":
                words = [t for t, _ in head]
                in_loop = any(k == "loop" for k, _, _ in stack) or bool(words and words[0] in LOOP_KEYS)
                if any(k == "function" for k, _, _ in stack):
                    out.append(("sleep", line, in_loop))
            head.append((tok, line))
    return out


def class_key_at(words):
    """Where the key of a class head (`class`, `struct` or `union`) stands, not one of its template's
    parameters; None when there is none."""
    depth = 0
    for at, word in enumerate(words):
        if word == "<":
            depth += 1
        elif word == ">":
            depth -= 1
        elif word in CLASS_KEYS and depth == 0 and not (at and words[at - 1] == "enum"):
            return at
    return None


def class_key(words):
    at = class_key_at(words)
    return None if at is None else words[at]


def class_name(words):
    """The name a class head defines (`struct alignas(8) ZEVO_EXPORT Name final : Base`), or None."""
    at = class_key_at(words)
    if at is None:
        return None
    rest = words[at + 1:]
    while rest:
        if rest[0] == "alignas" and len(rest) > 1 and rest[1] == "(":
            rest = rest[rest.index(")") + 1:] if ")" in rest else []
        elif rest[0] == "[" and len(rest) > 1 and rest[1] == "[":
            close = [i for i in range(len(rest) - 1) if rest[i] == "]" and rest[i + 1] == "]"]
            rest = rest[close[0] + 2:] if close else []
        elif re.fullmatch(r"[A-Z][A-Z0-9_]+", rest[0]) and len(rest) > 1 and re.fullmatch(r"\w+", rest[1]):
            rest = rest[1:]  # an export macro
        else:
            break
    if not rest or not re.fullmatch(r"[A-Za-z_]\w*", rest[0]):
        return ""  # an unnamed struct
    if len(rest) == 1 or rest[1] in (":", "final"):
        return rest[0]
    return None  # a specialisation or something else


# ---------------------------------------------------------------- the configured build
def load_json(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def newest(paths):
    return max((os.path.getmtime(p) for p in paths if os.path.exists(p)), default=0)


graph_file = os.path.join(build, "house", "targets.dot")
build_ninja = os.path.join(build, "build.ninja")
if newest([graph_file]) < max(newest(cmake_files), newest([build_ninja])):
    os.makedirs(os.path.dirname(graph_file), exist_ok=True)
    with open(os.path.join(build, "CMakeGraphVizOptions.cmake"), "w", encoding="utf-8") as options:
        options.write("set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)\nset(GRAPHVIZ_GENERATE_DEPENDERS FALSE)\n"
                      "set(GRAPHVIZ_EXTERNAL_LIBS FALSE)\n")
    run = subprocess.run(["cmake", "--graphviz=" + graph_file, "-S", root, "-B", build],
                         capture_output=True, text=True)
    if run.returncode != 0:
        print("cmake could not configure %s:\n%s" % (build, run.stderr[-2000:]), file=sys.stderr)
        sys.exit(2)
    os.utime(graph_file)
commands = load_json(os.path.join(build, "compile_commands.json"))
if commands is None:
    print("%s has no compile_commands.json (CMAKE_EXPORT_COMPILE_COMMANDS)" % build, file=sys.stderr)
    sys.exit(2)


def rel(path):
    """A path inside the source tree (not the build), relative to it, else None."""
    path = os.path.normpath(path)
    if path.startswith(build + os.sep) or not path.startswith(root + os.sep):
        return None
    return os.path.relpath(path, root)


def target_of_output(output):
    """(folder of the CMakeLists, target) of an object path `<folder>/CMakeFiles/<target>.dir/...`."""
    m = re.match(r"(?:(.*)/)?CMakeFiles/([^/]+)\.dir/", output)
    return (m.group(1) or "", m.group(2)) if m else (None, None)


units = []  # {object, target, folder, sources (absolute), quote, dirs}
target_folder = {}
for entry in commands:
    words = entry.get("arguments") or shlex.split(entry["command"])
    source = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    output = entry.get("output") or (words[words.index("-o") + 1] if "-o" in words else "")
    folder, target = target_of_output(output)
    if target is None:
        continue
    target_folder.setdefault(target, folder)
    quote, dirs = search_dirs(words, entry["directory"])
    sources = unit_sources(source)
    units.append({"object": output, "target": target, "folder": folder, "sources": sources,
                  "quote": quote, "dirs": dirs, "file": source})

# ---------------------------------------------------------------- the include graph
include_line = re.compile(r'^[ \t]*#[ \t]*include[ \t]*(?:"([^"\n]+)"|<([^>\n]+)>|(\S.*))', re.M)
parsed_includes = {}


def directives(path):
    """[(line, quoted?, name or None for a computed include)] of a file."""
    if path not in parsed_includes:
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                text = blank_keep_includes(f.read())
        except OSError:
            text = ""
        parsed_includes[path] = [(text.count("\n", 0, m.start()) + 1, m.group(1) is not None,
                                  m.group(1) or m.group(2)) for m in include_line.finditer(text)]
    return parsed_includes[path]


def blank_keep_includes(text):
    return code_token.sub(lambda m: m.group(0) if m.group(0).startswith('"') and "\n" not in m.group(0)
                          else re.sub(r"[^\n]", " ", m.group(0)), text)


resolved_cache = {}
is_file = functools.lru_cache(maxsize=None)(os.path.isfile)


def resolve(path, quoted, name, quote, dirs):
    """The file an include names, found the way the compiler finds it, or None (outside any search path)."""
    # Only a quoted include looks beside its includer first: the others resolve alike from every file.
    key = (os.path.dirname(path), tuple(quote), name, tuple(dirs)) if quoted else (name, tuple(dirs))
    if key not in resolved_cache:
        places = ([os.path.dirname(path)] + quote if quoted else []) + dirs
        found = None
        for place in places:
            candidate = os.path.normpath(os.path.join(place, name))
            if is_file(candidate):
                found = candidate
                break
        resolved_cache[key] = found
    return resolved_cache[key]


# A file no compiled unit reaches is read with the root and the groups as include roots, as CMake sets them.
default_dirs = [root] + [os.path.join(root, g) for g in GROUPS if g in ROOTED_GROUPS]
reach_dirs = {}  # file -> (quote, dirs) of the unit that first reached it
edges = {}  # file -> [(line, target absolute)]


def walk(start, quote, dirs):
    """Every file a unit reaches through readable includes; records the edges."""
    seen = set()
    todo = list(start)
    while todo:
        path = todo.pop()
        if path in seen:
            continue
        seen.add(path)
        reach_dirs.setdefault(path, (quote, dirs))
        for line, quoted, name in directives(path):
            if name is None:
                continue
            found = resolve(path, quoted, name, quote, dirs)
            if found:
                edges.setdefault(path, set()).add((line, found))
                todo.append(found)
    return seen


deps = {}
if os.path.isfile(os.path.join(build, ".ninja_deps")):
    run = subprocess.run(["ninja", "-C", build, "-t", "deps"], capture_output=True, text=True)
    current = None
    for text in run.stdout.split("\n"):
        if text and not text.startswith(" "):
            m = re.match(r"(.+): #deps \d+, deps mtime \d+ \((\w+)\)", text)
            current = m.group(1) if m and m.group(2) == "VALID" else None
            if current:
                deps[current] = []
        elif text.strip() and current:
            deps[current].append(os.path.normpath(os.path.join(build, text.strip())))

for u in units:
    reached = walk([u["file"]] + u["sources"], u["quote"], u["dirs"])
    users = [rel(s) for s in u["sources"] if rel(s)]
    if not users or all(exempt(s) for s in users):
        continue
    for dep in deps.get(u["object"], []):
        name = rel(dep)
        if name and dep not in reached and not exempt(name):
            report(users[0], 1, 'depends on "%s" through an include the check cannot read (a macro or computed '
                   "#include, or a path the compiler resolves otherwise): name the header in a plain #include"
                   % name)

project_files = [os.path.join(root, p) for p in files]
for path in project_files:
    if path not in reach_dirs:
        walk([path], [], default_dirs)


def role_of(path):
    """(plug-in, role folder) of a file of a plug-in: `view`, `dialogs`, `models`, ..., or `.` for the files at its
    top (the table); None outside the plug-ins."""
    parts = path.split("/")
    if not plugin_of(path):
        return None
    return plugin_of(path), parts[2] if len(parts) > 3 else "."


# Includes between two role folders of one plug-in: (plug-in, from, to) -> [(path, line, target)].
role_includes = {}


def note_role_include(path, number, target):
    src, dst = role_of(path), role_of(target)
    if src and dst and src[0] == dst[0] and src[1] != dst[1]:
        role_includes.setdefault((src[0], src[1], dst[1]), []).append((path, number, target))


def folder_name(role):
    return "the top" if role == "." else role + "/"


def check_role_includes():
    """Role folders of a plug-in include one another in one direction only, and models/ include only models/."""
    for (plugin, src, dst), found in sorted(role_includes.items()):
        path, number, target = min(found)
        if src == "models":
            report(path, number, 'include "%s": models/ of a plug-in hold plain logic and include only models/ and '
                   "the libraries below the plug-in; move what it needs into models/ or below" % target)
        back = role_includes.get((plugin, dst, src))
        if not back or src == "models" or dst == "models":
            continue
        # One finding a ring, at the direction with fewer includes (the cheaper one to turn round).
        if (len(found), src) > (len(back), dst):
            continue
        back_path, back_number, _ = min(back)
        report(path, number, 'include "%s" makes a ring between %s and %s of %s (%s:%d includes back): role '
               "folders include one another in one direction; move the shared part to the lower folder (an "
               "owner's interface, a record into models/) or the file to the folder its role names"
               % (target, folder_name(src), folder_name(dst), plugin, back_path, back_number))
    check_longer_role_rings()


def check_longer_role_rings():
    """A ring through three or more role folders (a -> b -> c -> a), which the pairs above do not see: one finding
    a ring, at its first include in path order."""
    edges = {}
    for (plugin, src, dst) in role_includes:
        if src != "models" and dst != "models":
            edges.setdefault(plugin, {}).setdefault(src, set()).add(dst)
    for plugin, graph in sorted(edges.items()):
        rings = set()

        def extend(ring):
            for nxt in sorted(graph.get(ring[-1], ())):
                if nxt == ring[0] and len(ring) >= 3:
                    rings.add(tuple(ring))
                # Each ring once: from its least folder, through folders after it.
                elif nxt > ring[0] and nxt not in ring:
                    extend(ring + [nxt])

        for start in sorted(graph):
            extend([start])
        for ring in sorted(rings):
            steps = [(ring[i], ring[(i + 1) % len(ring)]) for i in range(len(ring))]
            path, number, target = min(min(role_includes[(plugin, a, b)]) for a, b in steps)
            report(path, number, 'include "%s" is part of a ring through %s of %s: role folders include one another '
                   "in one direction; move the shared part to the lowest folder or the file to the folder its role "
                   "names" % (target, " -> ".join(folder_name(r) for r in ring + (ring[0],)), plugin))


def check_include(path, number, target):
    """The level, seal and test rules of one resolved include of `path` (both relative to the tree)."""
    src_unit = unit(path)
    shown = logical(target)  # as the include names it
    if target.startswith("tests/") or "/tests/" in target or "/testing/" in target:
        report(path, number, 'includes test code "%s": deliverables never include tests or test support' % target)
        return
    why = sealed_from(path, target)
    if why:
        report(path, number, 'include "%s": %s; %s' % (shown, why, SEALED_ADVICE))
        return
    note_role_include(path, number, target)
    src_group, dst_group = group_of(path), group_of(target)
    if src_group and dst_group and GROUPS.index(dst_group) > GROUPS.index(src_group):
        report(path, number, 'include "%s" goes up from %s/ into %s/: each group of the root stands only on the '
               "groups below it (%s); move the shared part down" % (shown, src_group, dst_group, " < ".join(GROUPS)))
        return
    dst_unit = unit(target)
    if not src_unit or not dst_unit or dst_unit == src_unit:
        return
    if LEVELS[dst_unit] < LEVELS[src_unit]:
        return
    src_dir, dst_dir = src_unit + "/", dst_unit + "/"
    if (src_dir, dst_dir) in include_exceptions:
        return
    report(path, number, 'include "%s" goes %s: %s/ (level %d) may include only lower levels; move the '
           "shared part down or list `%s` -> `%s` with a reason in docs/architecture.md" %
           (shown, "beside" if LEVELS[dst_unit] == LEVELS[src_unit] else "up", src_unit,
            LEVELS[src_unit], src_dir, dst_dir))


no_level = {}
top_folders = {logical(p).split("/")[0] for p in files if "/" in logical(p)}
for path in files:
    if exempt(path):
        continue
    if unit(path) is None:
        no_level.setdefault(logical(path).split("/")[0], path)
    for number, target in sorted(edges.get(os.path.join(root, path), ())):
        name = rel(target)
        if name:
            check_include(path, number, name)
    for number, quoted, name in directives(os.path.join(root, path)):
        if name is None:
            report(path, number, "computed #include: name the header in a plain #include so the check can read it")
        elif not any(n == number for n, _ in edges.get(os.path.join(root, path), ())):
            # Not found (a file not written yet, or one of another build): read as a path from the root.
            name = os.path.normpath(name)
            if name.split("/")[0] in top_folders:
                check_include(path, number, name)
check_role_includes()
for folder, path in sorted(no_level.items()):
    report(path, 1, "%s/ has no level: give it one in LEVELS (scripts/check_house.py) and in the level table of "
           "docs/architecture.md" % folder)

# ---------------------------------------------------------------- the target graph
def cmake_line(folder, word):
    """The line of a CMakeLists of `folder` that names `word`, for the message (1 when a variable hides it)."""
    path = os.path.join(folder, "CMakeLists.txt") if folder else "CMakeLists.txt"
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, text in enumerate(f, 1):
                if re.search(r"(?<![\w.])%s(?![\w])" % re.escape(word), text.split("#")[0]):
                    return path, number
    except OSError:
        pass
    return path, 1


def test_target(target):
    """A target all of whose compiled sources are tests, benchmarks or test support."""
    sources = [rel(s) for u in units if u["target"] == target for s in u["sources"]]
    sources = [s for s in sources if s]
    return not sources or all(exempt(s) for s in sources)


try:
    with open(graph_file, encoding="utf-8") as graph:
        dot = graph.read()
except OSError:
    dot = ""
node_name = dict(re.findall(r'"(node\d+)"\s*\[\s*label\s*=\s*"([^"]+)"', dot))
node_shape = dict(re.findall(r'"(node\d+)"\s*\[\s*label\s*=\s*"[^"]+",\s*shape\s*=\s*(\w+)', dot))
# An edge is a link (unstyled or solid public, dashed interface, dotted private), except an unstyled one to
# a module, a program or a custom target: that only orders the build (add_dependencies, loaded at run time).
link_edges = {(node_name.get(a), node_name.get(b))
              for a, b, style in re.findall(r'"(node\d+)"\s*->\s*"(node\d+)"\s*(\[\s*style)?', dot)
              if style or node_shape.get(b) not in ("tripleoctagon", "egg", "box")}
# Objects of another target on a link step ($<TARGET_OBJECTS:...>).
try:
    with open(build_ninja, encoding="utf-8", errors="replace") as ninja_file:
        ninja_text = ninja_file.read()
except OSError:
    ninja_text = ""
for m in re.finditer(r"^build [^:\n]+: \w+?_LINKER__(\S+)_[A-Za-z]*(?=\s)([^|\n]*)", ninja_text, re.M):
    user, inputs = m.group(1), m.group(2)
    for obj in inputs.split():
        _, owner = target_of_output(obj)
        if owner and owner != user:
            link_edges.add((user, owner))

for user, used in sorted(e for e in link_edges if None not in e):
    if user not in target_folder or used not in target_folder or test_target(user):
        continue
    folder = target_folder[user]
    if exempt(folder + "/"):
        continue
    why = sealed_from(folder + "/", target_folder[used] + "/")
    if why:
        path, line = cmake_line(folder, used)
        report(path, line, "links %s (defined in %sCMakeLists.txt): %s; %s"
               % (used, target_folder[used] + "/" if target_folder[used] else "", why, SEALED_ADVICE))

for u in units:
    folder = u["folder"]
    if exempt(folder + "/") or test_target(u["target"]):
        continue
    for source in u["sources"]:
        name = rel(source)
        if not name or exempt(name):
            continue
        why = sealed_from(folder + "/", name)
        if why:
            path, line = cmake_line(folder, os.path.basename(name))
            report(path, line, "compiles %s: %s; %s" % (name, why, SEALED_ADVICE))

# ---------------------------------------------------------------- the code rules
colour = re.compile(r'\bRGB\(\s*\d|\bQColor\(\s*\d|\bqRgba?\(\s*\d|\bQColor\(\s*"|\bQColor::(?:from\w+|setNamedColor)\b'
                    r"|\bQt::GlobalColor\b|\bQColorConstants::")
hex_call = re.compile(r"\b(?:QColor|QRgb|ToQColor|ColourOf|fromRgba?|RGB|qRgba?)\s*\(\s*0[xX][0-9a-fA-F]{6}")
hex_colour_value = re.compile(r"\b(?:COLORREF|QRgb)\s+\w+\s*(?:=|\{)\s*0[xX][0-9a-fA-F]{6}")
hex_in_string = re.compile(r"#(?:[0-9a-fA-F]{8}|[0-9a-fA-F]{6}|[0-9a-fA-F]{3})\b")
string_literal = re.compile(r'"(?:[^"\\\n]|\\.)*"')
# Qt::transparent stays allowed: it is no colour but the absence of one (a cleared picture).
qt_colour = re.compile(r"\bQt::(white|black|red|darkRed|green|darkGreen|blue|darkBlue|cyan|darkCyan|magenta|"
                       r"darkMagenta|yellow|darkYellow|gray|darkGray|lightGray|color0|color1)\b")
thread = re.compile(r"\bstd::thread\b(?!::id)|\bstd::jthread\b|\bpthread_create\b|\bstd::async\b|\bQThread::create\b"
                    r"|\bQtConcurrent::run\b|\bnew\s+QThread\b|\bQThreadPool\b"
                    # A class derived from QThread, with or without an access word (a struct's
                    # base is public by default): QThread in a base list, not a QThread:: name.
                    r"|[:,]\s*(?:(?:public|protected|private|virtual)\s+)*(?:::)?QThread\b(?=\s*(?:[{,]|$))")
THREAD_BASE = {"common/ZThreadOwner.h", "common/ZThreadOwner.cpp"}

# Hand-made ways onto the user-interface thread, and what to use instead.
queued_invoke = re.compile(r"\bQMetaObject::invokeMethod\b")
queued_kind = re.compile(r"\bQt::(?:Blocking)?QueuedConnection\b")
zero_timer = re.compile(r"\bQTimer::singleShot\(\s*(?:0|0ms|std::chrono::\w+\(\s*0\s*\))\s*,")
post_event = re.compile(r"\bpostEvent\s*\(")
ui_post = re.compile(r"\b(?:PostToUiThread|CallOnUiThread)\(\s*\[([^\]]*)\]")
worker_post = re.compile(r"(?:\.|->)Post\(\s*\[([^\]]*)\]")
posts = re.compile(r"\b(?:PostToUiThread|CallOnUiThread)\(|(?:\.|->)Post\(")
guard_test = re.compile(r"^[^{]*\{\s*if\s*\(\s*!?\s*(\w+)")
window_test = re.compile(r"^[^{]*\{\s*if\s*\(\s*!?\s*IsWindow\(\s*(\w+)\s*\)")
weak_guard = re.compile(r"\b(\w+)\.lock\(\)")
lambda_start = re.compile(r"\[([^\]]*)\]\s*(?:\([^)]*\)\s*)?(?:mutable\s*)?\{")
guard_pointer = re.compile(r"\b(?:QPointer<[\w:]+>|std::weak_ptr<[\w:]+>)\s*(\w+)\s*[(={]")
member_flag = re.compile(r"(?i)^m_\w*(?:alive|valid|closing|closed)")


def capture_names(captures):
    return {c.split("=")[0].strip().lstrip("&") for c in captures.split(",")} - {"this", ""}


def weak_guarded(captures, rest):
    """Whether a posted call begins by locking a captured weak_ptr to see whether its receiver lives."""
    lock = weak_guard.search(rest[:rest.find("{") + 160] if "{" in rest else "")
    return bool(lock and lock.group(1) in capture_names(captures))


def hand_guarded(captures, rest):
    """Whether a posted call begins by testing a capture (itself or whether it is still a window) or a
    closing flag of its owner."""
    names = capture_names(captures)
    if weak_guarded(captures, rest):
        return True
    window = window_test.match(rest)
    if window and window.group(1) in names:
        return True
    m = guard_test.match(rest)
    if not m:
        return False
    return m.group(1) in names or bool(member_flag.match(m.group(1)))


alive_token = re.compile(r"\b(?:shared_ptr|weak_ptr|make_shared)<\s*(?:bool|(?:std::)?atomic<\s*bool\s*>|"
                         r"(?:std::)?atomic_bool)\s*>")
POST_ADVICE = ("hand-made post to the user-interface thread: hold a CUiWorker (platform/ui/UiWorker.h) and use "
               "its Post, or PostToUiThread (platform/ui/WindowMessage.h)")
ALIVE_ADVICE = ("hand-made alive token: hold a CUiWorker (platform/ui/UiWorker.h) as the owner's last member; its "
                "Post and Run deliver only while the owner lives")

# Each name a thread is started with: the first argument of the thread base's starts, of CUiWorker::Run
# (and the list loaders' Run and Reload over it) and of the bases that name their loop, a literal or a
# constant holding one. A literal followed by + is a family: `name*`.
thread_start = re.compile(
    r"\b(StartNamedThread|RunOnOwnThread|StartDetachedThread|ZThread|KolThread|"
    r"(?:\.|->)(?:Run|Start|Reload)(?:<[^<>()]*>)?)\(\s*"
    r'(?:"([^"]*)"|([A-Za-z_][\w:]*))\s*(\+)?'
    r'|\bCZThreadBase\(\s*[^,()"]+,\s*(?:"([^"]*)"|([A-Za-z_][\w:]*))')
string_constant = re.compile(r'\b(?:const|constexpr)\b[^;=(){}]*?\b(\w+)\s*(?:\[\s*\d*\s*\])?\s*=\s*"([^"]*)"\s*;'
                             r'|^\s*#\s*define\s+(\w+)\s+"([^"]*)"', re.M)

contents = {}
posting_stems = set()
constants = {}
for path in files:
    if exempt(path):
        continue
    try:
        with open(path, encoding="utf-8", errors="replace") as source:
            contents[path] = source.read()
    except OSError:
        continue
    text = without_comments(contents[path])
    if not logical(path).startswith("platform/ui/") and posts.search(text):
        posting_stems.add(os.path.splitext(path)[0])
    for m in string_constant.finditer(text):
        constants.setdefault(m.group(1) or m.group(3), set()).add(m.group(2) if m.group(1) else m.group(4))

defined = {}
for path, whole in contents.items():
    stem = os.path.splitext(path)[0]
    text = without_comments(whole)
    lines = text.split("\n")
    guard_pointers = set(guard_pointer.findall(text))
    in_ui_layer = logical(path).startswith("platform/ui/")
    palette = re.fullmatch(r"palette/\w*Palette\.h", logical(path))
    colour_free = palette or logical(path) in colour_exceptions
    if len(lines) - (1 if lines and lines[-1] == "" else 0) > FILE_LINES:
        report(path, 1, "%d lines, more than %d: split it into classes of one job each, one class per file"
               % (len(lines) - 1, FILE_LINES))
    top_classes = []
    for kind, line, value in scan(blank(whole)):
        if kind == "function" and value - line + 1 > FUNCTION_LINES:
            report(path, line, "function of %d lines, more than %d: split it into named steps (or a table)"
                   % (value - line + 1, FUNCTION_LINES))
        elif kind == "sleep" and value and not allowed(path, "sleep"):
            report(path, line, "sleep in a loop (a poll): wait on an event, a condition or a socket with a time-out "
                   "(CZEvent, std::condition_variable, CEpoll)")
        elif kind == "class" and path.endswith(".h"):
            defined.setdefault(value, []).append((path, line))
        elif kind == "top class" and path.endswith(".h"):
            top_classes.append((line, value))
            if len(top_classes) == 2:
                report(path, line, "second class %s in a header (after %s): one class per header, named after it"
                       % (value, top_classes[0][1]))
    for number, code in enumerate(lines, 1):
        if colour.search(code) and not colour_free:
            report(path, number, "colour literal: name it as a role in a palette header (palette/Palette.h) and use"
                   " Palette::kRole"
                   " (ToQColor(Palette::kRole) where a QColor is needed)")
        if not colour_free and not colour.search(code):
            hexes = (hex_call.search(code) or hex_colour_value.search(code)
                     or any(hex_in_string.search(s) for s in string_literal.findall(code)))
            named = qt_colour.search(code)
            if hexes or named:
                report(path, number, "colour %s outside the palette: name it as a role in a palette header "
                           "(palette/Palette.h) and use Palette::kRole (ToQColor(Palette::kRole) for a QColor)"
                           % ("Qt::" + named.group(1) if named else "in hex"))
        if thread.search(code) and logical(path) not in THREAD_BASE:
            report(path, number, "thread started outside the thread base (%s): start it through CZThreadOwner "
                   "(common/ZThreadOwner.h), or CUiWorker (platform/ui/UiWorker.h) for work of a window"
                   % thread.search(code).group(0).lstrip(":, "))
        if not in_ui_layer:
            statement = " ".join(lines[number - 1:number + 3])
            if queued_invoke.search(code) and queued_kind.search(statement):
                report(path, number, POST_ADVICE + ", not QMetaObject::invokeMethod with a queued connection")
            if zero_timer.search(code) and not allowed(path, "timer"):
                report(path, number, POST_ADVICE + ", not a zero timer")
            if post_event.search(code):
                report(path, number, POST_ADVICE + ", not QCoreApplication::postEvent")
            post = ui_post.search(code)
            worker = worker_post.search(code)
            guarded = post and hand_guarded(post.group(1), statement[statement.find(post.group(0)) + len(post.group(0)):])
            if worker and not guarded:
                post = worker
                guarded = weak_guarded(worker.group(1), statement[statement.find(worker.group(0)) + len(worker.group(0)):])
            if guarded:
                if not allowed(path, "guard"):
                    report(path, number, ALIVE_ADVICE + " (this post checks by hand whether its receiver lives)")
            elif stem in posting_stems:
                # A call made first and posted later: guarded by a QPointer or weak_ptr to its owner.
                for call in lambda_start.finditer(statement):
                    if call.start() >= len(code):
                        break
                    rest = statement[call.end() - 1:]
                    guard = guard_test.match(rest)
                    if guard and guard.group(1) in guard_pointers and hand_guarded(call.group(1), rest):
                        report(path, number, ALIVE_ADVICE + " (this call, posted later, checks by hand whether "
                                   "its receiver lives)")
                        break
            if alive_token.search(code) and stem in posting_stems:
                report(path, number, ALIVE_ADVICE)
        # The name may stand on the line after the call's opening parenthesis.
        for m in thread_start.finditer("\n".join(lines[number - 1:number + 1])):
            if m.start() >= len(code):
                break
            literal, identifier = (m.group(2), m.group(3)) if m.group(1) else (m.group(5), m.group(6))
            if literal is not None:
                names = {literal}
            elif identifier.split("::")[-1] in constants:
                names = constants[identifier.split("::")[-1]]
            else:
                continue  # a name handed on by the thread holders (a parameter), not a constant
            for name in sorted(names):
                if m.group(4):
                    name += "*"
                if name not in thread_names:
                    report(path, number, 'thread "%s" is not in the thread table: add it (name, owner, what it '
                           "does) to the table in docs/architecture.md (Threads), or start it under a listed name"
                           % name)

for name, places in sorted(defined.items()):
    headers = sorted({p for p, _ in places})
    if len(headers) > 1 and name.split("::")[-1] not in same_name_exceptions:
        first = places[0]
        for path, number in places[1:]:
            if path != first[0]:
                report(path, number, "%s is also defined in %s:%d: define it once (in the lower library) and "
                       "include that header" % (name, first[0], first[1]))

if findings:
    print("\n".join(sorted(set(findings), key=lambda f: findings.index(f))))
    print("%d house rule finding(s); see docs/architecture.md (Layering, Threads, Code style)" % len(set(findings)),
          file=sys.stderr)
    sys.exit(1)

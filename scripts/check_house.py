"""The house rules that the compiler does not check (docs/architecture.md).

The rules (a finding fails the check):
  - colour literals (RGB(...), QColor(r, g, b), qRgb), hex colours and Qt
    colour names only in the palette headers,
  - std::thread only in the thread base,
  - each struct or class defined in one header,
  - includes only downwards through the folder levels (the plug-in kit
    `plugins/kit/` stands below the plug-ins),
  - plug-ins sealed: no include, compiled source or CMake link from one
    plug-in into another, nor into a library's private folder,
  - no hand-made posts to the user-interface thread or alive tokens,
  - every thread name in the architecture document's thread table.
Accepted exceptions are listed in docs/architecture.md between markers. Tests,
test support, fuzzers, scripts and benchmarks are exempt.

Usage: check_house.py [--strict] [TREE]   (TREE: the source tree, default: this one)
--strict is what the check does anyway; it is accepted for older callers.
Exits 1 and prints one line per finding (file:line: what is wrong, what to do).
"""
import os
import re
import subprocess
import sys

args = [a for a in sys.argv[1:] if a != "--strict"]
if len(args) > 1 or any(a.startswith("-") for a in args):
    print("usage: check-house.sh [--strict] [TREE]", file=sys.stderr)
    sys.exit(2)
root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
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
cmake_files = [p for p in all_files if os.path.basename(p) == "CMakeLists.txt"]
try:
    with open("docs/architecture.md", encoding="utf-8") as doc_file:
        doc = doc_file.read()
except OSError:
    print("docs/architecture.md is missing under %s" % root, file=sys.stderr)
    sys.exit(2)


def block(name):
    m = re.search(r"<!-- %s:begin -->(.*?)<!-- %s:end -->" % (name, name), doc, re.S)
    return m.group(1) if m else ""


include_exceptions = set(re.findall(r"`([\w/.]+)` -> `([\w/.]+)`", block("house-exceptions")))
colour_exceptions = set(re.findall(r"`([\w/.]+)`", block("house-colour-exceptions")))
same_name_exceptions = set(re.findall(r"^- `(\w+)`", block("house-same-names"), re.M))
# A private folder may be used only from inside the folder above it (its library).
private_folders = re.findall(r"^- `([\w/]+/)`", block("house-private"), re.M)
# The first column of the thread table: `name` (a trailing * stands for a numbered family).
thread_names = set(re.findall(r"^\|\s*`([^`]+)`", block("house-threads"), re.M))


def exempt(path):
    parts = path.split("/")
    return (parts[0] in ("tests", "fuzzers", "cmake", "scripts") or "tests" in parts or "bench" in parts
            or "testing" in parts)


COMMON_BASE = {"common/WinTypes.h", "common/ZevoExport.h", "common/TavUnknown.h", "common/AtomicAddFetch.h"}
LEVELS = {
    "common-base": 0, "platform": 1, "common": 2, "codec": 2,
    "xml": 3, "rtsp": 3, "decode": 3, "platform/ui": 3, "platform/serial": 3,
    "language": 4, "net": 4, "stream": 4, "display": 4, "ftpstream": 4, "p2p": 4,
    "command": 5, "controls": 5, "playsdk": 5, "platform/vendor": 5, "recordmkv": 5,
    "device": 6, "nodetree": 6, "collect": 6, "messagewnd": 6, "record": 6,
    "playctrl": 7,
    "pages": 8, "playwnd": 8, "client": 8, "talk": 8, "player": 8,
    "plugins/kit": 9, "netapi": 9, "indieplayer": 9, "avoiduac": 9,
    "plugins": 10, "simpletool": 10,
}


def unit(path):
    """The folder a file belongs to for the levels, or None for folders outside them."""
    if path in COMMON_BASE:
        return "common-base"
    if path.startswith("platform/ui/"):
        return "platform/ui"
    if path.startswith("platform/serial/"):
        return "platform/serial"
    if path.startswith("platform/vendor/audtone/"):
        return "platform"  # the G.711 stand-in stands beside the sound layer; the play engine uses it
    if path.startswith("platform/vendor/"):
        return "platform/vendor"
    if path.startswith("plugins/kit/"):
        return "plugins/kit"
    top = path.split("/")[0]
    return top if top in LEVELS else None


def plugin_of(path):
    """`plugins/<name>/` for a path inside a plug-in, else None (the kit is below the plug-ins, no plug-in)."""
    parts = path.split("/")
    if len(parts) > 2 and parts[0] == "plugins" and parts[1] != "kit":
        return "plugins/%s/" % parts[1]
    return None


def sealed_from(user, target):
    """Why `user` (a path) may not use `target` (a path), or None when it may."""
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


colour = re.compile(r'\bRGB\(\s*\d|\bQColor\(\s*\d|\bqRgba?\(\s*\d|\bQColor\(\s*"#')
hex_call = re.compile(r"\b(?:QColor|QRgb|ToQColor|ColourOf|fromRgba?|RGB|qRgba?)\s*\(\s*0[xX][0-9a-fA-F]{6}")
hex_colour_value = re.compile(r"\b(?:COLORREF|QRgb)\s+\w+\s*(?:=|\{)\s*0[xX][0-9a-fA-F]{6}")
hex_in_string = re.compile(r"#(?:[0-9a-fA-F]{8}|[0-9a-fA-F]{6}|[0-9a-fA-F]{3})\b")
string_literal = re.compile(r'"(?:[^"\\\n]|\\.)*"')
# Qt::transparent stays allowed: it is no colour but the absence of one (a cleared picture).
qt_colour = re.compile(r"\bQt::(white|black|red|darkRed|green|darkGreen|blue|darkBlue|cyan|darkCyan|magenta|"
                       r"darkMagenta|yellow|darkYellow|gray|darkGray|lightGray|color0|color1)\b")
thread = re.compile(r"\bstd::thread\b(?!::id)")
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
definition = re.compile(r"^(?:struct|class)\s+(?:ZEVO_EXPORT\s+)?(\w+)\s*(?:final\s*)?(?::[^;]*)?\{?\s*$")
THREAD_BASE = {"common/ZThreadOwner.h", "common/ZThreadOwner.cpp"}

# Hand-made ways onto the user-interface thread, and what to use instead.
queued_invoke = re.compile(r"\bQMetaObject::invokeMethod\b")
queued_kind = re.compile(r"\bQt::(?:Blocking)?QueuedConnection\b")
app_single_shot = re.compile(r"\bQTimer::singleShot\(\s*0\s*,\s*(?:qApp|qGuiApp|Q(?:Core|Gui)?Application::instance\(\))")
ui_post = re.compile(r"\b(?:PostToUiThread|CallOnUiThread)\(\s*\[([^\]]*)\]")
guard_test = re.compile(r"^[^{]*\{\s*if\s*\(\s*!?\s*(\w+)")
lambda_start = re.compile(r"\[([^\]]*)\]\s*(?:\([^)]*\)\s*)?(?:mutable\s*)?\{")
guard_pointer = re.compile(r"\bQPointer<[\w:]+>\s*(\w+)\s*[(={]")
member_flag = re.compile(r"(?i)^m_\w*(?:alive|valid|closing|closed)")


def hand_guarded(captures, rest):
    """Whether a posted call begins by testing a capture or a closing flag of its owner."""
    m = guard_test.match(rest)
    if not m:
        return False
    names = {c.split("=")[0].strip().lstrip("&") for c in captures.split(",")} - {"this", ""}
    return m.group(1) in names or bool(member_flag.match(m.group(1)))


alive_token = re.compile(r"\b(?:shared_ptr|weak_ptr|make_shared)<\s*(?:bool|(?:std::)?atomic<\s*bool\s*>)\s*>")
POST_ADVICE = ("hand-made post to the user-interface thread: hold a CUiWorker (platform/ui/UiWorker.h) and use "
               "its Post, or PostToUiThread (platform/ui/WindowMessage.h)")
ALIVE_ADVICE = ("hand-made alive token: hold a CUiWorker (platform/ui/UiWorker.h) as the owner's last member; its "
                "Post and Run deliver only while the owner lives")

# Each name a thread is started with (the first string argument of the thread base's starts, of
# CUiWorker::Run and of the bases that name their loop). A literal followed by + is a family: `name*`.
thread_start = re.compile(
    r"\b(?:StartNamedThread|RunOnOwnThread|StartDetachedThread|ZThread|KolThread|(?:\.|->)(?:Run|Start))\(\s*"
    r'"([^"]*)"\s*(\+)?'
    r'|\bCZThreadBase\(\s*[^,()"]+,\s*"([^"]*)"')

# Files that post to the user-interface thread: a flag of theirs (or of their header) is an alive token.
posting_stems = set()
contents = {}
for path in files:
    if exempt(path):
        continue
    try:
        with open(path, encoding="utf-8", errors="replace") as source:
            contents[path] = source.read().split("\n")
    except OSError:
        continue
    if not path.startswith("platform/ui/") and any(ui_post.search(t) or "PostToUiThread(" in t
                                                    for t in contents[path]):
        posting_stems.add(os.path.splitext(path)[0])

defined = {}
for path, lines in contents.items():
    guard_pointers = set(guard_pointer.findall("\n".join(lines)))
    src_unit = unit(path)
    in_ui_layer = path.startswith("platform/ui/")
    palette = re.fullmatch(r"controls/\w*Palette\.h", path)
    colour_free = palette or path in colour_exceptions
    for number, text in enumerate(lines, 1):
        code = text.split("//")[0]
        if colour.search(code) and not colour_free:
            report(path, number, "colour literal: name it as a role in a palette header (controls/Palette.h) and use"
                   " Palette::kRole"
                   " (ToQColor(Palette::kRole) where a QColor is needed)")
        if not colour_free and not colour.search(code):
            hexes = (hex_call.search(code) or hex_colour_value.search(code)
                     or any(hex_in_string.search(s) for s in string_literal.findall(code)))
            named = qt_colour.search(code)
            if hexes or named:
                report(path, number, "colour %s outside the palette: name it as a role in a palette header "
                           "(controls/Palette.h) and use Palette::kRole (ToQColor(Palette::kRole) for a QColor)"
                           % ("Qt::" + named.group(1) if named else "in hex"))
        if thread.search(code) and path not in THREAD_BASE:
            report(path, number, "std::thread outside the thread base: start it through CZThreadOwner "
                   "(common/ZThreadOwner.h), or CUiWorker (platform/ui/UiWorker.h) for work of a window")
        if not in_ui_layer:
            statement = " ".join(l.split("//")[0] for l in lines[number - 1:number + 3])
            if queued_invoke.search(code) and queued_kind.search(statement):
                report(path, number, POST_ADVICE + ", not QMetaObject::invokeMethod with a queued connection")
            if app_single_shot.search(code):
                report(path, number, POST_ADVICE + ", not a zero timer on the application")
            post = ui_post.search(code)
            if post and hand_guarded(post.group(1), statement[statement.find(post.group(0)) + len(post.group(0)):]):
                report(path, number, ALIVE_ADVICE + " (this post checks by hand whether its receiver lives)")
            elif os.path.splitext(path)[0] in posting_stems:
                # A call made first and posted later: guarded by a QPointer to its owner.
                for call in lambda_start.finditer(statement):
                    if call.start() >= len(code):
                        break
                    rest = statement[call.end() - 1:]
                    guard = guard_test.match(rest)
                    if guard and guard.group(1) in guard_pointers and hand_guarded(call.group(1), rest):
                        report(path, number, ALIVE_ADVICE + " (this call, posted later, checks by hand whether "
                                   "its receiver lives)")
                        break
            if alive_token.search(code) and os.path.splitext(path)[0] in posting_stems:
                report(path, number, ALIVE_ADVICE)
        for m in thread_start.finditer(code):
            name = m.group(1) if m.group(1) is not None else m.group(3)
            if m.group(2):
                name += "*"
            if name not in thread_names:
                report(path, number, 'thread "%s" is not in the thread table: add it (name, owner, what it '
                           "does) to the table in docs/architecture.md (Threads), or start it under a listed name"
                           % name)
        m = include.match(text)
        if m and src_unit:
            target = m.group(1)
            if target.startswith("tests/") or "/tests/" in target or "/testing/" in target:
                report(path, number, 'includes test code "%s": deliverables never include tests or test support' % target)
                continue
            why = sealed_from(path, target)
            if why:
                report(path, number, 'include "%s": %s; %s' % (target, why, SEALED_ADVICE))
                continue
            dst_unit = unit(target)
            if not dst_unit or dst_unit == src_unit:
                continue
            if src_unit in ("plugins", "plugins/kit") and dst_unit == "client" and not target.startswith("client/api/"):
                report(path, number, 'plug-ins and their kit reach the program only through client/api/: "%s" is not there '
                       "(move what the plug-in needs into client/api/)" % target)
                continue
            if LEVELS[dst_unit] < LEVELS[src_unit]:
                continue
            src_dir, dst_dir = src_unit + "/", dst_unit + "/"
            if (src_dir, dst_dir) in include_exceptions:
                continue
            report(path, number, 'include "%s" goes %s: %s/ (level %d) may include only lower levels; move the '
                   "shared part down or list `%s` -> `%s` with a reason in docs/architecture.md" %
                   (target, "beside" if LEVELS[dst_unit] == LEVELS[src_unit] else "up", src_unit,
                    LEVELS[src_unit], src_dir, dst_dir))
        if path.endswith(".h"):
            d = definition.match(text)
            if d and not text.rstrip().endswith(";"):
                defined.setdefault(d.group(1), []).append((path, number))

for name, places in sorted(defined.items()):
    headers = sorted({p for p, _ in places})
    if len(headers) > 1 and name not in same_name_exceptions:
        first = places[0]
        for path, number in places[1:]:
            if path != first[0]:
                report(path, number, "%s is also defined in %s:%d: define it once (in the lower library) and "
                       "include that header" % (name, first[0], first[1]))

# CMake: what each CMakeLists compiles and links. Tests and benchmarks may use anything.
cmake_command = re.compile(r"\b(\w+)\s*\(([^()]*(?:\([^()]*\)[^()]*)*)\)", re.S)
DEFINES = ("add_library", "add_executable", "zevo_shared_library", "zevo_module", "zevo_program")
TEST_COMMANDS = ("zevo_test", "zevo_benchmark", "zevo_fuzzer", "add_test")
LINK_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "LINK_PUBLIC", "LINK_PRIVATE", "debug", "optimized", "general"}


def cmake_commands(path):
    """(command, [(argument, line)]) of a CMakeLists, comments dropped."""
    with open(path, encoding="utf-8", errors="replace") as cmake:
        text = cmake.read()
    text = re.sub(r"#[^\n]*", lambda m: " " * len(m.group(0)), text)
    for m in cmake_command.finditer(text):
        arguments = []
        for a in re.finditer(r"[^\s]+", m.group(2)):
            arguments.append((a.group(0), text.count("\n", 0, m.start(2) + a.start()) + 1))
        yield m.group(1), arguments


target_home = {}  # target -> folder of the CMakeLists that defines it
parsed = {}
for path in cmake_files:
    folder = os.path.dirname(path)
    parsed[path] = list(cmake_commands(path))
    for command, arguments in parsed[path]:
        if command in DEFINES and arguments:
            target_home.setdefault(arguments[0][0], folder + "/")

for path, commands in parsed.items():
    folder = os.path.dirname(path)
    if exempt(path):
        continue
    for command, arguments in commands:
        if command in TEST_COMMANDS:
            continue
        if command == "target_link_libraries":
            names = arguments[1:]
        elif command in ("zevo_shared_library", "zevo_module", "zevo_program"):
            words = [a for a, _ in arguments]
            names = arguments[words.index("LINKS") + 1:] if "LINKS" in words else []
        else:
            names = []
        for name, line in names:
            if name in LINK_KEYWORDS or name not in target_home:
                continue
            why = sealed_from(folder + "/", target_home[name])
            if why:
                report(path, line, "links %s (defined in %sCMakeLists.txt): %s; %s"
                           % (name, target_home[name], why, SEALED_ADVICE))
        for argument, line in arguments:
            if not re.search(r"\.(?:cpp|cc|c|h)$", argument):
                continue
            source = argument.replace("${CMAKE_SOURCE_DIR}/", "/").replace("${PROJECT_SOURCE_DIR}/", "/")
            source = source.replace("${CMAKE_CURRENT_SOURCE_DIR}/", "")
            if "${" in source:
                continue
            source = os.path.normpath(source[1:] if source.startswith("/") else os.path.join(folder, source))
            why = sealed_from(folder + "/", source)
            if why:
                report(path, line, "compiles %s: %s; %s" % (source, why, SEALED_ADVICE))

if findings:
    print("\n".join(findings))
    print("%d house rule finding(s); see docs/architecture.md (Layering, Threads, Code style)" % len(findings),
          file=sys.stderr)
    sys.exit(1)

#!/usr/bin/env bash
# The house rules that the compiler does not check (docs/architecture.md):
#   - colour literals only in the palette headers (controls/*Palette.h),
#   - std::thread only in the thread base,
#   - each struct or class defined in one header,
#   - includes only downwards through the folder levels.
# Accepted exceptions are listed in docs/architecture.md between the
# house-exceptions, house-colour-exceptions and house-same-names markers. Tests, test support,
# fuzzers and benchmarks are exempt. Exits 1 and prints one line per finding
# (file:line: what is wrong, what to do). Usage: scripts/check-house.sh
set -euo pipefail
cd "$(dirname "$0")/.."
command -v python3 >/dev/null || { echo "python3 is missing (Debian package python3)" >&2; exit 2; }
exec python3 - "$@" <<'PY'
import re, subprocess, sys

files = subprocess.run(["git", "ls-files", "*.cpp", "*.h", "*.inl"], capture_output=True, text=True,
                       check=True).stdout.split()
doc = open("docs/architecture.md", encoding="utf-8").read()

def block(name):
    m = re.search(r"<!-- %s:begin -->(.*?)<!-- %s:end -->" % (name, name), doc, re.S)
    return m.group(1) if m else ""

include_exceptions = set(re.findall(r"`([\w/.]+)` -> `([\w/.]+)`", block("house-exceptions")))
colour_exceptions = set(re.findall(r"`([\w/.]+)`", block("house-colour-exceptions")))
same_name_exceptions = set(re.findall(r"^- `(\w+)`", block("house-same-names"), re.M))

def exempt(path):
    parts = path.split("/")
    return (parts[0] in ("tests", "fuzzers", "cmake", "scripts") or "tests" in parts or "bench" in parts
            or "testing" in parts)

COMMON_BASE = {"common/WinTypes.h", "common/ZevoExport.h", "common/TavUnknown.h", "common/AtomicAddFetch.h"}
LEVELS = {
    "common-base": 0, "platform": 1, "common": 2, "codec": 2,
    "xml": 3, "rtsp": 3, "decode": 3, "platform/ui": 3,
    "language": 4, "net": 4, "stream": 4, "display": 4, "ftpstream": 4, "p2p": 4,
    "command": 5, "controls": 5, "playsdk": 5, "platform/vendor": 5, "recordmkv": 5,
    "device": 6, "nodetree": 6, "collect": 6, "messagewnd": 6, "record": 6,
    "playctrl": 7,
    "pages": 8, "playwnd": 8, "client": 8, "talk": 8,
    "plugins": 9,
}

def unit(path):
    """The folder a file belongs to for the levels, or None for folders outside them."""
    if path in COMMON_BASE:
        return "common-base"
    if path.startswith("platform/ui/"):
        return "platform/ui"
    if path.startswith("platform/vendor/audtone/"):
        return "platform"  # the G.711 stand-in stands beside the sound layer; the play engine uses it
    if path.startswith("platform/vendor/"):
        return "platform/vendor"
    top = path.split("/")[0]
    return top if top in LEVELS else None

findings = []
def report(path, line, text):
    findings.append("%s:%d: %s" % (path, line, text))

colour = re.compile(r'\bRGB\(\s*\d|\bQColor\(\s*\d|\bqRgba?\(\s*\d|\bQColor\(\s*"#')
thread = re.compile(r"\bstd::thread\b(?!::id)")
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
definition = re.compile(r"^(?:struct|class)\s+(?:ZEVO_EXPORT\s+)?(\w+)\s*(?:final\s*)?(?::[^;]*)?\{?\s*$")
THREAD_BASE = {"common/ZThreadOwner.h", "common/ZThreadOwner.cpp", "common/StartThread.h", "common/StartThread.cpp"}

defined = {}
for path in files:
    if exempt(path):
        continue
    try:
        lines = open(path, encoding="utf-8", errors="replace").read().split("\n")
    except OSError:
        continue
    src_unit = unit(path)
    for number, text in enumerate(lines, 1):
        code = text.split("//")[0]
        palette = re.fullmatch(r"controls/\w*Palette\.h", path)
        if colour.search(code) and not palette and path not in colour_exceptions:
            report(path, number, "colour literal: name it as a role in a palette header (controls/Palette.h) and use"
                   " Palette::kRole"
                   " (ToQColor(Palette::kRole) where a QColor is needed)")
        if thread.search(code) and path not in THREAD_BASE:
            report(path, number, "std::thread outside the thread base: start it through CZThreadOwner "
                   "(common/ZThreadOwner.h), or CUiWorker (platform/ui/UiWorker.h) for work of a window")
        m = include.match(text)
        if m and src_unit:
            target = m.group(1)
            if target.startswith("tests/") or "/tests/" in target or "/testing/" in target:
                report(path, number, 'includes test code "%s": deliverables never include tests or test support' % target)
                continue
            dst_unit = unit(target)
            if not dst_unit or dst_unit == src_unit:
                continue
            if src_unit == "plugins" and dst_unit == "client" and not target.startswith("client/api/"):
                report(path, number, 'plug-ins reach the program only through client/api/: "%s" is not there '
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

if findings:
    print("\n".join(findings))
    print("%d house rule finding(s); see docs/architecture.md (Layering, Threads, Code style)" % len(findings),
          file=sys.stderr)
    sys.exit(1)
PY

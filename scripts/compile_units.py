"""What the checks read from a build's compile commands, in one place."""
import os
import re


def unit_sources(source):
    """The sources a translation unit compiles: itself, or the members of a unity batch."""
    if "/Unity/unity_" not in source:
        return [source]
    try:
        with open(source, encoding="utf-8") as batch:
            return [os.path.normpath(p) for p in re.findall(r'#include\s+"([^"]+)"', batch.read())]
    except OSError:
        return [source]


def compile_words(words):
    """A compile command's words from the compiler (or its cache) on: a launcher
    that sets the cache's environment first (`env NAME=VALUE ...`) is left out."""
    if words and os.path.basename(words[0]) == "env":
        at = 1
        while at < len(words) and "=" in words[at] and not words[at].startswith("-"):
            at += 1
        return words[at:]
    return words

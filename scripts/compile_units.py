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


def search_dirs(words, directory):
    """(the -iquote folders, the -I and -isystem folders) of a compile command, absolute."""
    quote, dirs = [], []
    for at, word in enumerate(words):
        for flag, into in (("-iquote", quote), ("-I", dirs), ("-isystem", dirs)):
            if word == flag and at + 1 < len(words):
                into.append(os.path.normpath(os.path.join(directory, words[at + 1])))
            elif word.startswith(flag) and len(word) > len(flag) and flag != "-isystem":
                into.append(os.path.normpath(os.path.join(directory, word[len(flag):])))
    return quote, dirs

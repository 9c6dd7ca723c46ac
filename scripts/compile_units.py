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

"""What the source checks share: the tracked C++ files, read once each, and the report."""
import subprocess


def tracked(patterns=()):
    """The tracked files matching `patterns` (all of them when there is none), as repository paths."""
    files = subprocess.run(["git", "ls-files", *patterns], capture_output=True, text=True, check=True)
    return files.stdout.split()


def scan(offending, keep=lambda path: True, patterns=("*.cpp", "*.hpp", "*.h")):
    """Every line `offending(path, text)` finds in the tracked files that `keep` keeps."""
    found = []
    for path in tracked(patterns):
        if not keep(path):
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            found += offending(path, f.read())
    return found


def report(found, failed, passed):
    """Prints the findings and the verdict; the exit status."""
    for line in found:
        print(line)
    print(failed.format(count=len(found)) if found else passed)
    return 1 if found else 0

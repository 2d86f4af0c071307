#!/usr/bin/env python3
"""A feature's root file opens with its table of contents, and the table stays true. The application
library's modules are folders on its floors (libs/quarnel_app/<floor>/<module>/, floors as in
check_layers.py); a module may have parts on several floors, the same folder name under each.

A table of contents is the run of entries below a heading line of a header's opening comment, the
heading being `// Files:`, `// Files in <folder>/:` (the entries then sit in that folder), or a line
ending in `file by file:`. An entry is a line indented by three spaces: the names of one or more
files, separated by ", ", then their description. Lines indented deeper continue a description; a
line opening with "(" is a remark. A name is a path from the header's folder:

    //   state               state.hpp or state.cpp there, or its sub-folder state/
    //   held/               the sub-folder held/
    //   common.*            common.hpp and common.cpp
    //   fade.hpp            that file alone
    //   state (game floor)  state.hpp or state.cpp in the same folder on the game floor: a part of
    //                       the module that lives on another floor names that floor

A floor written after a name belongs to that name alone: `net, state (game floor)` is net here and
state on the game floor.

The check fails for every entry that names no tracked file, saying so when the file is found on
another floor than the one the entry names (or implies); for a floor named that is no floor or is
the header's own; and for a line opening with "// Files" in another form than a heading, whose
entries would go unread. It also fails for every module with parts on several floors whose root
files (the headers with a table in the module's folders, or the header named after the module
beside them) leave out one of its parts on a floor where the module has no root file: the table is
the one place that says where the module's parts are. The first line printed gives the figures.
"""
import posixpath
import re
import sys
from collections import Counter

from check_layers import APP, FLOORS
from source_scan import report, scan, tracked

HEADING = re.compile(r"^//\s*(?:Files(?: in (?P<folder>[\w./-]+/))?:|.*\bfile by file:)\s*$")
ENTRY = re.compile(r"^//   (?P<body>[^\s(].*)$")
CONTINUATION = re.compile(r"^//    +\S|^//   \(")
NAME = re.compile(r"(?P<name>[\w.][\w./*-]*)(?: \((?P<floor>\w+) floor\))?")


def opening_comment(text):
    """The lines of the comment a file opens with, numbered from 1."""
    lines = []
    for number, line in enumerate(text.splitlines(), 1):
        if not line.startswith("//"):
            break
        lines.append((number, line.rstrip()))
    return lines


def stray_headings(text):
    """The lines of an opening comment that open like a table's heading but are none, so the table
    under them would go unread."""
    return [number for number, line in opening_comment(text)
            if line.startswith("// Files") and not HEADING.match(line)]


def entries(text):
    """Every entry of the tables in a header's opening comment: (line, folder, name, floor)."""
    found = []
    folder = None
    for number, line in opening_comment(text):
        heading = HEADING.match(line)
        if heading:
            folder = heading.group("folder") or ""
            continue
        if folder is None:
            continue
        if CONTINUATION.match(line):
            continue
        entry = ENTRY.match(line)
        if not entry:
            folder = None
            continue
        body, pos = entry.group("body"), 0
        while True:
            m = NAME.match(body, pos)
            if not m:
                break
            found.append((number, folder, m.group("name"), m.group("floor")))
            pos = m.end()
            if not body.startswith(", ", pos):
                break
            pos += 2
    return found


def floor_of(rel):
    """The floor of a path below quarnel_app/, None for the umbrella's."""
    top = rel.split("/", 1)[0]
    return top if top in FLOORS else None


def on_floor(rel, floor):
    """The same path below quarnel_app/ on another floor."""
    parts = rel.split("/")
    rest = parts[1:] if parts[0] in FLOORS else parts
    return "/".join([floor, *rest])


def files_named(candidate, known, header):
    """The tracked files a name resolved to `candidate` (below quarnel_app/) stands for. The folder
    that holds `header` and the folders above it stand for nothing: `../video` is video.hpp."""
    path = APP + candidate
    inside = (posixpath.dirname(header) + "/").startswith(candidate.rstrip("/") + "/")
    if candidate.endswith("/"):
        return set() if inside else {k for k in known if k.startswith(path)}
    if candidate.endswith(".*"):
        stem = path[:-2]
        return {k for k in known if k.startswith(stem + ".") and "/" not in k[len(stem):]}
    if path in known:
        return {path}
    return {k for k in known if k in (path + ".hpp", path + ".cpp") or (not inside and k.startswith(path + "/"))}


def resolve(header, folder, name, floor):
    """Where an entry of `header` (below quarnel_app/) points, below quarnel_app/."""
    base = posixpath.join(posixpath.dirname(header), folder)
    if floor:
        base = on_floor(base, floor)
    candidate = posixpath.normpath(posixpath.join(base, name))
    return candidate + "/" if name.endswith("/") else candidate


def check_entries(header, text, known):
    """The findings of one header's tables as (kind, text), and the tracked files they list (None when
    the header has no table)."""
    found = [("heading", f"{APP}{header}:{number}: a heading the check cannot read: write \"// Files:\" or "
                          "\"// Files in <folder>/:\" above the entries") for number in stray_headings(text)]
    listed = set()
    own = floor_of(header)
    table = entries(text)
    for number, folder, name, floor in table:
        where = f"{APP}{header}:{number}: {name}"
        if floor and floor not in FLOORS:
            found.append(("floor", f"{where}: names the floor {floor}, which is none of {', '.join(FLOORS)}"))
            continue
        if floor and floor == own:
            found.append(("floor", f"{where}: names its header's own floor; leave the floor out"))
            continue
        files = files_named(resolve(header, folder, name, floor), known, header)
        listed |= files
        if files:
            continue
        implied = floor or own
        elsewhere = [f for f in FLOORS if f != implied and files_named(resolve(header, folder, name, f), known, header)]
        if elsewhere:
            # Listed all the same: the one fault is the floor left out.
            listed |= files_named(resolve(header, folder, name, elsewhere[0]), known, header)
            found.append(("elsewhere", f"{where}: the file is on the {elsewhere[0]} floor: write "
                                       f"\"{name} ({elsewhere[0]} floor)\""))
        else:
            found.append(("nowhere", f"{where}: names no file: drop the entry or name the file that holds the part now"))
    return found, (listed if table else None)


def split_modules(known):
    """Every module found on more than one floor: {module: {floor: files}}. A module's parts on a
    floor are its folder there and the header and source named after it beside the folder."""
    modules = {}
    for path in known:
        rel = path[len(APP):] if path.startswith(APP) else None
        if rel is None or floor_of(rel) is None or rel.count("/") < 1:
            continue
        floor, rest = rel.split("/", 1)
        if "/" in rest:
            module = rest.split("/", 1)[0]
        elif rest.endswith((".hpp", ".cpp")):
            module = posixpath.splitext(rest)[0]
        else:
            continue
        modules.setdefault(module, {}).setdefault(floor, set()).add(path)
    return {m: floors for m, floors in modules.items() if len(floors) > 1}


def root_of(header, module):
    """Whether a header below quarnel_app/ may be a root file of `module`."""
    folder, file = posixpath.split(header)
    return (posixpath.basename(folder) == module and floor_of(folder) and folder.count("/") == 1) or \
        (file == module + ".hpp" and floor_of(header) and folder.count("/") == 0)


def unlisted(tables, known):
    """The parts of split modules their root files leave out as (kind, text), and the split modules' count.

    `tables` maps each header below quarnel_app/ that has a table to the files it lists."""
    found = []
    modules = split_modules(known)
    for module, floors in sorted(modules.items()):
        roots = sorted(h for h in tables if root_of(h, module))
        if not roots:
            found.append(("rootless", f"{APP}{sorted(floors)[0]}/{module}: has parts on the "
                                      f"{', '.join(sorted(floors))} floors and no root file with a table of contents"))
            continue
        listed = set().union(*(tables[h] for h in roots))
        root_floors = {floor_of(h) for h in roots}
        for floor in FLOORS:
            if floor in root_floors or floor not in floors:
                continue
            for stem in sorted({posixpath.splitext(path)[0] for path in floors[floor] - listed}):
                found.append(("unlisted", f"{stem}: a part of {module} that {APP}{roots[0]} does not list"))
    return found, len(modules)


def check(headers, known):
    """Every finding over `headers` ({path below quarnel_app/: text}) and the count of each kind, with the
    split modules' count under "modules"."""
    found, tables = [], {}
    for header, text in sorted(headers.items()):
        more, listed = check_entries(header, text, known)
        found += more
        if listed is not None:
            tables[header] = listed
    missing, modules = unlisted(tables, known)
    figures = Counter(kind for kind, _ in found + missing)
    figures["modules"] = modules
    return [text for _, text in found + missing], figures


def self_test():
    app = APP
    known = {app + rel for rel in (
        "interface/ui_loot/plugin.hpp", "interface/ui_loot/net.cpp", "interface/ui_loot/net.hpp",
        "interface/ui_loot/feed.cpp", "interface/ui_loot/held/views.hpp", "interface/ui_loot/common.hpp",
        "game/ui_loot/state.hpp", "game/ui_loot/close.cpp", "game/ui_loot/close.hpp",
        "session/ui_loot/places.hpp", "game/vplates.hpp", "game/vplates/plugin.hpp", "session/video.hpp",
        "interface/video/plugin.hpp", "game/sound.hpp", "game/sound/mixer.hpp", "game/sound/zone/plugin.hpp",
        "session/sound/emote_sounds.hpp", "interface/solo/plugin.hpp", "interface/solo/feed.cpp", "lib.hpp",
        "screens/cover.hpp", "screens/cover.cpp", "screens/cover/driver.cpp", "session/cover.hpp",
        "session/CMakeLists.txt", "game/CMakeLists.txt")}
    loot = "interface/ui_loot/plugin.hpp"

    def comment(*lines):
        return "\n".join(lines) + "\n#pragma once\n"

    def table(*lines):
        return comment("// The loot window.", "//", "// Files:", *lines)

    # The kinds of finding each table yields, when it is the only header read.
    cases = [
        (loot, table("//   net      the server's events"), ()),
        (loot, table("//   plugin   this plug-in", "//   feed     the feed"), ()),
        (loot, table("//   net.hpp  the events", "//   feed.cpp  the feed"), ()),
        (loot, table("//   common.*  what the files share", "//   held/  the held views"), ()),
        (loot, table("//   held     the held views (a sub-folder)"), ()),
        (loot, table("//   net, feed, plugin   the module"), ()),
        (loot, table("//   net the server's events, feed and drain"), ()),
        (loot, table("//   state (game floor)   the open loot", "//   places (session floor)  the candidates"), ()),
        (loot, table("//   net, state (game floor), close (game floor)   its parts"), ()),
        ("game/vplates/plugin.hpp", comment("// Files:", "//   ../vplates  the shared records"), ()),
        ("interface/video/plugin.hpp", comment("// Files:", "//   ../video (session floor)  the window"), ()),
        ("game/sound.hpp", comment("// Files in sound/:", "//   mixer, zone  the mixer and zones",
                                   "//   emote_sounds (session floor)  the emotes"), ()),
        (loot, comment("// The loot window, file by file:", "//   net   the events"), ()),
        # A part on another floor, named without its floor, in every spelling of a name.
        (loot, table("//   state    the open loot"), ("elsewhere",)),
        (loot, table("//   close.hpp  the one way to shut the window"), ("elsewhere",)),
        (loot, table("//   net, state, close   the module"), ("elsewhere", "elsewhere")),
        (loot, comment("// The loot window, file by file:", "//   state   the open loot"), ("elsewhere",)),
        ("interface/video/plugin.hpp", comment("// Files:", "//   ../video  the window"), ("elsewhere",)),
        ("game/sound.hpp", comment("// Files in sound/:", "//   emote_sounds  the emotes"), ("elsewhere",)),
        # A floor named where the part is not, an unknown floor, the header's own floor.
        (loot, table("//   places (game floor)   the candidates"), ("elsewhere",)),
        (loot, table("//   state (gaem floor)   the open loot"), ("floor",)),
        (loot, table("//   net (interface floor)   the events"), ("floor",)),
        # Names of files that exist nowhere.
        (loot, table("//   gone     a part since removed"), ("nowhere",)),
        (loot, table("//   net.cpp, feed.hpp, held.hpp   the events, the feed, the views"), ("nowhere", "nowhere")),
        (loot, table("//   net      the events", "//            and more of them", "//   gone   removed"), ("nowhere",)),
        # Continuations, remarks and lines after the table are not entries.
        (loot, table("//   net      the events,", "//            gone and away", "//   (gone: another module)"), ()),
        (loot, table("//   net   the events", "// Systems: gone, away"), ()),
        (loot, table("//   net   the events", "//", "//   gone   a list after the table"), ()),
        (loot, comment("// The loot window:", "//   gone   no heading, no table"), ()),
        (loot, table("//   net   the events") + "//   gone   after the opening comment\n", ()),
        # A heading in another form would leave its table unread.
        ("game/sound.hpp", comment("// Files (quarnel_app/sound/):", "//   gone  the mixer"), ("heading",)),
        (loot, comment("// The loot window.", "// Files: net (the events), gone (removed)"), ("heading",)),
        (loot, comment("// Files for the loot window:", "//   net   the events"), ("heading",)),
    ]
    bad = []
    for header, text, want in cases:
        found, _ = check_entries(header, text, known)
        if tuple(kind for kind, _ in found) != want:
            bad.append(f"{header}: {found} instead of {want} for {text!r}")

    # The parts of split modules their root files leave out: every file on a floor without a root file.
    def left_out(headers):
        headers = {"screens/cover.hpp": cover, "interface/video/plugin.hpp": video, **headers}
        found, _ = check(headers, known)
        return sorted(line.split(":")[0][len(app):] for line in found)

    whole = table("//   net   the events", "//   state (game floor), close (game floor)   the window",
                  "//   places (session floor)   the candidates")
    sound = comment("// Files in sound/:", "//   mixer  the mixer", "//   emote_sounds (session floor)  the emotes")
    cover = comment("// Files:", "//   cover  this plug-in", "//   cover/driver  the driver",
                    "//   cover (session floor)  the state")
    video = comment("// Files:", "//   ../video (session floor)  the window")
    coverage = [
        ({loot: whole, "game/sound.hpp": sound, "screens/cover.hpp": cover}, []),
        ({loot: table("//   net   the events", "//   places (session floor)   the candidates"), "game/sound.hpp": sound},
         ["game/ui_loot/close", "game/ui_loot/state"]),
        ({loot: table("//   net   the events", "//   state (game floor), close (game floor)   the window"),
          "game/sound.hpp": sound}, ["session/ui_loot/places"]),
        # Own-floor files need not be listed, nor the files of a module on one floor.
        ({loot: whole, "game/sound.hpp": sound, "interface/solo/plugin.hpp": table("//   plugin  this plug-in")}, []),
        # A root file on the other floor covers that floor.
        ({loot: table("//   places (session floor)   the candidates"),
          "game/ui_loot/state.hpp": table("//   state, close   the window"), "game/sound.hpp": sound}, []),
        # The header named after the module beside its folders is a root file; a header deeper in the
        # module's folder is not.
        ({loot: whole, "game/sound.hpp": comment("// Files in sound/:", "//   mixer  the mixer")},
         ["session/sound/emote_sounds"]),
        ({loot: whole, "game/sound/zone/plugin.hpp": comment("// Files:", "//   plugin  this plug-in")}, ["game/sound"]),
        # A module's header beside its folder is a part of it: on another floor, the table lists it.
        ({loot: whole, "game/sound.hpp": sound, "screens/cover.hpp": comment("// Files:", "//   cover/driver  driver")},
         ["session/cover"]),
        ({loot: whole, "game/sound.hpp": sound, "interface/video/plugin.hpp": comment("// Files:", "//   plugin  it")},
         ["session/video"]),
        # A split module without a root file is one finding.
        ({"interface/solo/plugin.hpp": table("//   plugin  this plug-in")}, ["game/sound", "game/ui_loot"]),
    ]
    for headers, want in coverage:
        got = left_out(headers)
        if got != want:
            bad.append(f"left out {got} instead of {want} for {sorted(headers)}")
    for line in bad:
        print(f"check_contents self-test: {line}")
    return 1 if bad else 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    known = tracked((APP,))
    headers = dict(scan(lambda path, text: [(path[len(APP):], text)], keep=lambda path: path.startswith(APP) and
                        not path.startswith(APP + "tests/"), patterns=("*.hpp",)))
    found, figures = check(headers, set(known))
    print(f"check_contents: modules with parts on several floors {figures['modules']}, of them without a table "
          f"{figures['rootless']}; entries of files on another floor than they say {figures['elsewhere']}, naming "
          f"no file {figures['nowhere']}, naming a wrong floor {figures['floor']}; parts on other floors left out "
          f"{figures['unlisted']}; headings the check cannot read {figures['heading']}")
    return report(found, "check_contents: {count} finding(s): a table of contents names every file it lists, "
                  "with its floor where the file is on another floor than its root file",
                  "check_contents: every table of contents names existing files and every part on another floor")


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The application library's floors only look down. libs/quarnel_app/<floor>/ holds a floor's sources
and libs/quarnel_app/tests/<floor>/ its tests; whatever of the library stands outside a floor folder
belongs to the umbrella target above them all. A file on a floor may include the library's headers on
its own floor and the floors below, never one of a higher floor or of the umbrella; no other library
under libs/ (nor the engine) includes the application's headers. Every include that breaks this is
printed with both floors, and the check fails when there is one.

An include is judged by the file it lands on, whatever its spelling: a quoted name is looked for in
the including file's folder first, as the compiler does, then each include root the build gives
every target; a name that lands on no tracked file is a system or third-party header and is left out.
"""
import posixpath
import re
import sys

from source_scan import report, scan, tracked

# Bottom first, in the order data flows through the client.
FLOORS = ["session", "render2d", "game", "interface", "screens", "arena", "tools"]
APP = "libs/quarnel_app/"
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')
# The include roots the build gives every target, in its order (cmake/Quarnel.cmake): libs/ and the
# repository root, which is also the engine's parent.
ROOTS = ("libs/", "")
UMBRELLA = "umbrella"


def floor_of_header(rel):
    """The floor of an include path below quarnel_app/ (tests/<floor>/... counts as that floor)."""
    parts = rel.split("/")
    if parts[0] == "tests" and len(parts) > 1:
        parts = parts[1:]
    return parts[0] if parts[0] in FLOORS else UMBRELLA


def floor_of_file(path):
    """The floor of a tracked file, the umbrella for the rest of the library, None outside it."""
    if not path.startswith(APP):
        return None
    return floor_of_header(path[len(APP):])


def rank(floor):
    return len(FLOORS) if floor == UMBRELLA else FLOORS.index(floor)


def resolve(path, name, quoted, known):
    """The tracked file that `#include` of `name` in `path` lands on, None when it lands on none."""
    folders = ((posixpath.dirname(path),) if quoted else ()) + ROOTS
    for folder in folders:
        candidate = posixpath.normpath(posixpath.join(folder, name))
        if candidate in known:
            return candidate
    return None


def offending(path, text, known):
    found = []
    own = floor_of_file(path)
    outside = own is None and path.startswith(("libs/", "engine/"))
    for number, line in enumerate(text.splitlines(), 1):
        m = INCLUDE.match(line)
        if not m:
            continue
        quoted = m.group(1) is not None
        spelled = f'"{m.group(1)}"' if quoted else f"<{m.group(2)}>"
        header = resolve(path, m.group(1) if quoted else m.group(2), quoted, known)
        target = floor_of_file(header) if header else None
        if target is None:
            continue
        if outside:
            found.append(f"{path}:{number}: includes {spelled} ({header}): the application's headers are "
                         "for the application, its programs, tests and benchmarks")
        elif own is not None and rank(target) > rank(own):
            found.append(f"{path}:{number}: includes {spelled} ({header}, floor {target}) from floor {own}")
    return found


def self_test():
    # The tree the cases include from, given as the paths a checkout would track.
    app = "libs/quarnel_app/"
    known = {app + rel for rel in (
        "session/net/a.cpp", "session/net/b.hpp", "session/net/types.hpp", "session/a.cpp",
        "game/player/a.cpp", "game/player/mover.hpp", "interface/ui_chat/feed.cpp", "interface/ui_chat/feed.hpp",
        "screens/login/flow.hpp", "arena/skarrow/a.cpp", "tools/perf/perf.hpp", "lib.cpp", "lib.hpp",
        "tests/session/net/a_test.cpp", "tests/session/net/wire.hpp", "tests/game/road.hpp",
        "tests/screens/road_world.hpp", "tests/arena/skarrow/a_test.cpp")}
    known |= {"libs/quarnel_world/a.cpp", "src/main.cpp", "engine/core/log.hpp"}
    session = app + "session/net/a.cpp"
    session_test = app + "tests/session/net/a_test.cpp"
    cases = [
        ("libs/quarnel_app/session/net/a.cpp", '#include "quarnel_app/session/net/b.hpp"', False),
        ("libs/quarnel_app/game/player/a.cpp", '#include "quarnel_app/session/net/types.hpp"', False),
        ("libs/quarnel_app/session/net/a.cpp", '#include "quarnel_app/game/player/mover.hpp"', True),
        ("libs/quarnel_app/session/net/a.cpp", '#include "quarnel_app/interface/ui_chat/feed.hpp"', True),
        ("libs/quarnel_app/tests/session/net/a_test.cpp", '#include "quarnel_app/tests/screens/road_world.hpp"', True),
        ("libs/quarnel_app/tests/session/net/a_test.cpp", '#include "quarnel_app/session/net/types.hpp"', False),
        ("libs/quarnel_app/lib.cpp", '#include "quarnel_app/tools/perf/perf.hpp"', False),
        ("libs/quarnel_app/interface/ui_chat/feed.cpp", '#include "quarnel_app/tools/perf/perf.hpp"', True),
        ("libs/quarnel_app/arena/skarrow/a.cpp", '#include "quarnel_app/lib.hpp"', True),
        ("libs/quarnel_app/tests/arena/skarrow/a_test.cpp", '#include "quarnel_app/tests/screens/road_world.hpp"', False),
        ("libs/quarnel_world/a.cpp", '#include "quarnel_app/session/net/types.hpp"', True),
        ("src/main.cpp", '#include "quarnel_app/lib.hpp"', False),
        ("libs/quarnel_app/session/a.cpp", '  #  include "quarnel_app/screens/login/flow.hpp"', True),
        # Every spelling that reaches a higher floor's file is caught.
        (session, '#include "libs/quarnel_app/game/player/mover.hpp"', True),
        (session, '#include "../../game/player/mover.hpp"', True),
        (session, '#include <quarnel_app/game/player/mover.hpp>', True),
        (session, '#include <libs/quarnel_app/game/player/mover.hpp>', True),
        (session, '#include"quarnel_app/game/player/mover.hpp"', True),
        (session, '\t#\tinclude\t<quarnel_app/game/player/mover.hpp>', True),
        (session, '#include "../../game/player/mover.hpp"  // the mover\'s state', True),
        (session_test, '#include "../../game/road.hpp"', True),
        (session_test, '#include "quarnel_app/tests/game/road.hpp"', True),
        (session_test, '#include <quarnel_app/tests/game/road.hpp>', True),
        (app + "tests/session/net/a_test.cpp", '#include "libs/quarnel_app/tests/screens/road_world.hpp"', True),
        ("libs/quarnel_world/a.cpp", '#include "../quarnel_app/session/net/types.hpp"', True),
        ("libs/quarnel_world/a.cpp", '#include <quarnel_app/lib.hpp>', True),
        # The same spellings pass where they reach the own floor or one below.
        (app + "game/player/a.cpp", '#include "libs/quarnel_app/session/net/types.hpp"', False),
        (app + "game/player/a.cpp", '#include "../../session/net/types.hpp"', False),
        (app + "game/player/a.cpp", '#include <quarnel_app/session/net/types.hpp>', False),
        (app + "game/player/a.cpp", '#include "mover.hpp"', False),
        (session, '#include "types.hpp"', False),
        (session, '#include "b.hpp"', False),
        (session_test, '#include "wire.hpp"', False),
        (session_test, '#include "../../../session/net/types.hpp"', False),
        (app + "tests/arena/skarrow/a_test.cpp", '#include "../../screens/road_world.hpp"', False),
        (app + "lib.cpp", '#include "tools/perf/perf.hpp"', False),
        ("libs/quarnel_world/a.cpp", '#include "engine/core/log.hpp"', False),
        # Angle brackets search the include roots only, never the including file's folder; a name that
        # lands on no tracked file is a system or third-party header.
        (session, '#include <../../game/player/mover.hpp>', False),
        (session, '#include <gtest/gtest.h>', False),
        (session, '#include "quarnel_app/game/player/absent.hpp"', False),
        (session, '// #include "quarnel_app/game/player/mover.hpp"', False),
    ]
    bad = [(p, line) for p, line, want in cases if bool(offending(p, line, known)) != want]
    for p, line in bad:
        print(f"check_layers self-test: wrong answer for {line} in {p}")
    return 1 if bad else 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    known = set(tracked())
    found = scan(lambda path, text: offending(path, text, known), keep=lambda path: path.startswith(("libs/", "engine/")),
                 patterns=("*.cpp", "*.hpp", "*.h", "*.inc"))
    return report(found, "check_layers: {count} include(s) look up a floor: read through the interface port or a "
                  "state on the lower floor, or move the code to the floor that owns what it reads",
                  "check_layers: every floor looks only down")


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The application library's floors only look down. libs/quarnel_app/<floor>/ holds a floor's sources
and libs/quarnel_app/tests/<floor>/ its tests; whatever of the library stands outside a floor folder
belongs to the umbrella target above them all. A file on a floor may include the library's headers on
its own floor and the floors below, never one of a higher floor or of the umbrella; no other library
under libs/ (nor the engine) includes the application's headers. Every include that breaks this is
printed with both floors, and the check fails when there is one.
"""
import re
import sys

from source_scan import report, scan

# Bottom first, in the order data flows through the client.
FLOORS = ["session", "render2d", "game", "interface", "screens", "arena", "tools"]
APP = "libs/quarnel_app/"
INCLUDE = re.compile(r'^\s*#\s*include\s*"quarnel_app/([^"]+)"')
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


def offending(path, text):
    found = []
    own = floor_of_file(path)
    outside = own is None and path.startswith(("libs/", "engine/"))
    for number, line in enumerate(text.splitlines(), 1):
        m = INCLUDE.match(line)
        if not m:
            continue
        target = floor_of_header(m.group(1))
        if outside:
            found.append(f"{path}:{number}: includes quarnel_app/{m.group(1)}: the application's headers are "
                         "for the application, its programs, tests and benchmarks")
        elif own is not None and rank(target) > rank(own):
            found.append(f"{path}:{number}: includes quarnel_app/{m.group(1)} (floor {target}) from floor {own}")
    return found


def self_test():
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
    ]
    bad = [(p, line) for p, line, want in cases if bool(offending(p, line)) != want]
    for p, line in bad:
        print(f"check_layers self-test: wrong answer for {line} in {p}")
    return 1 if bad else 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    found = scan(offending, keep=lambda path: path.startswith(("libs/", "engine/")),
                 patterns=("*.cpp", "*.hpp", "*.h", "*.inc"))
    return report(found, "check_layers: {count} include(s) look up a floor: read through the interface port or a "
                  "state on the lower floor, or move the code to the floor that owns what it reads",
                  "check_layers: every floor looks only down")


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Ordering labels are declared once as constants; edges name those constants or the functions of
systems (.before<&f>()), never a text written at the edge. This check lists every label written as
text outside a declaration in the tracked C++ files and fails when there is one.

A declaration is a line that declares constants (`constexpr SetLabel Name{"..."}`, also several on one
line) or calls `declare_set("...")`. The engine's own schedule tests use text labels on purpose and
are not checked.
"""
import re
import sys

from source_scan import report, scan

TEXT_LABEL = re.compile(r'\b(?:engine::)?(?:Set|Schedule)?Label\s*\{\s*"')
DECLARATION = re.compile(
    r'^\s*(?:inline\s+|static\s+)*(?:constexpr|const)\s+(?:engine::)?(?:Set|Schedule)?Label\s+\w+\s*(?:\{|=)'
)
EXEMPT = ("engine/ecs/tests/", "engine/app/tests/")


def offending(path, text):
    found = []
    for number, line in enumerate(text.splitlines(), 1):
        code = line.split("//", 1)[0]
        if not TEXT_LABEL.search(code):
            continue
        if DECLARATION.search(code) or "declare_set(" in code:
            continue
        found.append(f"{path}:{number}: {line.strip()}")
    return found


def self_test():
    cases = [
        ('inline constexpr engine::SetLabel ModelVisSet{"quarnel_world::ModelVisSet"};', False),
        ('    static constexpr SetLabel A{"A"}, E{"E"};', False),
        ('inline const engine::SetLabel X = engine::declare_set("X");', False),
        ('        .after(engine::Label{"begin_effect_frame"}));', True),
        ('    app.add_systems(Update, system<&f>().before(Label{"ModelVisSet"}));', True),
        ('    // .after(Label{"old"}) is how it was written', False),
    ]
    bad = [line for line, want in cases if bool(offending("t", line)) != want]
    for line in bad:
        print(f"check_labels self-test: wrong answer for {line}")
    return 1 if bad else 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    found = scan(offending, keep=lambda path: not path.startswith(EXEMPT))
    return report(found, "check_labels: {count} text label(s) outside declarations: declare the set once as a "
                  "constant, or order against the system's function with .before<&f>() / .after<&f>()",
                  "check_labels: every label is declared")


if __name__ == "__main__":
    sys.exit(main())

// The world viewer with a test's own plug-ins on top, chosen on the command line:
//   --fly-check-path  the camera flies out across the tiles and back; the stream figures are logged
//                     at the end
//   --hold-clock      the frame clock stands still until the world has been loaded for ten frames
// Everything else is the viewer's own start-up, loop and report, driven by its variables.
#include <cstdio>
#include <string_view>

#include "engine/app/app.hpp"
#include "quarnel_world/worldview/worldview.hpp"
#include "tests/worldview/harness/check_flight.hpp"
#include "tests/worldview/harness/hold_clock.hpp"

int main(int argc, char** argv) {
    bool fly = false, hold = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--fly-check-path") {
            fly = true;
        } else if (arg == "--hold-clock") {
            hold = true;
        } else {
            std::fprintf(stderr, "usage: %s [--fly-check-path] [--hold-clock]\n", argv[0]);
            return 2;
        }
    }
    return quarnel_world::worldview::run({"0.0.1", "test", "test", "test", "", "test", "", false}, [&](engine::App& app) {
        if (fly) app.add_plugin("worldview_harness::flight_plugin", &worldview_harness::flight_plugin);
        if (hold) app.add_plugin("worldview_harness::hold_clock_plugin", &worldview_harness::hold_clock_plugin);
    });
}

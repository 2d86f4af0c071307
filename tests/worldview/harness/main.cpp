// The world viewer with a test's own plug-ins on top, chosen on the command line:
//   --fly-check-path  the camera flies out across the tiles and back; the stream figures are logged
//                     at the end
// Everything else is the viewer's own start-up, loop and report, driven by its variables.
#include <cstdio>
#include <string_view>

#include "engine/app/app.hpp"
#include "quarnel_world/worldview/worldview.hpp"
#include "tests/worldview/harness/check_flight.hpp"

int main(int argc, char** argv) {
    bool fly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--fly-check-path") {
            fly = true;
        } else {
            std::fprintf(stderr, "usage: %s [--fly-check-path]\n", argv[0]);
            return 2;
        }
    }
    return quarnel_world::worldview::run({"0.0.1", "test", "test", "test", "", "test", "", false}, [&](engine::App& app) {
        if (fly) app.add_plugin("worldview_harness::flight_plugin", &worldview_harness::flight_plugin);
    });
}

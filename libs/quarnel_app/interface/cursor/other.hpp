// The cursor images on the window: the served game's cursor files read once at start-up, the
// payload icons made into cursors on first use, and the image of this frame's cursor put on the
// primary window when it changes.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include "engine/assets/assets.hpp"
#include "engine/assets/handle.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/render/image.hpp"

namespace quarnel_assets {
struct WorldAssets;
}

namespace quarnel_app::cursor::other {

struct CursorImages {
    std::map<std::string, engine::Handle<engine::Image>, std::less<>> by_stem;
};
struct PayloadCursorImages {
    std::map<std::string, engine::Handle<engine::Image>, std::less<>> by_icon;
};

// Reads the cursor files; a missing or broken one is logged and left out.
CursorImages read_cursor_images(const quarnel_assets::WorldAssets& assets, engine::Assets<engine::Image>& images);

// What other::drive remembers: the name last put on the window and the icons that failed.
struct DriveMemory {
    std::optional<std::string> last;
    std::set<std::string, std::less<>> failed;
};

// Start-up: inserts CursorImages when the game data is open.
void setup(engine::World& world);
// Puts this frame's cursor (the payload icon first) on the primary window when it changed.
void drive(engine::World& world);

}  // namespace quarnel_app::cursor::other

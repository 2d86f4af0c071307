// The loading screen: a full-window cover over the world while the world around the player cannot
// be shown yet (entering the world, a worldport or transfer, terrain falling behind the view), or a
// plain black blackout while the client leaves the world. It is the resource LoadingScreen, raised
// and dropped by its own driver; EntryCover counts the frames it has been up in the world.
//
// The state stands on the session floor because the game floor's systems read it (the bindings,
// the player, the sounds, the pipeline warm-up); the plug-in that raises, draws and drops the
// cover is on the screens floor (screens/loading_screen.hpp).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/assets/handle.hpp"
#include "engine/ecs/fwd.hpp"

namespace engine {
struct Image;
}
namespace quarnel_formats::loading_screen {
struct LoadingScreenCatalog;
}

namespace quarnel_app::loading_screen {

struct LoadingScreen {
    // The Map.dbc id the cover was raised for; it picks the art and is cleared when none is found.
    std::optional<uint32_t> map;
    // The local player's position on the previous frame, to recognise a long teleport.
    std::optional<glm::vec3> last_position;
    // Every image decoded for the cover stays for the run, so a map's art is decoded once.
    std::map<std::string, engine::Handle<engine::Image>> backdrops;
    uint32_t ready_frames = 0;
    // The bar's fraction, 0 to 1; it never goes back while the cover stays up.
    float shown = 0;
    // Real elapsed seconds when the cover was last raised, and of the last "waiting" line.
    float raised_at = 0;
    float last_wait_log = 0;
    bool up = false;
    // The server has yet to place the player.
    bool awaiting_snap = false;
    bool art_resolved = false;
    // Black, no art, no bar.
    bool blackout = false;
    // A one-shot cue for the tip feature: false on a world-entry raise, true on every drop.
    std::optional<bool> transition;

    // Raises (or restarts) the cover; the reason is only logged. art_resolved is kept.
    void raise(std::string_view reason, bool awaiting_snap, std::optional<uint32_t> map, float now);
    // The cover drops: down, the tip cue set, the art to be resolved again, no blackout.
    void drop();
};

// Consecutive frames the cover has been up while the client is in the world.
struct EntryCover {
    uint32_t frames = 0;
};

// The loading-screen catalog, present only when LoadingScreens.dbc could be read.
struct LoadingScreenCatalogRes {
    std::shared_ptr<const quarnel_formats::loading_screen::LoadingScreenCatalog> catalog;
};

// Markers of the cover's node tree.
struct LoadingRoot {};
struct LoadingBackdrop {};
struct LoadingBarFill {};
struct LoadingBarBorder {};
struct LoadingTip {};

}  // namespace quarnel_app::loading_screen

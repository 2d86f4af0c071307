// The in-engine cinematic: the server names a sequence of camera shots, the client flies the world
// camera along each shot's path between black fades, framed by a letterbox, and tells the server
// when each shot starts and when the whole cinematic is done. After the last shot the screen stays
// black until the world around the player is presentable again (or the settle budget is spent).
//
// Other modules read `Cinematic` to hold back input, sounds and requests while one plays.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/plugin.hpp"
#include "engine/core/error.hpp"
#include "engine/core/time.hpp"
#include "quarnel_formats/cinematics.hpp"

namespace quarnel_app::net {
struct NetCommands;
}
namespace quarnel_app::screen_fade {
struct ScreenFade;
}

namespace quarnel_app::cinematic {

inline constexpr float kFadeSeconds = 0.25f;
inline constexpr float kSettleSeconds = 8.0f;
inline constexpr float kLetterboxDepth = 900;

// The catalogue of sequences and cameras; present only when the tables loaded.
struct Cinematics {
    quarnel_formats::cinematics::CinematicCatalog catalog;
};

// Time into the current shot.
struct Elapsed {
    std::uint64_t secs = 0;
    std::uint32_t nanos = 0;  // below 1,000,000,000

    void add(engine::Duration d);
    void sub_ms(std::uint32_t ms);
    // Whole milliseconds, saturating at the 32-bit limit.
    [[nodiscard]] std::uint32_t millis() const;
    bool operator==(const Elapsed&) const = default;
};

struct Playing {
    // One loaded path per shot, in shot order; never empty while playing.
    std::vector<quarnel_formats::cinematics::CinematicPath> paths;
    Elapsed elapsed;
    // Drawn from one process-wide counter, one more for every start: with `shot` it tells a new
    // run from the previous one.
    std::uint64_t serial = 0;
    std::size_t shot = 0;
    std::uint32_t sequence = 0;
};

struct Cinematic {
    std::optional<Playing> playing;
    // A sequence that waits for the screen to darken before it starts.
    std::optional<std::uint32_t> pending;
    // Seconds left of the settle budget after a cinematic ended; the screen is held black while set.
    std::optional<float> settle;
    // A stop was asked for while playing: the next frames fade out and end it.
    bool stopping = false;

    [[nodiscard]] bool is_playing() const { return playing.has_value(); }
};

// One of the two letterbox bars.
struct LetterboxBar {};

// Asks for a stop: a playing cinematic fades out and ends; otherwise relinquish at once, and a
// pending one that had begun to darken the screen clears it again (`fade`, when given).
void stop(Cinematic& cinematic, net::NetCommands* commands, screen_fade::ScreenFade* fade = nullptr);
// Ends a playing and a pending cinematic at once, acknowledging each to the server. The fade and
// the settle budget are left alone.
void relinquish(Cinematic& cinematic, net::NetCommands* commands);
// One CompleteCinematic, when there is a server to tell.
void ack(net::NetCommands* commands);

// The state machine, free of the frame's plumbing. Each returns whether it changed `cinematic`.

// A server trigger for sequence `id`.
bool take_trigger(Cinematic& cinematic, const quarnel_formats::cinematics::CinematicCatalog* catalog, std::uint32_t id,
                  net::NetCommands* commands);

using PathLoader =
    std::function<engine::Result<quarnel_formats::cinematics::CinematicPath>(const quarnel_formats::cinematics::CinematicCameraRow&)>;

// Starts the pending sequence once the screen is black (darkening it first). The caller checks
// that the world is there to play in.
bool start_pending(Cinematic& cinematic, screen_fade::ScreenFade& fade,
                   const quarnel_formats::cinematics::CinematicCatalog& catalog, const PathLoader& load,
                   net::NetCommands* commands);

// One frame of a playing or settling cinematic. `presentable`: the world around the player is
// loaded and no loading screen is up. Returns the camera pose of the frame, when one is playing.
struct Drive {
    bool changed = false;
    std::optional<quarnel_formats::cinematics::CinematicPose> pose;
};
Drive drive(Cinematic& cinematic, screen_fade::ScreenFade& fade, engine::Duration dt, bool presentable,
            net::NetCommands* commands);

// Leaving the world: everything dropped without a word to the server, the screen cleared.
void abandon(Cinematic& cinematic, screen_fade::ScreenFade& fade);

// The bar height in logical pixels for a window of that physical size and scale (0 when none).
[[nodiscard]] float letterbox_bar(float physical_width, float physical_height, float scale);

// The camera's engine pose for a sample in the served game's coordinates: the translation and,
// unless eye and target coincide, the rotation.
struct CameraPose {
    std::array<float, 3> translation{};
    std::optional<std::array<float, 4>> rotation;  // w, x, y, z
};
[[nodiscard]] CameraPose camera_pose(const quarnel_formats::cinematics::CinematicPose& sample);

}  // namespace quarnel_app::cinematic

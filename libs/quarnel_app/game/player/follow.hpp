// Auto-follow: each frame the player turns toward the followed unit and is driven forward until it
// comes within the arrive distance, and again once the unit is past the resume distance. Entirely
// local; the movement it causes is streamed like any other. `FollowInput::cancels` is the one test of
// whether the player's own input ends automatic movement; the approach walk uses it too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include <glm/glm.hpp>

#include "engine/core/fwd.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/game/player/state.hpp"

namespace engine {
class App;
}
namespace engine::platform {
struct InputState;
}
namespace quarnel_app::bindings {
struct BindingsState;
}
namespace quarnel_app::player::camera {
struct CameraControl;
}
namespace quarnel_app::player::view {
struct ViewSubject;
}

namespace quarnel_app::target::by_name {
enum class Match : uint8_t;  // PrefixOk (0) or ExactOnly (1), defined with the name search
}

namespace quarnel_app::player::follow {

struct FollowState {
    std::optional<uint64_t> followee;
    std::string followee_name;  // kept for the interface's follow feed
    std::optional<glm::vec3> last_trace_position;
    double last_trace_time = 0;
    bool moving = false;  // driven forward in the last frame (the hysteresis state)

    void start(uint64_t guid, std::string name);
    // Ends following; the name stays until the next start.
    void end() {
        moving = false;
        followee.reset();
    }
};

// A request to follow a unit named by a typed name (matched as `match` says) or by a unit token
// ("target", "party1"); the targeting chain's follow requests answer it.
struct FollowRequest {
    enum class Kind : uint8_t { Name, Token };
    Kind kind = Kind::Token;
    std::string text;
    target::by_name::Match match{};  // for a typed name; PrefixOk unless told otherwise

    static FollowRequest named(std::string name, target::by_name::Match match) {
        return {Kind::Name, std::move(name), match};
    }
    static FollowRequest token(std::string token) { return {Kind::Token, std::move(token), {}}; }
};

// What the cancel test reads, gathered by `FollowInput` (or written by a test).
struct CancelFacts {
    bool movement_held = false;        // MoveForward … StrafeRight
    bool forward_button = false;       // the mouse's Forward button
    bool right_look = false;           // the camera's mouse mode is the right-button look
    bool both_buttons_drive = false;   // both buttons latched, one of them pressed this frame
    bool store_known = false;          // the embodied unit's store could be read; the rest needs it
    bool dead = false;
    bool stunned = false;
    bool viewing_other = false;        // the camera views another unit than the body
};
bool cancels(const CancelFacts& facts, const Player& player);

// The player's own input and the body's state, as a system parameter.
struct FollowInput {
    engine::Option<engine::Res<engine::platform::InputState>> input;
    engine::Option<engine::Res<bindings::BindingsState>> bindings;
    engine::Option<engine::Res<view::ViewSubject>> view;
    engine::Query<const net::ObjectStore&, engine::With<net::Embodied>> embodied;
    engine::Option<engine::Res<camera::CameraControl>> camera;
    using bundle = engine::Bundle<decltype(input), decltype(bindings), decltype(view), decltype(embodied),
                                  decltype(camera)>;

    [[nodiscard]] CancelFacts facts() const;
    // True when the player's own input or state ends automatic movement.
    [[nodiscard]] bool cancels(const Player& player) const { return follow::cancels(facts(), player); }
};

// Turns `current` toward `desired` by at most rate × dt along the shortest way; returns the new
// angle (not wrapped) and the difference that remains.
std::pair<float, float> steer(float current, float desired, float rate, float dt);

// The arrive and resume distances at a run speed: 3·k and 4.5·max(k, 1), k = speed / 7.
float arrive_distance(float run_speed);
float resume_distance(float run_speed);

// The per-frame steering, given the followee's position (none: gone).
struct FollowFrame {
    float dt = 0;
    double now = 0;
    float run_speed = 7.0f;
    bool cancels = false;
    std::optional<glm::vec3> followee;
    bool trace = false;
};
void steer(FollowState& state, Player& player, const FollowFrame& frame);

void steer_follow(engine::Option<engine::Res<engine::FrameTime>> time, engine::Res<MoveSpeed> speed,
                  engine::Res<net::GuidIndex> index, engine::Query<const engine::Transform&> transforms,
                  FollowInput input, engine::ResMut<FollowState> state, engine::ResMut<Player> player);

// QUARNEL_FOLLOW_TRACE present with any value (read once, again only after the environment seam
// changes).
bool follow_trace_on();

// Inserts `FollowState` and registers `FollowRequest`.
void plugin(engine::App& app);

}  // namespace quarnel_app::player::follow

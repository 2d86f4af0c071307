// Idle handling: the time of the player's last input, and what long idleness does. Five minutes
// without any keyboard, mouse-button, wheel or mouse-motion input sit the character down (when it
// is free to sit) and mark it AFK; thirty minutes log out. The clock is the real clock (time since
// the program started), passed in, so the rules run on any clock.
//
// Systems: stamp_input every frame before the interface input set; idle_handler every frame after
// it, inside the in-world gate, right after movement_clears_afk (away.hpp).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/time.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/input_state.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/interface/ui_chat/away.hpp"

namespace quarnel_app::net {
struct NetCommands;
}
namespace quarnel_app::player {
struct StandStateRequest;
}
namespace quarnel_app::ui_logout {
struct LogoutState;
}
namespace quarnel_app::ui_script {
class InstalledHost;
}
namespace quarnel_app::ui_chat::feed {
struct ChatLog;
}
namespace quarnel_app::player::follow {
struct FollowState;
}
namespace quarnel_app::player::approach {
struct Approach;
}

namespace quarnel_app::ui_chat::idle {

inline constexpr std::chrono::seconds kMarkAfter{300};
inline constexpr std::chrono::seconds kLogoutAfter{1800};

// Unit flags bits.
inline constexpr uint32_t kUnitInCombat = 0x80000;
inline constexpr uint32_t kUnitOnTaxi = 0x100000;
// The stand state asked for when the character sits down.
inline constexpr uint8_t kSit = 1;

// The real-clock time of the last input; zero at start. It only grows.
struct LastInput {
    engine::Duration at{0};
};

// Whether this frame had input: a key press or release that is no auto-repeat, a mouse button, the
// wheel, or mouse motion.
bool had_input(std::span<const engine::platform::KeyboardInput* const> keys, size_t mouse_buttons, size_t wheels,
               glm::vec2 motion);

// The player's state the idle rules read.
struct IdleBody {
    uint32_t unit_flags = 0;
    uint8_t stand_state = 0;
    uint32_t mount_display = 0;
    bool following = false;
    bool approaching = false;

    bool operator==(const IdleBody&) const = default;
};

// The body as the player's object store, the follow state and the walk to a target show it; a
// missing follow or approach state counts as neither.
IdleBody idle_body(const net::ObjectStore& player, const player::follow::FollowState* follow,
                   const player::approach::Approach* approach);

struct IdleFacts {
    engine::Duration now{0};  // the real clock
    engine::Duration last_input{0};
    std::optional<IdleBody> player;  // none without a player object
    bool logout_pending = false;
};

// What one frame of the idle rules asks for.
struct IdleOutcome {
    std::vector<std::string> lines;  // system lines, in order
    bool sit = false;                // write a sit stand-state request
    bool logout = false;             // queue the interface's logout request
    std::optional<std::string> afk;  // send the AFK chat command with this text

    bool operator==(const IdleOutcome&) const = default;
};

// The whole seconds since the last input; none when the last input lies in the future.
std::optional<int64_t> idle_seconds(engine::Duration now, engine::Duration last_input);

// The five- and thirty-minute rules. Without a script host (`host` null) nothing happens. The
// logout is asked every frame until it is pending; the sit while the character is free to sit and
// not yet sitting; AFK is marked once, the mirror then says away.
IdleOutcome idle_step(const IdleFacts& facts, away::AfkMirror& mirror, const UiScript* host);

// Stamps `LastInput` with the real clock when this frame had input.
void stamp_input(engine::Res<engine::RealTime> clock, engine::ResMut<LastInput> last,
                 engine::MessageReader<engine::platform::KeyboardInput> keys,
                 engine::MessageReader<engine::platform::MouseButtonInput> buttons,
                 engine::MessageReader<engine::platform::MouseWheel> wheels,
                 engine::Option<engine::Res<engine::platform::InputState>> input);

// The player's object with the follow and approach states, as the idle rules read them.
struct IdleBodySource {
    using Player = engine::Query<const net::ObjectStore&, engine::With<net::SelfPlayer>>;
    Player player;
    engine::Option<engine::Res<player::follow::FollowState>> follow;
    engine::Option<engine::Res<player::approach::Approach>> approach;
    using bundle = engine::Bundle<Player, engine::Option<engine::Res<player::follow::FollowState>>,
                                  engine::Option<engine::Res<player::approach::Approach>>>;

    // None without a player object.
    [[nodiscard]] std::optional<IdleBody> body();
};

// Runs the idle rules of this frame: their lines become local system lines, the sit a stand-state
// request, the logout the interface's Logout request and a mark the AFK chat command.
void idle_handler(engine::Res<engine::RealTime> clock, engine::Res<LastInput> last,
                  engine::Option<engine::NonSend<ui_script::InstalledHost>> host, IdleBodySource body,
                  engine::ResMut<away::AfkMirror> mirror, engine::ResMut<feed::ChatLog> log,
                  engine::Option<engine::ResMut<net::NetCommands>> commands,
                  engine::MessageWriter<player::StandStateRequest> stand,
                  engine::Option<engine::Res<ui_logout::LogoutState>> logout);

}  // namespace quarnel_app::ui_chat::idle

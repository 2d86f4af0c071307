// What the interface asks of the guild. Once per frame, after the interface's input, the drain takes
// the guild requests the interface queued, applies the local ones (selection, offline filter, sort
// order, notes, a declined or accepted invitation) to the guild state and sends the others to the
// server. Roster requests go out at most every ten seconds of real time, unless the roster is known
// to be stale; rank names and rank counts are kept within what the server accepts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/ui_guild/state.hpp"
#include "quarnel_ui/script/guild/state.hpp"

namespace engine {
class RealTime;
}
namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_guild::feed {

// Seconds between two roster requests.
inline constexpr double kRosterInterval = 10.0;
// The longest rank name the server takes (it drops a client that sends a longer one), in characters.
inline constexpr size_t kRankNameChars = 15;
// A rank is added only below ten ranks and deleted only above five.
inline constexpr size_t kMinRanks = 5;

// The name itself when it has at most 15 characters (Unicode scalar values, not bytes); otherwise
// none, with a warning.
[[nodiscard]] std::optional<std::string> capped_rank_name(std::string_view name);

// Changes a member's public note (officer note when `officer`) and sends it, unless it already reads
// so. The member is the one the 1-based row of the last pushed order names; when the interface also
// named the member it saw on that row and the row now holds someone else, the named member's note is
// changed instead. A row or member that is not there drops the request.
void set_note(GuildState& state, ::quarnel_app::net::NetCommands* commands, uint32_t row, std::string note,
              bool officer, const std::optional<std::string>& member = std::nullopt);

// One queued request, at real time `now` (seconds).
void handle_request(GuildState& state, ::quarnel_app::net::NetCommands* commands, double now,
                    const quarnel_ui::script::guild::GuildRequest& request);

// Takes every queued guild request, in queue order. Without an interface it does nothing.
void drain_guild(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host, engine::ResMut<GuildState> state,
                 engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands,
                 engine::Option<engine::Res<engine::RealTime>> clock);

}  // namespace quarnel_app::ui_guild::feed

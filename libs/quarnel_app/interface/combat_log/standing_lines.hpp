// The chat lines of a standing delta, written in the session's own turn through its standings seam
// (the chat plug-in, owner of the chat log, installs them), so that they stand in arrival order
// among the frame's other chat lines.
#pragma once

#include <span>

#include "engine/ecs/fwd.hpp"

namespace quarnel_protocol::messages {
struct FactionStanding;
}
namespace quarnel_app::net {
struct Reputations;
}

namespace quarnel_app::combat_log {

// The reputation-change lines of `updates` against the standings `before` them, named from the
// world's faction catalog when it is loaded, queued on the world's chat log.
void write_standing_lines(engine::World& world, std::span<const quarnel_protocol::messages::FactionStanding> updates,
                          const net::Reputations& before);

}  // namespace quarnel_app::combat_log

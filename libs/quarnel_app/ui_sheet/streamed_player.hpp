// Finding a player in view by name: the streamed-in player units are matched by their cached
// names, so a name typed by the player (or sent by the server) reaches the unit on screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/ecs/fwd.hpp"

namespace quarnel_app::ui_sheet {

// The GUID of a streamed-in player unit whose cached name is `name` (the whole name, ASCII letter
// case ignored); none while no such unit is in view or its name is not known yet.
std::optional<uint64_t> streamed_player_named(engine::World& world, std::string_view name);

}  // namespace quarnel_app::ui_sheet

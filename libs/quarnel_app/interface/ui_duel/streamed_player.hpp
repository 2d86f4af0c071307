// Finding a player in view by name: the streamed-in players are matched by their cached names, so a
// name typed by the player reaches the unit on screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/types.hpp"

namespace quarnel_app::ui_duel {

// The GUID of a streamed-in player (a GUID of the index that is not 0 and has its high 16 bits clear)
// whose cached name is `name`, ASCII letter case ignored; the server is not asked. Of two players of
// that name either may be found; none while no such player is in view or his name is not known.
[[nodiscard]] std::optional<uint64_t> streamed_player_named(std::string_view name,
                                                            const ::quarnel_app::net::GuidIndex& index,
                                                            const names::NameCache& names);

}  // namespace quarnel_app::ui_duel

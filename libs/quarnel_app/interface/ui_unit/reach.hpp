// Unit reach: for every GUID the interface's unit tokens name, how far the unit stands from the
// player (squared, in square yards) and whether it is a player the local player may not attack.
// The script host cannot measure distances, so its interact-distance and inspect checks compare
// this table, handed over anew each frame, with their own thresholds.
#pragma once

#include <cstdint>
#include <map>

#include <glm/vec3.hpp>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/ui_unit/tokens.hpp"
#include "quarnel_ui/script/examine/state.hpp"

namespace quarnel_ui::script {
class UiScript;
}
namespace quarnel_app::target::relations {
struct Factions;
}

namespace quarnel_app::ui_unit {

using UnitReach = quarnel_ui::script::inspect::UnitReach;

// Players' GUIDs run from 1 to 2^48 - 1; anything with high bits set is a creature, pet or object.
[[nodiscard]] constexpr bool is_player_guid(uint64_t guid) { return guid >= 1 && guid < (uint64_t{1} << 48); }

// The squared distance of two translations, each coordinate widened to 64 bits before the
// difference: (dx² + dz²) + dy².
[[nodiscard]] double squared_distance(const glm::vec3& a, const glm::vec3& b);

using ReachPlayer = engine::Query<const engine::Transform&, const net::ObjectStore&, engine::With<net::SelfPlayer>>;
using ReachTransforms = engine::Query<const engine::Transform&>;

// Every frame: the table of the held GUIDs that can be located, empty without the player.
void feed_unit_reach(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm, UnitTokens tokens,
                     ReachPlayer player, ReachTransforms transforms,
                     engine::Option<engine::Res<target::relations::Factions>> factions,
                     engine::Option<engine::Res<net::Reputations>> reputations);

}  // namespace quarnel_app::ui_unit

// Rank normalisation: a spell button keeps the highest rank of its spell's rank chain that the player
// knows. When the bar or the known spells change, every spell button on a lower (or unknown) rank of a
// chain whose higher rank is known moves to that rank, locally and on the server.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ecs/fwd.hpp"

namespace quarnel_formats::skill_lines {
class SkillLineCatalog;
}
namespace quarnel_app::net {
struct NetCommands;
}
namespace quarnel_app::ui_spellbook {
struct SkillLines;
}

namespace quarnel_app::ui_action {

struct PlayerActions;

struct RankUpgrade {
    uint8_t button = 0;
    uint32_t old_spell = 0;
    uint32_t new_spell = 0;
    bool operator==(const RankUpgrade&) const = default;
};

// The spell buttons whose highest known rank differs from the spell on them, in the button map's
// order; macro and item buttons never.
[[nodiscard]] std::vector<RankUpgrade> rank_upgrades(const PlayerActions& actions,
                                                     const quarnel_formats::skill_lines::SkillLineCatalog& skills);

// While the bar's change is not yet consumed, moves each upgradable button to its highest known rank
// and tells the server with SetActionButton. The change stays flagged as it was: the action bar feed
// that runs next rebuilds from the edited buttons.
void normalize_action_ranks(engine::ResMut<PlayerActions> actions,
                            engine::Option<engine::Res<ui_spellbook::SkillLines>> skills,
                            engine::ResMut<::quarnel_app::net::NetCommands> commands);

}  // namespace quarnel_app::ui_action

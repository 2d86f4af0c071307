/*
 * Works in two passes: the first only reads the bar and lists the moves, the second applies them
 * to the buttons and sends one command per move. Because the list is separate, the button map is
 * not edited while it is being walked.
 */
#include "quarnel_app/interface/ui_action/ranks.hpp"

#include "engine/core/log.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/game/ui_spellbook/skill_lines.hpp"
#include "quarnel_formats/skill_lines.hpp"

namespace quarnel_app::ui_action {

// The session's namespace, named in full: the module's own `net` would hide it.
namespace qnet = ::quarnel_app::net;

std::vector<RankUpgrade> rank_upgrades(const PlayerActions& actions,
                                       const quarnel_formats::skill_lines::SkillLineCatalog& skills) {
    std::vector<RankUpgrade> out;
    for (const auto& [index, button] : actions.buttons) {
        if (button.type != kActionSpell) continue;
        const auto best = skills.highest_known_rank(button.action, actions.known_spells);
        // With spell 100 on a button and 102 as the highest known rank, the entry is {index, 100,
        // 102}. Once the button holds 102 it yields no entry, so repeated runs settle.
        if (best && *best != button.action) out.push_back({index, button.action, *best});
    }
    return out;
}

void normalize_action_ranks(engine::ResMut<PlayerActions> actions,
                            engine::Option<engine::Res<ui_spellbook::SkillLines>> skills,
                            engine::ResMut<qnet::NetCommands> commands) {
    if (!skills || !actions.get().changed) return;
    const auto upgrades = rank_upgrades(actions.get(), (*skills)->catalog);
    // The bar is opened for editing only when there is something to move.
    if (upgrades.empty()) return;
    PlayerActions& bar = actions.edit();
    for (const RankUpgrade& u : upgrades) {
        // The lookup cannot miss, since the keys were read from this same map just above.
        ActionButton& button = bar.buttons.at(u.button);
        // The new spell must be stored before the send, because packed_action reads it from the
        // button.
        button.action = u.new_spell;
        engine::log::info("ui_action: bar slot {} rank-normalized {} -> {}", u.button, u.old_spell, u.new_spell);
        // A send the closed writer channel gives back is not retried.
        (void)commands.bypass_change_detection().send(
            qnet::ClientCommand::make<qnet::ClientCommandKind::SetActionButton>(u.button, packed_action(button)));
    }
}

}  // namespace quarnel_app::ui_action

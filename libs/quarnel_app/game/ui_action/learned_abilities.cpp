/*
 * Searches the known spells once for each of the three abilities and hands the results to the
 * resource, which the system refreshes from the player's actions and the spell table.
 */
#include "quarnel_app/game/ui_action/learned_abilities.hpp"

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"

namespace quarnel_app::ui_action {

namespace {

std::optional<uint32_t> highest_with_effect(const std::set<uint32_t>& known, const Spells& spells, uint32_t effect) {
    // The set ascends, so walking it backwards makes the first match the highest id; ids without a
    // row or with another first effect are passed over.
    for (auto it = known.rbegin(); it != known.rend(); ++it)
        if (const auto* row = spells.get(*it); row && row->effect_kinds[0] == effect) return *it;
    return std::nullopt;
}

}  // namespace

LearnedAbilities learned_abilities(const std::set<uint32_t>& known_spells, const Spells& spells) {
    return {highest_with_effect(known_spells, spells, kEffectSkinning),
            highest_with_effect(known_spells, spells, kEffectInsignia),
            highest_with_effect(known_spells, spells, kEffectFeedPet)};
}

void track_learned_abilities(engine::Res<PlayerActions> actions, engine::Option<engine::Res<Spells>> spells,
                             engine::ResMut<LearnedAbilities> learned) {
    // Without a spell table the last result stays.
    if (!spells) return;
    if (!actions.is_changed() && !(*spells).is_changed()) return;
    learned.set_if_neq(learned_abilities(actions->known_spells, **spells));
}

}  // namespace quarnel_app::ui_action

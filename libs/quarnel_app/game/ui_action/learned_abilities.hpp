// The spells the player knows for three click actions: skinning a corpse, taking a corpse's insignia
// and feeding the pet. Each is the highest known spell id whose first effect does it; the tracking
// system writes the resource only when one of them changes, so its readers see real changes only.
#pragma once

#include <cstdint>
#include <optional>
#include <set>

#include "engine/ecs/fwd.hpp"

namespace quarnel_app::ui_action {

struct PlayerActions;
struct Spells;

// First effects of the three actions.
inline constexpr uint32_t kEffectSkinning = 95;
inline constexpr uint32_t kEffectInsignia = 116;
inline constexpr uint32_t kEffectFeedPet = 101;

struct LearnedAbilities {
    std::optional<uint32_t> skinning;
    std::optional<uint32_t> insignia;  // taking a corpse's insignia
    std::optional<uint32_t> feed_pet;
    bool operator==(const LearnedAbilities&) const = default;
};

// The three abilities among the known spells, each the highest id whose catalog row exists and whose
// first effect matches.
[[nodiscard]] LearnedAbilities learned_abilities(const std::set<uint32_t>& known_spells, const Spells& spells);

// Follows the known spells (and the spell table) into `LearnedAbilities`: runs only when either changed
// since its last run and writes only when a result differs.
void track_learned_abilities(engine::Res<PlayerActions> actions, engine::Option<engine::Res<Spells>> spells,
                             engine::ResMut<LearnedAbilities> learned);

}  // namespace quarnel_app::ui_action

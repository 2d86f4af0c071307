#include "quarnel_app/ui_action/spells.hpp"

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_assets/world_assets.hpp"

namespace quarnel_app::ui_action {

engine::Result<Spells> read_spells(const quarnel_formats::chain::Chain& chain) {
    auto catalog = quarnel_formats::spells::load_spell_catalog(chain);
    if (!catalog) return std::unexpected(std::move(catalog.error()));
    Spells spells{std::move(*catalog), {}};
    if (auto ranges = quarnel_formats::spells::ranges::load_spell_ranges(chain))
        spells.ranges = std::move(*ranges);
    else
        engine::log::warn("ui_action: SpellRange.dbc failed to load — no spell has a range limit: {}",
                          ranges.error().to_string());
    return spells;
}

void load_spells(engine::World& world) {
    const auto* assets = world.res<quarnel_assets::WorldAssets>();
    if (!assets || !assets->chain) return;
    auto spells = read_spells(*assets->chain);
    if (!spells) {
        engine::log::warn("ui_action: Spell.dbc failed to load — no spell can be cast or targeted: {}",
                          spells.error().to_string());
        return;
    }
    world.insert_resource(std::move(*spells));
}

}  // namespace quarnel_app::ui_action

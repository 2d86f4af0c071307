/*
 * Loads the table of environmental damage visuals into a resource and turns landings from a great
 * enough height into kit requests for the unit that landed. The landing system plays nothing until
 * the loader has put the table in place.
 */
#include "quarnel_app/game/creature_anim/dust.hpp"

#include "engine/core/log.hpp"

namespace quarnel_app::creature_anim::env_damage {

namespace {
const engine::log::Target kLog{"quarnel_app::creature_anim::env_damage"};
}

void load_env_damage_table(engine::Commands commands,
                           engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    if (!assets || !(*assets)->chain) return;
    auto table = quarnel_formats::environmental_damage::load_environmental_damage(*(*assets)->chain);
    if (!table) {
        engine::log::warn(kLog, "anim: EnvironmentalDamage.dbc failed to load (no fall-damage dust): {}",
                          table.error());
        return;
    }
    commands.insert_resource(EnvDamageTable{std::move(*table)});
}

void hard_landing_dust(engine::MessageReader<HardLanding> landings, engine::Option<engine::Res<EnvDamageTable>> table,
                       engine::ResMut<PlaySeq> seq, engine::MessageWriter<KitPush> kits) {
    // Read before the table check, so landings that come while there is no table are passed over,
    // not played late.
    const auto list = landings.read();
    if (!table) return;
    for (const HardLanding* l : list) {
        // The limit itself is excluded: 13.0 raises nothing, 13.1 does. Written as a negated
        // comparison, the test also skips a height that is not a number.
        if (!(l->height > kDustHeight)) continue;
        const auto kit = (*table)->table.kit_id(quarnel_formats::environmental_damage::EnvironmentalDamageTable::kFalling);
        if (!kit) continue;
        engine::log::debug(kLog, "anim: hard landing ({:.1f} yd) → predicted dust kit {}", l->height, *kit);
        kits.write(KitPush{l->entity, seq->next(), *kit});
    }
}

}  // namespace quarnel_app::creature_anim::env_damage

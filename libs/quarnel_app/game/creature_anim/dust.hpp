// A puff of dust where a unit lands from a high fall, and the table of visual kits per kind of
// environmental damage that both the landing and the server's damage reports play.
#pragma once

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/creature_tables.hpp"

namespace quarnel_app::creature_anim::env_damage {

struct EnvDamageTable {
    quarnel_formats::environmental_damage::EnvironmentalDamageTable table;
};

// Falls of this height or less raise no dust.
inline constexpr float kDustHeight = 13.0f;

void load_env_damage_table(engine::Commands commands,
                           engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets);
void hard_landing_dust(engine::MessageReader<HardLanding> landings, engine::Option<engine::Res<EnvDamageTable>> table,
                       engine::ResMut<PlaySeq> seq, engine::MessageWriter<KitPush> kits);

}  // namespace quarnel_app::creature_anim::env_damage

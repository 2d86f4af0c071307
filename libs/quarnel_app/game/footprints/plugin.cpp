#include "quarnel_app/game/footprints/plugin.hpp"

#include <vector>

#include "engine/app/app.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/footprints/footprints.hpp"
#include "quarnel_app/game/footprints/prints.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace quarnel_app::footprints {

void FootprintsPlugin::build(engine::App& app) {
    app.init_resource<Footprints>();
    app.add_message<creature_anim::AnimSoundEvent>();
    app.add_message<quarnel_world::terrain::MapChange>();
    app.add_systems(engine::Startup,
                    engine::system<&load_ink>("quarnel_app::footprints::load_ink").after(quarnel_assets::AssetSet));
    std::vector<engine::SystemConfigs> frame;
    frame.push_back(engine::system<&clear_footprints_on_map_change>("quarnel_app::footprints::clear_footprints_on_map_change"));
    frame.push_back(engine::system<&spawn_footprints>("quarnel_app::footprints::spawn_footprints"));
    app.add_systems(engine::Update,
                    engine::SystemConfigs(std::move(frame)).chain().in_set(quarnel_world::schedule::WorldStage::Present));
    app.init_resource<quarnel_world::lane::EffectQuads>();
    app.add_systems(engine::PostUpdate, engine::system<&push_footprints>("quarnel_app::footprints::push_footprints")
                                            .in_set(quarnel_world::billboard::BillboardPlace)
                                            .after<&quarnel_world::lane::begin_effect_frame>());
}

}  // namespace quarnel_app::footprints

/*
 * Registers the entity systems, with the resources and messages they need, and fixes their order
 * within the frame. visuals_chain holds the order of the visuals as a table, and visuals_sequence
 * turns that table into one chained group, which build places in EntityVisualsSet after the
 * network stage. The other systems are ordered against that set, against world stages or against
 * single systems of other plug-ins. finish settles who furnishes the shared model forms, which
 * depends on whether the terrain plug-in is there.
 */
#include "quarnel_app/game/entities/plugin.hpp"

#include <functional>
#include <map>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/mesh.hpp"
#include "engine/anim/player.hpp"
#include "quarnel_app/game/creature_anim/playback.hpp"
#include "quarnel_app/game/creature_anim/spell_visual.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/game/aura_visual/chain.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/dressing/plugin.hpp"
#include "quarnel_app/game/entities/equipment/attach_types.hpp"
#include "quarnel_app/game/entities/attach.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/entities/chain_beam.hpp"
#include "quarnel_app/game/entities/collision_height.hpp"
#include "quarnel_app/game/entities/conform.hpp"
#include "quarnel_app/game/entities/corpse.hpp"
#include "quarnel_app/game/entities/dest_fx.hpp"
#include "engine/assets/server.hpp"
#include "quarnel_app/game/creature_anim/spell_visual.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/game/entities/live_display.hpp"
#include "quarnel_app/game/entities/messages.hpp"
#include "quarnel_app/game/entities/missile.hpp"
#include "quarnel_app/game/entities/mount.hpp"
#include "quarnel_app/game/entities/selection.hpp"
#include "quarnel_app/game/entities/skin_composite.hpp"
#include "quarnel_app/game/entities/spell_fx.hpp"
#include "quarnel_app/game/entities/spell_fx_instances.hpp"
#include "quarnel_app/game/entities/spell_fx_lifecycle.hpp"
#include "quarnel_app/game/entities/wmo_props.hpp"
#include "quarnel_app/game/entities/world_units.hpp"
#include "quarnel_app/session/transport/components.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/game/player/view.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_assets/wmo/model.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/doodad_anim/mat_anim.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/lighting/interior/classify.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/model_mat/fade_systems.hpp"
#include "quarnel_world/model_mat/visibility.hpp"
#include "quarnel_world/placements/forms.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/terrain/plugin.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace quarnel_app::entities {

namespace {

// Gives systems with different parameter lists one common signature, name in and configs out, so
// that the table below can hold them as plain function pointers. The system itself is fixed by the
// template argument, and the name is handed over at set-up.
template <auto F>
engine::SystemConfigs make_member(std::string full_name) {
    return engine::system<F>(std::move(full_name));
}

// The display build is a set of its own, which the world's furnish is ordered before.
engine::SystemConfigs make_display_models(std::string full_name) {
    return make_member<&selection::update_display_models>(std::move(full_name)).in_set(DisplayBuildSet);
}

}  // namespace

// The position in this table is the order of running: a step starts when the one before it has
// finished. Members that share a step have no order among themselves unless the step ends in true,
// as the last one does. move_missiles stands before spawn_missiles, so a missile launched in this
// frame is first moved in the next one. Moving a row therefore changes what later steps find in
// the same frame.
const std::vector<VisualsStep>& visuals_chain() {
    // Built on the first call and kept for the life of the program, so the returned reference, and
    // a span made from it, stay valid.
    static const std::vector<VisualsStep> steps = {
        {{{"resolve_equipment", &make_member<&dressing::resolve_equipment>},
          {"resolve_corpse_equipment", &make_member<&dressing::resolve_corpse_equipment>}}},
        {{{"resolve_spell_fx", &make_member<&spell_fx::resolve_spell_fx>}}},
        {{{"move_missiles", &make_member<&missile::move_missiles>}}},
        {{{"spawn_missiles", &make_member<&missile::spawn_missiles>}}},
        {{{"arm_ground_effects", &make_member<&dest_fx::arm_ground_effects>},
          {"spawn_ground_bursts", &make_member<&dest_fx::spawn_ground_bursts>},
          {"tick_shard_emitters", &make_member<&dest_fx::tick_shard_emitters>}}},
        {{{"update_display_models", &make_display_models}}},
        {{{"build_glue_preview", &make_member<&dressing::build_glue_preview>}}},
        {{{"build_glue_pet", &make_member<&dressing::build_glue_pet>}}},
        {{{"build_dressup_preview", &make_member<&dressing::build_dressup_preview>}}},
        {{{"attach_entity_visuals", &make_member<&dressing::attach_entity_visuals>}}},
        {{{"resolve_wmo_gameobject_props", &make_member<&wmo_props::resolve_wmo_gameobject_props>}}},
        {{{"spawn_wmo_gameobject_props", &make_member<&wmo_props::spawn_wmo_gameobject_props>}}},
        {{{"attach_held_items", &make_member<&dressing::attach_held_items>}}},
        {{{"attach_item_glows", &make_member<&dressing::attach_item_glows>},
          {"attach_spell_fx", &make_member<&spell_fx::attach_spell_fx>}}},
        {{{"attach_missile_models", &make_member<&missile::attach_missile_models>},
          {"attach_ground_fx_models", &make_member<&dest_fx::attach_ground_fx_models>},
          {"tend_world_plants", &make_member<&spell_fx::tend_world_plants>}}},
        {{{"tick_fx_tint", &make_member<&spell_fx::tick_fx_tint>}}},
        {{{"fire_fx_anim_events", &make_member<&spell_fx::fire_fx_anim_events>},
          {"advance_fx_anim", &make_member<&spell_fx::lifecycle::advance_fx_anim>}}},
        {{{"redress_player_looks", &make_member<&dressing::redress_player_looks>},
          {"pose_corpses", &make_member<&corpse::pose_corpses>}}},
        {{{"reseat_mounts", &make_member<&mount::reseat_mounts>}}},
        {{{"refresh_live_display", &make_member<&live_display::refresh_live_display>},
          {"tick_scale_ease", &make_member<&live_display::tick_scale_ease>},
          {"heal_rig_starved", &make_member<&live_display::heal_rig_starved>}},
         true},
    };
    return steps;
}

// Builds two levels of groups: the members of a step form an inner group, chained on request, and
// the steps form the outer group, which is chained in any case. The world is needed for reporting
// a table entry without a system.
engine::SystemConfigs visuals_sequence(engine::World& world, std::span<const VisualsStep> chain) {
    std::vector<engine::SystemConfigs> steps;
    for (const VisualsStep& step : chain) {
        std::vector<engine::SystemConfigs> members;
        for (const ChainMember& m : step.systems) {
            // The table holds short names; the entry "reseat_mounts" is registered as
            // "quarnel_app::entities::reseat_mounts".
            std::string full = "quarnel_app::entities::" + std::string(m.name);
            // An empty system under its name would pass every test of the order and show nothing:
            // the table is wrong, and the set-up says so.
            if (!m.make) {
                world.report_error(engine::ErrorContext::Kind::SetUp, std::move(full),
                                   engine::Error("the visuals chain lists this member without its system"));
                // The rest of the step is still registered. The name was moved into the report and
                // must not be used after it.
                continue;
            }
            members.push_back(m.make(std::move(full)));
        }
        engine::SystemConfigs g(std::move(members));
        if (step.chained) g.chain();
        steps.push_back(std::move(g));
    }
    engine::SystemConfigs all(std::move(steps));
    // This chain links whole steps, not members: both equipment resolvers must finish before
    // resolve_spell_fx starts, though neither waits for the other.
    all.chain();
    return all;
}

namespace {

namespace WorldStage = quarnel_world::schedule::WorldStage;

// The displays' own run of the world's furnish: a function of its own, so that an edge against the
// world's furnish_model_forms means the terrain's registration alone.
void furnish_display_forms(engine::World& w) { quarnel_world::placements::furnish_model_forms(w); }

// The conform reads poses and casts against the collision world of any unit: it keeps the whole
// world, with its smoothing state kept per system.
void conform_units_each_frame(engine::World& w, engine::Local<conform::ConformState> state) {
    conform::conform_units(w, *state);
}

}  // namespace

void EntitiesPlugin::build(engine::App& app) {
    engine::World& w = app.world();
    // Runs between the two stages, so it sees what the network stage applied in this frame, and
    // the input stage sees what it publishes.
    app.add_systems(engine::Update, engine::system<&world_units::publish_world_units>("quarnel_app::entities::publish_world_units")
                                        .after(WorldStage::Net)
                                        .before(WorldStage::Input));
    w.init_resource<skin_composite::SkinComposites>();
    w.init_resource<corpse::BonesModels>();
    w.init_resource<SpellFx>();
    w.init_resource<spell_fx::FxTintAnims>();
    // spawn_missiles takes this resource as a plain ResMut, unlike SpellFx, which it takes as an
    // Option, so it has to exist before the first update.
    w.init_resource<missile::PendingMissiles>();
    w.init_resource<quarnel_world::placements::ModelForms>();
    app.add_message<quarnel_world::terrain::MapChange>();
    // spawn_missiles and move_missiles both write these two messages, so they are registered here
    // along with the systems.
    app.add_message<missile::MissileSound>();
    app.add_message<missile::MissileMiss>();
    // What the missiles and beams read and write of the animation plug-in's, for apps without it.
    w.init_resource<creature_anim::PlaySeq>();
    app.add_message<creature_anim::MissileSpawn>();
    app.add_message<creature_anim::AnimSoundEvent>();
    app.add_message<creature_anim::CastEvent>();
    app.add_message<creature_anim::DefenseAnim>();
    app.add_message<creature_anim::ChainProcPlay>();
    app.add_message<creature_anim::SpellKitFx>();
    app.add_message<dest_fx::GroundBurst>();
    // Written by the ground effects too; registering again where the routing registers it is harmless.
    app.add_message<creature_anim::SpellKitSound>();
    app.add_message<DisplaySwapped>();
    dressing::plugin(app);

    app.add_systems(engine::Startup,
                    engine::system<&setup_entities>("quarnel_app::entities::setup_entities").after(quarnel_assets::AssetSet));
    app.add_systems(engine::Update, engine::system<&selection::evict_display_caches>("quarnel_app::entities::evict_display_caches"));
    app.add_systems(engine::Update, engine::system<&selection::scope_entity_art>("quarnel_app::entities::scope_entity_art"));
    // The upper bound matters for mounts: reseat_mounts, inside the visuals, reads a rider's
    // selection::Arrival and hands its seconds on to the mount it spawns.
    app.add_systems(engine::Update, engine::system<&selection::stamp_arrivals>("quarnel_app::entities::stamp_arrivals")
                                        .after(WorldStage::Net)
                                        .before(EntityVisualsSet));
    // Placed between the eviction and the visuals: it works on what is left after this frame's
    // eviction, and the visuals find its results in the same frame.
    app.add_systems(engine::Update, engine::system<&skin_composite::land_skin_composites>("quarnel_app::entities::land_skin_composites")
                                        .after<&selection::evict_display_caches>()
                                        .after(WorldStage::Net)
                                        .before(EntityVisualsSet));
    app.add_systems(engine::Update,
                    engine::system<&collision_height::stamp_collision_heights>("quarnel_app::entities::stamp_collision_heights")
                        .after(WorldStage::Net));
    // Putting the whole sequence in EntityVisualsSet lets other systems name the set instead of a
    // single step: before the set means before the first step, and after it means after the last.
    app.add_systems(engine::Update, visuals_sequence(w, visuals_chain()).in_set(EntityVisualsSet).after(WorldStage::Net));
    // In the set but not in the chain: what is ordered around the set holds for the beams too, but
    // they have no order against the single steps.
    app.add_systems(engine::Update, engine::system<&chain_beam::spawn_chain_beams>("quarnel_app::entities::spawn_chain_beams")
                                        .in_set(EntityVisualsSet)
                                        .after(WorldStage::Net));
    // Runs late in the frame, after the systems that begin the effect frame, build the joint
    // palette and finalize the rig worlds, so it works with this frame's results and not the last
    // frame's.
    app.add_systems(engine::PostUpdate,
                    engine::system<&chain_beam::simulate_chain_beams>("quarnel_app::entities::simulate_chain_beams")
                        .in_set(quarnel_world::billboard::BillboardPlace)
                        .after<&quarnel_world::lane::begin_effect_frame>()
                        .after<&quarnel_world::billboard::billboard_joint_palette>()
                        .after<&quarnel_world::billboard::finalize_rig_worlds>());
    // It must come before the propagation, so that a local transform changed here reaches the
    // world transforms in the same frame. The conform nodes that reseat_mounts spawns or removes
    // in Update are settled by then.
    app.add_systems(engine::PostUpdate, engine::system<&conform_units_each_frame>("quarnel_app::entities::conform_units")
                                            .before(engine::labels::TransformPropagate));
    // The order decides which writer has the last word: this system follows the interior
    // classification, the visibility set and the render fade, and the fade of the player's own
    // model comes after it.
    app.add_systems(engine::Update, engine::system<&world_units::apply_unit_mat_alpha>("quarnel_app::entities::apply_unit_mat_alpha")
                                        .after<&quarnel_world::lighting::interior::classify_entity_interior>()
                                        .after(quarnel_world::model_mat::ModelVisSet)
                                        .after<&quarnel_world::model_mat::apply_render_fade>()
                                        .before<&quarnel_app::player::view::apply_self_model_fade>());
    // The aura procedures come from the creature animation's chain, which runs before the visuals:
    // after them, an aura is served in the frame it lands. The message is also the creature
    // animation's; the aura chain reads it either way.
    app.add_message<creature_anim::AuraProc>();
    // Sits between the unit alpha and the player's own fade, so that both edges around it hold: it
    // finds the alpha already applied, and the self fade still runs after it.
    app.add_systems(engine::Update, aura_visual::aura_chain()
                                        .after(EntityVisualsSet)
                                        .after<&world_units::apply_unit_mat_alpha>()
                                        .before<&quarnel_app::player::view::apply_self_model_fade>());
}

// The choice is made here and not in build, so that it does not depend on whether the terrain
// plug-in was added before or after this one.
void EntitiesPlugin::finish(engine::App& app) {
    // The displays draw the world's shared model forms. The terrain plug-in furnishes them every
    // frame, live or not, and the display build follows its furnish; an app without the terrain
    // furnishes them here instead, before the display build.
    if (app.is_plugin_added<quarnel_world::terrain::TerrainPlugin>()) {
        // Only the display build gets this edge. The steps before it in the chain may run before
        // the furnish, while those after it wait for it through the chain.
        app.configure_sets(engine::Update,
                           engine::sets({DisplayBuildSet}).after<&quarnel_world::placements::furnish_model_forms>());
        // Without this return the forms would be furnished a second time in each frame.
        return;
    }
    // This edge is wider than the one above: the furnish comes before the whole visuals set, and
    // so also before the display build inside it. The wrapper keeps it distinct from the terrain's
    // registration of the same function.
    app.add_systems(engine::Update, engine::system<&furnish_display_forms>("quarnel_app::entities::furnish_display_forms")
                                        .after(WorldStage::Net)
                                        .before(EntityVisualsSet));
}

}  // namespace quarnel_app::entities

// The cost per frame of three-model kits on 100 units: cast events routed into kit messages by
// route_cast_visuals, filed by resolve_spell_fx and spawned by attach_spell_fx (each frame's kit
// replaces the last one's models on the same points); the same without the routing (the kit
// messages written directly); and, as the baseline, attach_effect_visuals alone building the same
// 300 models on bare roots (and despawning them again, as the replacement does).
#include <benchmark/benchmark.h>

#include <vector>

#include "quarnel_app/tests/game/entities/fx_resources.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/creature_anim/spell_visual.hpp"
#include "quarnel_app/game/creature_anim/spell_visual_route.hpp"
#include "quarnel_app/game/entities/attach.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/entities/equipment/attach_types.hpp"
#include "quarnel_app/game/entities/spell_fx.hpp"
#include "quarnel_app/game/entities/spell_fx_instances.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/game/weapon_trail/messages.hpp"
#include "quarnel_formats/spells/catalog.hpp"
#include "quarnel_world/doodad_anim/lanes.hpp"
#include "quarnel_world/mat_anim_table.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_world/rig_palette.hpp"

namespace {

namespace ent = quarnel_app::entities;
namespace fx = quarnel_app::entities::spell_fx;
namespace mm = quarnel_world::model_mat;
namespace anim = quarnel_app::creature_anim;
constexpr int kUnits = 100;
const char* const kPaths[] = {"Spells\\A.m2", "Spells\\B.m2", "Spells\\C.m2"};
constexpr uint16_t kPoints[] = {15, 16, 19};
// These ids form a chain that the routing follows: spell 133 has visual 7, whose cast kit is 70.
constexpr uint32_t kSpell = 133, kVisual = 7, kKit = 70;

// Holds what all three benchmarks need. The spell and visual tables are added separately, since
// only the routing benchmark looks anything up in them.
void add_world(engine::World& w) {
    fx::testing::insert_fx_resources(w);
    w.insert_resource(ent::SpellFx{});
    w.add_message<anim::SpellKitFx>();
}

// Three joints, three plain parts (one with a colour curve) and a clip: a small spell effect. No
// emitter: without the particle simulation a drained emitter is never taken away, and the world
// would grow from frame to frame.
ent::display::DisplayModel effect(engine::World& w) {
    // Each call adds three new meshes and three new materials to the world's stores. The kit
    // benchmarks call it once per path, giving nine of each, while the baseline calls it once and
    // builds all its models from that one description.
    ent::display::DisplayModel d;
    std::vector<ent::display::EntityPart> parts;
    for (int i = 0; i < 3; ++i) {
        ent::display::EntityPart p;
        p.mesh = w.res_mut<engine::Assets<engine::Mesh>>()->add(engine::Mesh{});
        p.material = w.res_mut<mm::MaterialStore>()->add(mm::ModelMaterial{});
        p.batch.submesh = std::make_shared<const quarnel_m2::models::types::RenderSubmesh>();
        parts.push_back(std::move(p));
    }
    // The curve runs from red at 0 s to blue at 1 s and then loops. Only the first part gets it,
    // so one part in three has a colour to animate and the other two stay plain.
    auto curve = std::make_shared<quarnel_m2::models::key_anim::KeyAnim<quarnel_m2::Vec3>>();
    curve->keys = {{0.0f, {1, 0, 0}}, {1.0f, {0, 0, 1}}};
    curve->loop_len = 1.0f;
    parts[0].batch.colour_global = curve;
    d.parts = std::move(parts);
    quarnel_assets::model::ModelJoint base, mid, tip;
    // Parents are indices into the pivots list, so the joints form a chain: tip (2) hangs on mid
    // (1), which hangs on base (0). The order in the list below must match these numbers.
    mid.parent = 0;
    tip.parent = 1;
    d.pivots = {base, mid, tip};
    quarnel_assets::model::anims::ModelAnimations anims;
    anims.clips.resize(1);
    anims.clips[0].node = 1;
    anims.clips[0].duration = 1.0f;
    d.animations = anims;
    d.scalar_flag = 1;
    d.scalar_value = 5.0f;
    return d;
}

// One spell whose visual's cast kit names the three models on its first three slots.
void add_route_tables(engine::World& w) {
    namespace sv = quarnel_formats::spell_visual;
    sv::SpellVisualCatalog::Kits kits;
    sv::VisualKit kit;
    // Effect ids 900 to 902 join the kit to the path table filled below: slot 2 holds 902, which
    // leads to Spells\C.m2. Those paths must equal the keys under which the benchmark stores its
    // models in SpellFx.
    for (uint32_t m = 0; m < 3; ++m) kit.effects_by_slot[m] = 900 + m;
    kits.insert(kKit, kit);
    sv::SpellVisualCatalog::Stages stages;
    sv::VisualStages visual;
    visual.cast_kit = kKit;
    stages.insert(kVisual, visual);
    sv::SpellVisualCatalog::Paths paths;
    for (uint32_t m = 0; m < 3; ++m) paths.insert(900 + m, kPaths[m]);
    w.insert_resource(anim::spell_visual::SpellVisuals{
        sv::SpellVisualCatalog::from_tables_with_paths(std::move(stages), std::move(kits), std::move(paths))});
    quarnel_formats::spells::Displays rows;
    quarnel_formats::spells::SpellDisplay spell;
    spell.id = kSpell;
    spell.visual = kVisual;
    rows.insert(kSpell, spell);
    quarnel_app::ui_action::Spells table;
    table.catalog = quarnel_formats::spells::SpellCatalog::from_displays(std::move(rows));
    w.insert_resource(std::move(table));
    anim::spell_visual::add_visual_messages(w);
}

// The frame's message buffers swap, so that they do not grow across iterations.
template <class... M>
void swap_messages(engine::World& w) {
    (w.res_mut<engine::Messages<M>>()->update(), ...);
}

// Makes the units the effects are hung on, spaced one apart along x. The pose is made from the
// entity itself, so the unit has to be spawned first, with pose and attachment points inserted
// afterwards.
std::vector<engine::Entity> dressed_units(engine::World& w) {
    quarnel_assets::model::ModelJoint base, tip;
    tip.parent = 0;
    const std::vector<quarnel_assets::model::ModelJoint> joints{base, tip};
    std::vector<engine::Entity> units;
    for (int i = 0; i < kUnits; ++i) {
        const auto u = w.spawn(engine::Transform::from_xyz(float(i), 0, 0), engine::GlobalTransform{},
                               ent::attach::VisualAttached{},
                               quarnel_app::net::NetEntity{quarnel_app::net::EntityKind::Unit, 1u, 1.0f},
                               quarnel_app::net::ObjectStore{});
        auto pose = quarnel_world::rig_anim::RigPose::make(u, joints);
        pose.compose();
        ent::equipment::BoneAttach bones;
        // Only the three points in kPoints exist on a unit, all with the same offset. A kit slot
        // that names another point would find no entry here.
        for (uint16_t p : kPoints) bones.attachments[p] = {1, glm::vec3(0, 0, 1)};
        w.insert(u, std::move(pose));
        w.insert(u, std::move(bones));
        units.push_back(u);
    }
    return units;
}

void BM_AttachEffectVisualsAlone(benchmark::State& state) {
    engine::World w;
    add_world(w);
    const auto model = effect(w);
    const auto units = dressed_units(w);
    // Fetched once before the loop, so looking up the resources isn't part of the timed work.
    auto res = fx::FxResources::of(w);
    std::vector<engine::Entity> roots;
    for (auto _ : state) {
        engine::CommandQueue queue;
        engine::Commands cmds(w, queue);
        // On the first pass the list is empty and nothing is despawned. From the second pass on,
        // each iteration removes 300 roots and builds 300, so the world stays at a constant size
        // however long the benchmark runs.
        for (engine::Entity r : roots) {
            auto ec = cmds.entity(r);
            engine::despawn_recursive(ec);
        }
        roots.clear();
        for (engine::Entity u : units)
            for (int m = 0; m < 3; ++m) {
                auto root = cmds.spawn(engine::Transform::from_xyz(0, 0, 1), engine::GlobalTransform{});
                // The root is parented to the unit before the model is built on it, so despawning
                // the root recursively later takes the whole effect away and leaves the unit.
                engine::set_parent(root, u);
                fx::attach_effect_visuals(cmds, root.id(), model, 0.0f, false, u, 0, res);
                roots.push_back(root.id());
            }
        // The despawns, spawns and attachments above were queued as commands. Applying them
        // belongs inside the timed loop, because that is where the queued work reaches the world.
        queue.apply(w);
    }
}

void BM_KitInstancing(benchmark::State& state) {
    engine::World w;
    add_world(w);
    // The models are stored under their paths before the first frame, so the slots' paths lead to
    // models that are already there and no loading enters the timing.
    for (const char* p : kPaths) w.res_mut<ent::SpellFx>()->models.emplace(p, effect(w));
    const auto units = dressed_units(w);
    const auto resolve = w.register_system("resolve", &fx::resolve_spell_fx);
    const auto attach = w.register_system("attach", &fx::attach_spell_fx);
    for (auto _ : state) {
        for (engine::Entity u : units) {
            anim::SpellKitFx::Play play;
            // Slot m pairs a path with its point: m = 0 gives Spells\A.m2, number 1 and point 15;
            // m = 2 gives Spells\C.m2, number 3 and point 19. The message is moved into the world,
            // so a new one is filled for each unit.
            for (int m = 0; m < 3; ++m) play.slots.push_back({kPaths[m], uint32_t(m + 1), kPoints[m]});
            play.unit = u;
            play.spell = 133;
            w.write(anim::SpellKitFx{std::move(play)});
        }
        (void)w.run_system(resolve);
        (void)w.run_system(attach);
        w.res_mut<engine::Messages<anim::SpellKitFx>>()->update();
    }
}

void BM_RoutingAndInstancing(benchmark::State& state) {
    engine::World w;
    add_world(w);
    add_route_tables(w);
    for (const char* p : kPaths) w.res_mut<ent::SpellFx>()->models.emplace(p, effect(w));
    const auto units = dressed_units(w);
    const auto route = w.register_system("route", &anim::spell_visual::route_cast_visuals);
    const auto resolve = w.register_system("resolve", &fx::resolve_spell_fx);
    const auto attach = w.register_system("attach", &fx::attach_spell_fx);
    for (auto _ : state) {
        // One Go event per unit takes the place of the hand-written kit messages: the three slots
        // now come from the tables, through the spell's visual and its cast kit.
        for (engine::Entity u : units) {
            anim::CastEvent go;
            go.kind = anim::CastEvent::Kind::Go;
            go.caster = u;
            go.spell = kSpell;
            w.write(go);
        }
        // The systems must run in this order, each working on what the one before it produced. If
        // the routing didn't run there would be no new kits to instance, and the time would look
        // good for work that was never done, so that is reported as an error.
        if (!w.run_system(route)) state.SkipWithError("the routing did not run");
        (void)w.run_system(resolve);
        (void)w.run_system(attach);
        // Covers the event written above and the other message types of the visual systems. Each
        // type listed must already have its Messages resource in the world, since the swap
        // dereferences it. A new type that the routing writes belongs in this list too.
        swap_messages<anim::CastEvent, anim::SpellKitFx, anim::SpellKitSound, anim::SpellKitShake, anim::EmoteAnim,
                      anim::ChainProcPlay, quarnel_app::weapon_trail::TrailArm, anim::SheathRequest>(w);
    }
    // Exactly three instances on the first unit shows both that the tables led to all three models
    // and that each frame's kit replaced the last. Kits piling up would give a multiple of three,
    // and a broken link in the chain fewer. The check sits after the loop, outside the timing.
    if (w.get<fx::FxAttached>(units[0])->instances.size() != 3) state.SkipWithError("the kit was not instanced");
}

// The results are meant to be compared: kit instancing against the baseline shows the cost of
// filing and replacing, and the third against the second roughly that of routing.
BENCHMARK(BM_AttachEffectVisualsAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KitInstancing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoutingAndInstancing)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

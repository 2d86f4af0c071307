/*
 * Registers the creature animation systems, messages and resources with the app, and defines two
 * small systems of its own. The per-frame work is a table of named factories: build turns the rows
 * into systems and chains them in table order, so a row's place decides what it sees from the rows
 * before it. Data flows down that chain as messages and components: flourish_to_anim writes an
 * emote request ahead of the animation driver, and drive_nock_latch reads marker events after the
 * system that fires them. Tables are loaded once at startup, after the asset set.
 */
#include "quarnel_app/game/creature_anim/plugin.hpp"
#include "quarnel_app/game/creature_anim/playback.hpp"

#include <vector>

#include "engine/core/log.hpp"
#include "engine/ecs/entity_format.hpp"
#include "quarnel_app/game/aura_visual/chain.hpp"
#include "quarnel_app/game/creature_anim/blood.hpp"
#include "quarnel_app/game/creature_anim/breath.hpp"
#include "quarnel_app/game/creature_anim/driver.hpp"
#include "quarnel_app/game/creature_anim/dust.hpp"
#include "quarnel_app/game/creature_anim/emote_anim.hpp"
#include "quarnel_app/game/creature_anim/gesture.hpp"
#include "quarnel_app/game/creature_anim/anim_events.hpp"
#include "quarnel_app/game/creature_anim/grip.hpp"
#include "quarnel_app/game/creature_anim/lod.hpp"
#include "quarnel_app/game/creature_anim/server_events.hpp"
#include "quarnel_app/game/entities/dest_fx.hpp"
#include "quarnel_app/game/creature_anim/spell_visual_route.hpp"
#include "quarnel_app/game/creature_anim/state_kits.hpp"
#include "quarnel_app/game/creature_anim/swing.hpp"
#include "quarnel_app/game/tutorial/event.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/game/ranged_flex/flex.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/game/ui_loot/state.hpp"
#include "quarnel_app/game/weapon_trail/messages.hpp"
#include "quarnel_app/game/weapon_trail/trails.hpp"
#include "quarnel_world/model_mat/visibility.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/terrain/plugin.hpp"

namespace quarnel_app::creature_anim {

namespace {

// F is a template argument, so the lambdas in the table capture nothing and convert to the plain
// function pointer that ChainMember::make holds.
template <auto F>
engine::SystemConfigs make_member(std::string_view name) {
    return engine::system(std::string(name), F);
}

// Names held as constants serve both as the row's name and as the system's name, so the two cannot
// drift apart. Rows without a constant spell the name twice, and both spellings must be changed
// together.
constexpr std::string_view kFlourish = "quarnel_app::creature_anim::flourish_to_anim";
constexpr std::string_view kNockLatch = "quarnel_app::creature_anim::drive_nock_latch";
// This member and kUnnock stand after drive_nock_latch in the table, and their factories also
// order them before ModelVisSet, a constraint that comes on top of the chain's own.
constexpr std::string_view kFlex = "quarnel_app::ranged_flex::flex_ranged_props";
constexpr std::string_view kUnnock = "quarnel_app::ranged_flex::reset_ranged_props_on_unnock";
constexpr std::string_view kLootFx = "quarnel_app::creature_anim::spell_visual::arm_loot_fx";
constexpr std::string_view kLevelUpFx = "quarnel_app::creature_anim::spell_visual::arm_level_up_fx";
constexpr std::string_view kMountPoofFx = "quarnel_app::creature_anim::spell_visual::arm_mount_poof_fx";
constexpr std::string_view kAuraStateFx = "quarnel_app::creature_anim::spell_visual::arm_aura_state_fx";
constexpr std::string_view kMorphLatch = "quarnel_app::creature_anim::spell_visual::arm_morph_latch";
constexpr std::string_view kMorphReplay = "quarnel_app::creature_anim::spell_visual::replay_morph_kit";

// The chain in its running order.
const ChainMember kChain[] = {
    {"quarnel_app::creature_anim::spell_visual::route_cast_visuals",
     [] { return make_member<&spell_visual::route_cast_visuals>("quarnel_app::creature_anim::spell_visual::route_cast_visuals"); }},
    {kLootFx, [] { return make_member<&spell_visual::arm_loot_fx>(kLootFx); }},
    {kLevelUpFx, [] { return make_member<&spell_visual::arm_level_up_fx>(kLevelUpFx); }},
    {kMountPoofFx, [] { return make_member<&spell_visual::arm_mount_poof_fx>(kMountPoofFx); }},
    {kAuraStateFx, [] { return make_member<&spell_visual::arm_aura_state_fx>(kAuraStateFx); }},
    {kMorphLatch, [] { return make_member<&spell_visual::arm_morph_latch>(kMorphLatch); }},
    {kMorphReplay, [] { return make_member<&spell_visual::replay_morph_kit>(kMorphReplay); }},
    {"quarnel_app::creature_anim::blood::blood_spurts",
     [] { return make_member<&blood::blood_spurts>("quarnel_app::creature_anim::blood::blood_spurts"); }},
    {"quarnel_app::creature_anim::env_damage::hard_landing_dust",
     [] { return make_member<&env_damage::hard_landing_dust>("quarnel_app::creature_anim::env_damage::hard_landing_dust"); }},
    {"quarnel_app::creature_anim::emote_anim::emote_to_anim",
     [] { return make_member<&emote_anim::emote_to_anim>("quarnel_app::creature_anim::emote_anim::emote_to_anim"); }},
    {"quarnel_app::creature_anim::gesture::drive_gestures",
     [] { return make_member<&gesture::drive_gestures>("quarnel_app::creature_anim::gesture::drive_gestures"); }},
    {kFlourish, [] { return make_member<&flourish_to_anim>(kFlourish); }},
    {"quarnel_app::creature_anim::driver::drive_animations",
     [] { return make_member<&driver::drive_animations>("quarnel_app::creature_anim::driver::drive_animations"); }},
    {"quarnel_app::weapon_trail::fire_weapon_trails",
     [] { return make_member<&weapon_trail::fire_weapon_trails>("quarnel_app::weapon_trail::fire_weapon_trails"); }},
    {"quarnel_app::creature_anim::driver::grip::drive_hand_grip",
     [] { return make_member<&driver::grip::drive_hand_grip>("quarnel_app::creature_anim::driver::grip::drive_hand_grip"); }},
    {"quarnel_app::creature_anim::events::fire_anim_events",
     [] { return make_member<&events::fire_anim_events>("quarnel_app::creature_anim::events::fire_anim_events"); }},
    {"quarnel_app::creature_anim::impact::route_swing_impacts",
     [] { return make_member<&impact::route_swing_impacts>("quarnel_app::creature_anim::impact::route_swing_impacts"); }},
    {kNockLatch, [] { return make_member<&drive_nock_latch>(kNockLatch); }},
    {kFlex, [] { return make_member<&ranged_flex::flex_ranged_props>(kFlex).before(quarnel_world::model_mat::ModelVisSet); }},
    {kUnnock,
     [] { return make_member<&ranged_flex::reset_ranged_props_on_unnock>(kUnnock).before(quarnel_world::model_mat::ModelVisSet); }},
    {"quarnel_app::creature_anim::breath::fire_breath",
     [] { return make_member<&breath::fire_breath>("quarnel_app::creature_anim::breath::fire_breath"); }},
};

// The parameter is an array of five characters, four plus the terminating zero, so a literal of
// another length does not compile. The zero is left out of the result: "$BWR" gives the four bytes
// '$', 'B', 'W', 'R'.
constexpr std::array<uint8_t, 4> tag(const char (&s)[5]) {
    return {uint8_t(s[0]), uint8_t(s[1]), uint8_t(s[2]), uint8_t(s[3])};
}

}  // namespace

// The span views a table with static storage, so it stays valid for the whole run and callers may
// keep it.
std::span<const ChainMember> anim_chain() { return kChain; }

// The message names the rider, but the animation belongs to the mount, so the request is
// redirected through the rider's MountChild. The system sits directly before drive_animations in
// the chain, so the request is written before the driver runs in that frame.
void flourish_to_anim(engine::MessageReader<MountFlourish> flourishes, engine::MessageWriter<EmoteAnim> emotes,
                      engine::ResMut<PlaySeq> seq, engine::Query<engine::Entity, const MountChild&> mounts) {
    for (const auto* f : flourishes.read()) {
        // A rider can have no mount child when the message is read; the flourish is then dropped,
        // not kept for a later frame.
        const auto child = mounts.get(f->entity);
        if (!child) {
            engine::log::debug("flourish: {} has no mount child — dropped", f->entity);
            continue;
        }
        const engine::Entity mount = std::get<1>(*child).mount;
        engine::log::debug("flourish: MountSpecial(94) one-shot on {} (mount of {})", mount, f->entity);
        // Each request takes its own number from the shared PlaySeq, so two flourishes read in one
        // frame stay distinct and ordered.
        emotes.write(EmoteAnim{mount, seq->next(), 94, false});
    }
}

// Turns two bow markers into the presence of NockLatch on a unit: "$BWP" adds it, "$BWR" takes it
// away, and other tags are passed over. Events are handled in reading order, so for a unit with
// "$BWP" followed by "$BWR" in one frame the removal is queued last. The chain runs this after
// fire_anim_events and before the two ranged prop systems, and moving it would change which
// frame's markers those systems act on.
void drive_nock_latch(engine::MessageReader<AnimSoundEvent> events, engine::Commands commands,
                      engine::Query<engine::Entity, engine::With<NockedAmmo>> nocked,
                      engine::Query<engine::Entity> present) {
    for (const auto* e : events.read()) {
        if (e->tag == tag("$BWR")) {
            // A release ends the draw even when the ammunition is already gone; a release of a unit
            // that is gone has nothing to end.
            if (present.contains(e->entity)) commands.entity(e->entity).remove<NockLatch>();
        } else if (e->tag == tag("$BWP") && nocked.contains(e->entity)) {
            // Only a unit that has NockedAmmo can gain the latch. The query match also shows that
            // the entity exists, so this branch needs no separate presence test.
            commands.entity(e->entity).try_insert(NockLatch{});
        }
    }
}

// Messages and resources are set up here alongside the systems that use them. A system added later
// to the chain needs its message types and resources registered here too, unless another plug-in
// is sure to do so.
void CreatureAnimPlugin::build(engine::App& app) {
    net::register_handlers(app);
    lod::plugin(app);
    breath::register_breath(app);
    // Kept out of the chain table: its only order given here is to follow the terrain's area
    // authority.
    app.add_systems(engine::Update,
                    engine::system<&breath::classify_breath>("quarnel_app::creature_anim::breath::classify_breath")
                        .after(quarnel_world::terrain::AreaAuthoritySet));
    app.add_message<AnimSoundEvent>();
    app.add_message<SwingMessage>();
    app.add_message<SwingImpact>();
    app.add_message<SwingFlush>();
    app.add_message<DefenseAnim>();
    app.add_message<SwingSlowdown>();
    app.world().init_resource<impact::PendingImpacts>();
    app.world().init_resource<PlaySeq>();
    app.world().init_resource<spell_visual::MorphLatch>();
    // The state kits read the store's field changes and the displays' swaps, with or without the
    // session and the entity display.
    app.add_message<quarnel_app::net::FieldChanged>();
    app.add_message<entities::DisplaySwapped>();
    app.world().init_resource<gesture::GestureQueue>();
    // Added only if absent, because the session may already have registered this message type and
    // its queue should be left alone.
    if (!app.world().has_resource<engine::Messages<quarnel_app::net::EmoteMessage>>())
        app.add_message<quarnel_app::net::EmoteMessage>();  // the emote animations read it whether or not a session runs
    app.add_message<MountFlourish>();
    app.add_message<SheathSwapMessage>();
    spell_visual::add_visual_messages(app.world());
    app.add_message<HardLanding>();
    app.add_systems(engine::Startup,
                    engine::system<&blood::load_blood_tables>("quarnel_app::creature_anim::blood::load_blood_tables")
                        .after(quarnel_assets::AssetSet));
    // The loader runs once and gives up if the world assets are not there, so it must follow the
    // asset set. Without this order the catalog could stay out for the whole run.
    app.add_systems(engine::Startup, engine::system<&load_anim_data>("quarnel_app::creature_anim::load_anim_data")
                                         .after(quarnel_assets::AssetSet));
    app.add_systems(engine::Startup,
                    engine::system<&spell_visual::load_spell_visuals>("quarnel_app::creature_anim::spell_visual::load_spell_visuals")
                        .after(quarnel_assets::AssetSet));
    app.add_systems(engine::Startup, engine::system<&env_damage::load_env_damage_table>("quarnel_app::creature_anim::env_damage::load_env_damage_table")
                                         .after(quarnel_assets::AssetSet));
    // One random source for every variation pick of the session.
    if (!app.world().has_resource<quarnel_assets::anim_rng::AnimRng>()) {
        // An AnimRng that is already in the world is kept, so whoever inserted one beforehand
        // decides the sequence. Otherwise a new one is seeded first and inserted after, so no
        // system can draw from it unseeded.
        quarnel_assets::anim_rng::AnimRng rng;
        rng.seed_for_session(quarnel_assets::anim_rng::capture_run());
        app.world().insert_resource(rng);
    }

    // Added on its own rather than as a table row, so the order of the chain does not cover it.
    app.add_systems(engine::Update, aura_visual::anim_rate_system());

    // Rows without a factory are skipped and the rest keep their relative order, so a gap in the
    // table does not disturb its neighbours.
    std::vector<engine::SystemConfigs> members;
    for (const auto& m : anim_chain())
        if (m.make) members.push_back(m.make());
    // chain() makes the members run one after another in table order. The set as a whole follows
    // the network stage, the input stage and the loot kneel, so it works on what they produced in
    // this frame, and it precedes the entity visuals, which then see the finished animation state.
    app.add_systems(engine::Update, engine::SystemConfigs(std::move(members))
                                        .chain()
                                        .in_set(AnimChain)
                                        .after(quarnel_app::net::NetStage)
                                        .after(quarnel_world::schedule::WorldStage::Input)
                                        .after(ui_loot::kResolveLootKneel)
                                        .before(EntityVisualsSet));
}

}  // namespace quarnel_app::creature_anim

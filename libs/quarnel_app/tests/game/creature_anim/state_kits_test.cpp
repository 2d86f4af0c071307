// The kits armed from replicated state: aura state kits landing and leaving, loot sparkles on what
// can be looted, the level-up flash and the mount puff, and the morph latch replayed at the display
// swap (and dropped with a unit that goes first).
#include <gtest/gtest.h>

#include <variant>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/creature_anim/spell_visual_route.hpp"
#include "quarnel_app/game/creature_anim/state_kits.hpp"
#include "quarnel_app/tests/game/recording.hpp"
#include "quarnel_app/game/tutorial/event.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_formats/spells/catalog.hpp"
#include "quarnel_formats/spells/display.hpp"

namespace creature_anim_state_kits_test {
namespace {

namespace ca = quarnel_app::creature_anim;
namespace svis = quarnel_app::creature_anim::spell_visual;
namespace sv = quarnel_formats::spell_visual;
namespace qnet = quarnel_app::net;
using app_test::Recording;

// Spawns objects with replicated fields in a small app, changes those fields, runs frames and
// reads back the messages the arming systems wrote. A spell id leads through spells() to a visual,
// and through visuals() to a kit with its models, sound and procedures. StateApp joins these
// tables to the systems, and its change() rewrites a field and announces it in one step. Each
// take() hands over what came since the last one, so the place where a test drains a recording
// decides what its counts mean.
constexpr uint32_t kShield = 100, kHum = 101, kBearForm = 200, kPlain = 300;

// Visual 10 has state kit 20, visual 11 has state kit 21, and visual 12 has impact kit 22 but no
// state kit. The poof is therefore reachable only through the impact stage, which is what the
// morph replay draws on.
svis::SpellVisuals visuals() {
    sv::SpellVisualCatalog::Stages stages;
    sv::VisualStages shield, hum, bear;
    shield.state_kit = 20;
    hum.state_kit = 21;
    bear.impact_kit = 22;
    stages.insert(10, shield);
    stages.insert(11, hum);
    stages.insert(12, bear);
    sv::SpellVisualCatalog::Kits kits;
    sv::VisualKit glow;  // a model on the chest, a sound, a held animation and a half opacity
    glow.effects_by_slot[1] = 30;
    glow.sound = 40;
    glow.anim = 50;
    glow.procs[0] = sv::CharProc{{0.5f, 0, 0, 0}, 14};
    glow.procs[1] = sv::CharProc{{1.0f, 0, 0, 0}, 8};  // no aura node
    sv::VisualKit sound_only;
    sound_only.sound = 41;
    sv::VisualKit poof;  // a model at the base and a weapon trail
    poof.effects_by_slot[2] = 31;
    // The replay test expects this back as a trail of 0x800000FF and 400: 255 gives the low byte
    // 0xFF, 128 the top byte 0x80, and 400 passes through.
    poof.procs[3] = sv::CharProc{{255.0f, 0, 400.0f, 128.0f}, 8};
    kits.insert(20, glow);
    kits.insert(21, sound_only);
    kits.insert(22, poof);
    sv::SpellVisualCatalog::Paths paths;
    paths.insert(30, "Spells\\Shield.mdx");
    paths.insert(31, "Spells\\Poof.mdx");
    return {sv::SpellVisualCatalog::from_tables_with_paths(std::move(stages), std::move(kits), std::move(paths))
                .with_hardcoded("HARDCODED Loot Art", 90, "Spells\\Loot.mdx")
                .with_hardcoded("HARDCODED Unit Level Up", 91, "Spells\\Ding.mdx")
                .with_hardcoded("HARDCODED Mount Poof", 92, "Spells\\Mount.mdx")};
}

quarnel_app::ui_action::Spells spells() {
    quarnel_formats::spells::Displays displays;
    // A nonzero aura puts kind 6 and the aura at the same index 1, so the two describe one effect.
    // Only kBearForm passes one, 36, and it is the spell whose ending fills the morph latch.
    const auto add = [&](uint32_t id, uint32_t visual, uint32_t aura) {
        quarnel_formats::spells::SpellDisplay d;
        d.id = id;
        d.visual = visual;
        d.effect_kinds[1] = aura ? 6 : 0;
        d.effect_aura_kinds[1] = aura;
        displays.insert(id, d);
    };
    add(kShield, 10, 0);
    add(kHum, 11, 0);
    add(kBearForm, 12, 36);
    add(kPlain, 0, 0);
    quarnel_app::ui_action::Spells s;
    s.catalog = quarnel_formats::spells::SpellCatalog::from_displays(std::move(displays));
    return s;
}

struct StateApp {
    engine::App app;
    Recording<ca::SpellKitFx> fx;
    Recording<ca::AuraProc> auras;
    Recording<ca::SpellKitSound> sounds;
    Recording<ca::BaseAnimRecompute> bases;
    Recording<quarnel_app::weapon_trail::TrailArm> trails;

    // With catalogs false the two resources are left out, not inserted empty, so the systems must
    // get through a frame without them. TutorialEvent is not registered here either; a test that
    // wants it adds it.
    explicit StateApp(bool catalogs = true) {
        auto& w = app.world();
        w.init_resource<ca::PlaySeq>();
        w.init_resource<svis::MorphLatch>();
        app.add_message<qnet::FieldChanged>();
        app.add_message<quarnel_app::entities::DisplaySwapped>();
        svis::add_visual_messages(w);
        if (catalogs) add_catalogs();
        // The chain fixes the order of messages within a frame, and tests index into it: a level
        // change and a mount in one frame give the flash at 0 and the puff at 1. The latch runs
        // before the replay.
        app.add_systems(engine::Update, engine::group(engine::system<&svis::arm_loot_fx>("loot"),
                                                      engine::system<&svis::arm_level_up_fx>("level"),
                                                      engine::system<&svis::arm_mount_poof_fx>("mount"),
                                                      engine::system<&svis::arm_aura_state_fx>("auras"),
                                                      engine::system<&svis::arm_morph_latch>("latch"),
                                                      engine::system<&svis::replay_morph_kit>("replay"))
                                            .chain());
    }
    engine::World& w() { return app.world(); }
    void add_catalogs() {
        w().insert_resource(visuals());
        w().insert_resource(spells());
    }
    // Writes no FieldChanged, so what the next frame arms comes from the object being there, not
    // from a change.
    engine::Entity spawn(qnet::EntityKind kind, std::vector<std::pair<uint16_t, uint32_t>> fields) {
        return w().spawn(qnet::ObjectStore{qnet::ObjectFields::from_pairs(fields)}, qnet::NetEntity{kind, std::nullopt, 1.0f});
    }
    // Sets a field and tells of the change as the store would.
    void change(engine::Entity e, uint16_t field, uint32_t value, uint8_t type = 3) {
        auto& fields = w().get_mut<qnet::ObjectStore>(e)->fields;
        const uint32_t old = fields.raw(field);
        auto pairs = std::vector<std::pair<uint16_t, uint32_t>>{};
        for (uint32_t i = 0; i < fields.values.size(); ++i)
            if (fields.is_sent(i) && i != field) pairs.emplace_back(uint16_t(i), fields.values[i]);
        pairs.emplace_back(field, value);
        fields = qnet::ObjectFields::from_pairs(pairs);
        w().write(qnet::FieldChanged{e, 0, old, value, field, type});
    }
    void frame() { app.update(); }
};

TEST(StateKits, AurasLandingAndLeaving) {
    StateApp a;
    const auto u = a.spawn(qnet::EntityKind::Unit, {{22, 100}, {28, 100}, {47, kShield}});
    a.frame();  // the new object's auras: the shield lands
    const auto fx = a.fx.take(a.w());
    ASSERT_EQ(fx.size(), 1u);
    const auto& play = std::get<ca::SpellKitFx::Play>(fx[0].v);
    // kShield leads to visual 10, state kit 20 and effect 30 in slot 1, which gives this path.
    // Slot 1 comes out with 34, while slot 2 of the poof comes out with 19.
    EXPECT_EQ(play.slots, (std::vector<ca::FxSlot>{{"Spells\\Shield.mdx", 30, 34}}));
    EXPECT_EQ(play.unit, u);
    EXPECT_EQ(play.spell, kShield);
    EXPECT_TRUE(play.persistent);
    EXPECT_EQ(play.stage, 1);
    // The life value follows the object's state: 1 with field 22 at 100, 2 for the wolf once that
    // field is 0, and 0 for a corpse object.
    EXPECT_EQ(play.life, 1);
    const auto arms = a.auras.take(a.w());
    ASSERT_EQ(arms.size(), 1u);
    const auto& arm = std::get<ca::AuraProc::Arm>(arms[0].v);
    EXPECT_EQ(arm.nodes, (std::vector<ca::AuraNode>{{ca::AuraNode::Alpha{0.5f}}})) << "the trail procedure gives no node";
    EXPECT_EQ(arm.spell, kShield);
    EXPECT_EQ(a.sounds.take(a.w()).size(), 1u);
    const auto bases = a.bases.take(a.w());
    ASSERT_EQ(bases.size(), 1u);
    EXPECT_EQ(bases[0].anim, 50);

    // Both writes fall between two frames, so the unit holds the same spells at each frame. A
    // comparison slot by slot would stop the shield and start it again.
    a.change(u, 47, 0);
    a.change(u, 60, kShield);  // moved to another slot in one update: nothing starts or stops
    a.change(u, 61, kPlain);   // a spell without a state kit is not shown
    a.frame();
    EXPECT_TRUE(a.fx.take(a.w()).empty());
    EXPECT_TRUE(a.auras.take(a.w()).empty());

    a.change(u, 62, kHum);  // a sound-only kit still counts
    a.frame();
    const auto hum = a.sounds.take(a.w());
    ASSERT_EQ(hum.size(), 1u);
    EXPECT_EQ(std::get<ca::SpellKitSound::Play>(hum[0].v).sound, 41u);

    a.change(u, 60, 0);
    a.change(u, 62, 0);
    a.frame();
    // This recording was not drained after the hum landed, so a play sent for it would stand
    // first. The hum's kit has no model and no procedure, yet its ending still sends a stop, and a
    // reap below.
    const auto stops = a.fx.take(a.w());
    ASSERT_EQ(stops.size(), 2u);
    const auto& stop = std::get<ca::SpellKitFx::Stop>(stops[0].v);
    EXPECT_EQ(stop.spell, kShield);
    EXPECT_EQ(stop.stage, 1);
    const auto reaps = a.auras.take(a.w());
    ASSERT_EQ(reaps.size(), 2u);
    EXPECT_EQ(std::get<ca::AuraProc::Reap>(reaps[0].v).spell, kShield);
    const auto quiet = a.sounds.take(a.w());
    ASSERT_EQ(quiet.size(), 2u);
    EXPECT_EQ(std::get<ca::SpellKitSound::Stop>(quiet[1].v).sound, 41u) << "exactly the hum's sound stops";
}

TEST(StateKits, LootSparklesOnLootableDeadAndCorpses) {
    StateApp a;
    const auto wolf = a.spawn(qnet::EntityKind::Unit, {{22, 100}, {28, 100}});
    const auto corpse = a.spawn(qnet::EntityKind::Corpse, {});
    a.frame();
    EXPECT_TRUE(a.fx.take(a.w()).empty());

    // The wolf gets field 22 at 0 and field 143 at 1 before the frame runs, while the corpse
    // object needs only field 36.
    a.change(wolf, 22, 0);
    a.change(wolf, 143, 1);
    a.change(corpse, 36, 1, 7);
    a.frame();
    const auto plays = a.fx.take(a.w());
    ASSERT_EQ(plays.size(), 2u);
    const auto& sparkle = std::get<ca::SpellKitFx::Play>(plays[0].v);
    EXPECT_EQ(sparkle.unit, wolf);
    EXPECT_EQ(sparkle.spell, svis::kLootSparkleSpell);
    EXPECT_EQ(sparkle.slots, (std::vector<ca::FxSlot>{{"Spells\\Loot.mdx", 90, 19}}));
    EXPECT_EQ(sparkle.life, 2);
    EXPECT_EQ(std::get<ca::SpellKitFx::Play>(plays[1].v).life, 0) << "a corpse object's sparkles";

    a.change(wolf, 143, 0);  // looted
    a.frame();
    // Writes 0 over 0, so a change is announced without a difference in value. The recording is
    // drained after both frames, so a second stop would show in the count.
    a.change(wolf, 22, 0);  // a later change of a watched field stops nothing again
    a.frame();
    const auto stops = a.fx.take(a.w());
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(std::get<ca::SpellKitFx::Stop>(stops[0].v).spell, svis::kLootSparkleSpell);
}

TEST(StateKits, EachNewSparkleAsksForTheLootingTutorialWhenTutorialsAreRegistered) {
    using quarnel_app::tutorial::TutorialEvent;
    for (bool registered : {false, true}) {
        SCOPED_TRACE(registered ? "registered" : "not registered");
        StateApp a;
        if (registered) a.app.add_message<TutorialEvent>();
        Recording<TutorialEvent> tutorials;
        const auto wolf = a.spawn(qnet::EntityKind::Unit, {{22, 100}, {28, 100}});
        const auto corpse = a.spawn(qnet::EntityKind::Corpse, {});
        a.frame();
        a.change(wolf, 22, 0);
        a.change(wolf, 143, 1);
        a.change(corpse, 36, 1, 7);
        a.frame();
        EXPECT_EQ(a.fx.take(a.w()).size(), 2u) << "the sparkles come either way";
        if (!registered) continue;
        EXPECT_EQ(tutorials.take(a.w()), (std::vector<TutorialEvent>(2, TutorialEvent::trigger(svis::kLootTutorial))));
        a.change(wolf, 28, 90);  // still lootable: no new sparkle, no new ask
        a.frame();
        EXPECT_TRUE(tutorials.take(a.w()).empty());
        a.change(wolf, 143, 0);  // looted, then lootable again
        a.frame();
        a.change(wolf, 143, 1);
        a.frame();
        // The literal 6 holds kLootTutorial to its value, which the comparison by name above would
        // not notice changing.
        EXPECT_EQ(tutorials.take(a.w()), (std::vector<TutorialEvent>{TutorialEvent::trigger(6)}));
    }
}

TEST(StateKits, CatalogsArrivingLateArmWhatAlreadyExists) {
    StateApp a(false);
    a.spawn(qnet::EntityKind::Unit, {{22, 0}, {28, 100}, {143, 1}, {47, kShield}});
    a.frame();
    EXPECT_TRUE(a.fx.take(a.w()).empty());
    a.add_catalogs();
    // No field has changed and the unit is no longer new, so the arrival of the catalogs alone has
    // to make the systems look at objects already there.
    a.frame();
    EXPECT_EQ(a.fx.take(a.w()).size(), 2u) << "the sparkles and the shield's model";
}

TEST(StateKits, LevelUpFlashesBothWaysAndOnlyMountingPuffs) {
    StateApp a;
    const auto u = a.spawn(qnet::EntityKind::Player, {{34, 60}, {133, 0}});
    a.frame();
    a.change(u, 34, 59, 4);
    a.change(u, 133, 1234, 4);
    a.frame();
    a.change(u, 133, 0, 4);  // dismounting
    a.frame();
    // Drained once for all three frames: two plays mean that neither the spawn nor the dismount
    // sent one.
    const auto fx = a.fx.take(a.w());
    ASSERT_EQ(fx.size(), 2u);
    EXPECT_EQ(std::get<ca::SpellKitFx::Play>(fx[0].v).slots[0].path, "Spells\\Ding.mdx");
    EXPECT_EQ(std::get<ca::SpellKitFx::Play>(fx[1].v).slots[0].path, "Spells\\Mount.mdx");
    EXPECT_FALSE(std::get<ca::SpellKitFx::Play>(fx[1].v).persistent);
}

TEST(StateKits, AMorphReplaysAtTheDisplaySwapAndAGoneUnitLosesItsLatch) {
    StateApp a;
    const auto druid = a.spawn(qnet::EntityKind::Player, {{47, kBearForm}});
    const auto other = a.spawn(qnet::EntityKind::Player, {{47, kBearForm}});
    a.frame();
    a.fx.take(a.w());
    a.change(druid, 47, 0, 4);  // the form ends
    a.change(other, 47, 0, 4);
    a.frame();
    EXPECT_EQ(a.w().res<svis::MorphLatch>()->by_unit.size(), 2u);

    // This unit goes without a display swap, so no message will release its latch and it has to be
    // pruned.
    a.w().despawn(other);
    a.w().write(quarnel_app::entities::DisplaySwapped{druid});
    a.frame();
    const auto fx = a.fx.take(a.w());
    ASSERT_EQ(fx.size(), 1u);
    const auto& poof = std::get<ca::SpellKitFx::Play>(fx[0].v);
    EXPECT_EQ(poof.unit, druid);
    // The aura is already gone from field 47, so the spell id comes from the latch.
    EXPECT_EQ(poof.spell, kBearForm);
    EXPECT_EQ(poof.slots, (std::vector<ca::FxSlot>{{"Spells\\Poof.mdx", 31, 19}}));
    const auto trails = a.trails.take(a.w());
    ASSERT_EQ(trails.size(), 1u) << "the replayed kit's trail arms too";
    EXPECT_EQ(trails[0].unit, druid);
    EXPECT_EQ(trails[0].trail, (sv::TrailProc{0x800000FFu, 400}));
    EXPECT_TRUE(a.w().res<svis::MorphLatch>()->by_unit.empty()) << "replayed once, and the gone unit's latch pruned";
    // The landing, two latches and one replay leave the counter at 1, so a latch takes no number
    // until it plays.
    EXPECT_EQ(a.w().res<ca::PlaySeq>()->value, 1u);

    // A second swap finds no latch, so an ordinary change of display plays nothing.
    a.w().write(quarnel_app::entities::DisplaySwapped{druid});
    a.frame();
    EXPECT_TRUE(a.fx.take(a.w()).empty());
}

}  // namespace
}  // namespace creature_anim_state_kits_test

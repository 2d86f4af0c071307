// Spell missiles: shots held for their caster's release (by event, by the time-out, until the cast
// animation ends), the flight that arrives exactly when its time is used up, the impacts and misses
// an arrival hands on, and the shots dropped without an impact when the caster cannot place them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/assets/assets.hpp"
#include "engine/assets/server.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "engine/anim/player.hpp"
#include "quarnel_app/game/creature_anim/playback.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_assets/model/anims/anims.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/entities/equipment/attach_types.hpp"
#include "quarnel_app/game/entities/missile.hpp"
#include "quarnel_app/tests/game/recording.hpp"
#include "quarnel_formats/items.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace game_entities_missile_test_file {

namespace {

namespace ent = quarnel_app::entities;
namespace ms = quarnel_app::entities::missile;
namespace ca = quarnel_app::creature_anim;
using app_test::Recording;
using ca::CastEvent;

// A world with the two missile systems and a recording of each message they send. frame() runs
// these systems and nothing else, so transforms, poses and animation players change only when a
// test changes them.
struct Sky {
    engine::World w;
    engine::SystemId move, spawn;
    Recording<CastEvent> casts;
    Recording<ms::MissileSound> sounds;
    Recording<ms::MissileMiss> misses;
    Recording<ca::DefenseAnim> defenses;

    Sky() {
        w.insert_resource(engine::FrameTime{});
        w.insert_resource(ms::PendingMissiles{});
        w.insert_resource(ent::SpellFx{});
        // The ordering counter starts at 40, so the first impact is stamped 41, and a value still
        // at 40 shows that no number was taken.
        w.insert_resource(ca::PlaySeq{40});
        w.add_message<ca::MissileSpawn>();
        w.add_message<ca::AnimSoundEvent>();
        w.add_message<ms::MissileSound>();
        w.add_message<CastEvent>();
        w.add_message<ca::DefenseAnim>();
        w.add_message<ms::MissileMiss>();
        move = w.register_system("move_missiles", &ms::move_missiles);
        spawn = w.register_system("spawn_missiles", &ms::spawn_missiles);
    }

    // No transform propagation runs in this world, so the global transform has to be written
    // together with the local one.
    engine::Entity unit(glm::vec3 at) {
        const auto t = engine::Transform::from_translation(at);
        return w.spawn(t, engine::GlobalTransform::from(t));
    }
    // Writes both transforms for the same reason as unit(); with only the local one changed, a
    // step that reads world positions would still see the old place.
    void place(engine::Entity e, glm::vec3 at) {
        const auto t = engine::Transform::from_translation(at);
        w.insert(e, t);
        w.insert(e, engine::GlobalTransform::from(t));
    }
    // One frame of the entity chain's missile steps, `dt` seconds after the last.
    void frame(float dt) {
        // Moving runs before spawning, so a missile launched in this frame stays at its starting
        // point with its full time until the next frame. The ASSERT lines leave only this function
        // when they fail; the test that called it goes on.
        w.res_mut<engine::FrameTime>()->advance_by(engine::duration_from_secs(dt));
        ASSERT_TRUE(w.run_system(move).has_value());
        ASSERT_TRUE(w.run_system(spawn).has_value());
    }
    // Returns copies, so a test can keep a missile's entity and state after later frames have
    // changed or despawned it.
    std::vector<std::pair<engine::Entity, ms::Missile>> flying() {
        std::vector<std::pair<engine::Entity, ms::Missile>> out;
        for (auto [e, m] : w.query<engine::Entity, const ms::Missile&>()) out.emplace_back(e, m);
        return out;
    }
    glm::vec3 at(engine::Entity e) { return w.get<engine::Transform>(e)->translation; }
};

// Each target comes with an optional miss code; an empty one means that the shot hits. With `wait`
// set the shot is held for the caster's release instead of leaving at once.
ca::MissileSpawn shot(engine::Entity caster, std::vector<std::pair<engine::Entity, std::optional<uint8_t>>> targets,
                      float speed, bool wait = false) {
    ca::MissileSpawn s;
    s.caster = caster;
    s.targets = std::move(targets);
    s.spell = 133;
    s.speed = speed;
    s.wait_release = wait;
    s.missile_sound = 9;
    return s;
}

ca::AnimSoundEvent event(engine::Entity e, ms::Tag tag) {
    ca::AnimSoundEvent ev;
    ev.entity = e;
    ev.tag = tag;
    return ev;
}

TEST(Missile, HeldShotLeavesAfterTheTimeOutWithItsWaitTakenOffTheFlight) {
    Sky s;
    const auto caster = s.unit({0, 0, 0});
    const auto near = s.unit({2, 0, 0});   // 0.1 s of flight: used up by the wait
    const auto far = s.unit({10, 0, 0});   // 0.5 s of flight
    s.w.write(shot(caster, {{far, std::nullopt}}, 20.0f, true));
    s.w.write(shot(caster, {{near, std::nullopt}}, 20.0f, true));
    // 0.125 has an exact binary form, so two frames add up to exactly 0.25 and the test really
    // stands on the limit. The third frame makes it 0.375, and both shots go.
    s.frame(0.125f);
    s.frame(0.125f);  // 0.25 s held: not yet (strictly more than the time-out)
    EXPECT_TRUE(s.w.res<ms::PendingMissiles>()->releasing(caster));
    EXPECT_TRUE(s.flying().empty());
    EXPECT_TRUE(s.casts.take(s.w).empty());
    s.frame(0.125f);
    EXPECT_FALSE(s.w.res<ms::PendingMissiles>()->releasing(caster));
    const auto fly = s.flying();
    ASSERT_EQ(fly.size(), 1u);
    // The flight is 10 yards at 20 a second, 0.5 s, less the 0.375 s it was held, which leaves
    // 0.125 s. The near shot had 0.1 s, so nothing is left of it and it never becomes a missile.
    EXPECT_FLOAT_EQ(fly[0].second.remaining, 0.5f - 0.375f);
    // The wait shortens the time and not the way: the missile still starts at the caster and has
    // to cover the whole distance in what is left.
    EXPECT_EQ(s.at(fly[0].first), glm::vec3(0, 0, 0));
    const auto casts = s.casts.take(s.w);
    ASSERT_EQ(casts.size(), 1u);  // the near shot's impact, at once
    EXPECT_EQ(casts[0].kind, CastEvent::Kind::Impact);
    // An impact event names the unit that was hit in its `caster` field, not the one that fired.
    EXPECT_EQ(casts[0].caster, near);
    // Only the flying one starts a sound.
    EXPECT_EQ(s.sounds.take(s.w).size(), 1u);
}

TEST(Missile, OneReleaseEventLaunchesEveryHeldShotFromTheEventsPoint) {
    Sky s;
    const auto caster = s.unit({0, 0, 0});
    // A one-joint rig at rest with the bow-release marker two yards up.
    const quarnel_assets::model::ModelJoint joint{};
    auto rig = quarnel_world::rig_anim::RigPose::make(caster, std::span(&joint, 1));
    // Composed by hand before it goes in, since no pose step runs in this world.
    rig.compose();
    s.w.insert(caster, std::move(rig));
    ent::equipment::BoneAttach bones;
    // The marker hangs on joint 0, the only joint of the rig, with an offset of two yards up.
    bones.markers[ms::kTagBwr] = {0, glm::vec3(0, 2, 0)};
    s.w.insert(caster, bones);
    // Both targets are at the marker's height, 20 yards to either side, so the flight from the
    // marker takes exactly 2 s at speed 10. Measured from the caster's feet the way would be a
    // little longer.
    const auto a = s.unit({0, 2, 20}), b = s.unit({0, 2, -20});
    s.w.write(shot(caster, {{a, std::nullopt}}, 10.0f, true));
    s.w.write(shot(caster, {{b, std::nullopt}}, 10.0f, true));
    s.frame(0.05f);
    EXPECT_TRUE(s.flying().empty());
    s.w.write(event(caster, ms::kTagBwr));
    s.frame(0.05f);
    const auto fly = s.flying();
    ASSERT_EQ(fly.size(), 2u);
    for (const auto& [e, m] : fly) {
        EXPECT_EQ(s.at(e), glm::vec3(0, 2, 0));
        // The first frame's 0.05 s of holding is taken off. The second frame's is not, because the
        // release comes first there.
        EXPECT_FLOAT_EQ(m.remaining, 2.0f - 0.05f);  // released before this frame's wait is counted
    }
    EXPECT_FALSE(s.w.res<ms::PendingMissiles>()->releasing(caster));
    // A second release finds nothing held.
    s.w.write(event(caster, ms::kTagBwr));
    // The two missiles of the first release are still under way after this frame, so a count of
    // two means that nothing was added.
    s.frame(0.05f);
    EXPECT_EQ(s.flying().size(), 2u);
}

TEST(Missile, ArrivesExactlyWhenItsTimeIsUsedUpAndReportsTheImpactOnce) {
    Sky s;
    const auto caster = s.unit({0, 0, 0});
    const auto target = s.unit({0, 0, -10});
    s.w.write(shot(caster, {{target, std::nullopt}}, 10.0f));
    // A frame of no length launches the missile without using up any of its flight: 10 yards at
    // speed 10, one second.
    s.frame(0.0f);
    ASSERT_EQ(s.flying().size(), 1u);
    const auto missile = s.flying()[0].first;
    // Facing the target: the missile's −Z points along the way.
    const glm::vec3 ahead = s.w.get<engine::Transform>(missile)->rotation * glm::vec3(0, 0, -1);
    EXPECT_NEAR(ahead.z, -1.0f, 1e-6f);
    // The target runs away; the missile still lands at the end of its second.
    float z = -10;
    for (int i = 0; i < 3; ++i) {
        // The target makes 3 yards in each quarter second, 12 a second against the missile's 10.
        // At a fixed speed the missile would never catch it; it has to spread the remaining way
        // over the remaining time.
        z -= 3.0f;
        s.place(target, {0, 0, z});
        s.frame(0.25f);
        // The flight goes towards negative z, so a missile with the larger z has not reached the
        // target yet.
        EXPECT_GT(s.at(missile).z, z) << "overshot in frame " << i;
        EXPECT_TRUE(s.casts.take(s.w).empty());
    }
    s.place(target, {0, 0, z - 3.0f});
    // The fourth quarter second brings the total to exactly 1.0 s, the time set at launch.
    s.frame(0.25f);
    EXPECT_FALSE(s.w.alive(missile));
    const auto casts = s.casts.take(s.w);
    ASSERT_EQ(casts.size(), 1u);
    EXPECT_EQ(casts[0].kind, CastEvent::Kind::Impact);
    EXPECT_EQ(casts[0].caster, target);
    EXPECT_EQ(casts[0].spell, 133u);
    EXPECT_EQ(casts[0].cast, 41u);  // stamped from the ordering counter
    const auto sounds = s.sounds.take(s.w);
    // Nothing was taken from this recording before, so it holds the whole flight: the start at
    // launch, then the stop at arrival.
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<ms::MissileSound::Play>(sounds[0].v));
    EXPECT_TRUE(std::holds_alternative<ms::MissileSound::Stop>(sounds[1].v));
    // An idle frame marks nothing it only looked at.
    const auto seq_tick = s.w.res_changed_tick<ca::PlaySeq>(), fx_tick = s.w.res_changed_tick<ent::SpellFx>(),
               held_tick = s.w.res_changed_tick<ms::PendingMissiles>();
    s.frame(0.25f);
    EXPECT_TRUE(s.casts.take(s.w).empty());
    // The changed tick would move if a system asked for mutable access to one of these resources
    // without needing it, and whatever reacts to changes would then run in every idle frame.
    EXPECT_EQ(s.w.res_changed_tick<ca::PlaySeq>(), seq_tick);
    EXPECT_EQ(s.w.res_changed_tick<ent::SpellFx>(), fx_tick);
    EXPECT_EQ(s.w.res_changed_tick<ms::PendingMissiles>(), held_tick);
}

TEST(Missile, MissesArriveAsMissesWithTheirDefences) {
    Sky s;
    const auto caster = s.unit({0, 0, 0});
    const auto hit = s.unit({5, 0, 0}), evaded = s.unit({5, 0, 1}), dodged = s.unit({5, 0, 2}),
               parried = s.unit({5, 0, 3});
    // At speed 1000 the flight of about 5 yards lasts some 5 ms, so the frame of 0.1 s below
    // brings all four missiles in together.
    s.w.write(shot(caster, {{hit, std::nullopt}, {evaded, 4}, {dodged, 3}, {parried, 5}}, 1000.0f));
    s.frame(0.0f);
    EXPECT_EQ(s.flying().size(), 4u);
    s.frame(0.1f);
    EXPECT_TRUE(s.flying().empty());
    const auto casts = s.casts.take(s.w);
    ASSERT_EQ(casts.size(), 1u);
    EXPECT_EQ(casts[0].caster, hit);
    struct Case {
        engine::Entity target;
        uint8_t code;
    };
    // Code 4 comes back as 9, while 3 and 5 arrive as they were sent.
    const Case want[] = {{evaded, 9}, {dodged, 3}, {parried, 5}};
    const auto misses = s.misses.take(s.w);
    ASSERT_EQ(misses.size(), 3u);
    for (const Case& c : want) {
        // Looked up by target, so the test does not depend on the order in which missiles arrive
        // within a frame.
        const auto it = std::find_if(misses.begin(), misses.end(), [&](const auto& m) { return m.target == c.target; });
        ASSERT_NE(it, misses.end());
        EXPECT_EQ(it->miss, c.code);
        EXPECT_EQ(it->caster, caster);
    }
    const auto defenses = s.defenses.take(s.w);
    // Three misses give only two defence messages. The unit sent with code 3 gets victim state 2,
    // the other one 5.
    ASSERT_EQ(defenses.size(), 2u);
    for (const auto& d : defenses) EXPECT_EQ(d.victim_state, d.victim == dodged ? 2u : 5u);
    // One step above the starting 40, taken by the single hit.
    EXPECT_EQ(s.w.res<ca::PlaySeq>()->value, 41u);  // misses take no ordering number
}

TEST(Missile, HeldShotWaitsOutTheCastAnimationHoweverLongItPlays) {
    Sky s;
    const auto caster = s.unit({0, 0, 0});
    ca::AnimDriver driver;
    // The driver's one-shot overlay and the player name the same node, 3; the caster counts as
    // still casting because that node is playing. It repeats forever, so the cast ends only when
    // the test stops it.
    driver.overlay.node = 3;
    driver.overlay.state = ca::Overlay::OneShot;
    engine::AnimationPlayer player;
    player.play(3).repeat = engine::RepeatAnimation::forever();
    s.w.insert(caster, driver);
    s.w.insert(caster, std::move(player));
    s.w.insert(caster, engine::AnimationTransitions{});
    s.w.insert(caster, quarnel_assets::model::anims::ModelAnimations{});
    const auto target = s.unit({0, 0, -100});
    s.w.write(shot(caster, {{target, std::nullopt}}, 10.0f, true));
    // Two seconds in all, eight times the 0.25 s after which a shot without a cast animation is
    // let go.
    for (int i = 0; i < 4; ++i) s.frame(0.5f);
    EXPECT_TRUE(s.flying().empty());
    EXPECT_TRUE(s.w.res<ms::PendingMissiles>()->releasing(caster));
    s.w.get_mut<engine::AnimationPlayer>(caster)->stop(3);
    s.frame(0.5f);
    const auto fly = s.flying();
    ASSERT_EQ(fly.size(), 1u);
    // 100 yards at speed 10 take 10 s. Five frames of 0.5 s were spent waiting, the one that
    // launched it included, so 7.5 s are left. The long hold is taken off just like a short one.
    EXPECT_FLOAT_EQ(fly[0].second.remaining, 10.0f - 2.5f);
}

// A caster that cannot place its shot (no world transform) drops it: no missile, no impact, no
// defence and no miss text, whether the shot went at once, waited for a release event that finds
// no point, or was held until the time-out pass found the caster gone.
TEST(Missile, ShotWithoutACasterTransformIsDroppedWithoutAnyImpact) {
    enum class Way { Immediate, Released, TimedOut };
    struct Case {
        const char* name;
        Way way;
    };
    for (const Case c : {Case{"immediate", Way::Immediate}, Case{"released without a point", Way::Released},
                         Case{"held while the caster went", Way::TimedOut}}) {
        SCOPED_TRACE(c.name);
        Sky s;
        const auto caster = s.unit({0, 0, 0});
        const auto hit = s.unit({30, 0, 0}), dodged = s.unit({30, 0, 2});
        const bool held = c.way != Way::Immediate;
        // The immediate shot must find the transform missing in its first frame. The held ones
        // keep it for that frame, so that they are queued first.
        if (!held) s.w.remove<engine::GlobalTransform>(caster);
        // One target that would be hit and one that would dodge, so an impact, a miss or a defence
        // sent by mistake would each show up below.
        s.w.write(shot(caster, {{hit, std::nullopt}, {dodged, 3}}, 10.0f, held));
        s.frame(0.05f);
        if (held) {
            EXPECT_TRUE(s.w.res<ms::PendingMissiles>()->releasing(caster));
            s.w.remove<engine::GlobalTransform>(caster);
            // The caster has no markers and, by now, no transform, so the release finds no point
            // to launch from.
            if (c.way == Way::Released) s.w.write(event(caster, ms::kTagCsl));
            // Only 0.1 s has gone by in all, less than the time-out. The held shot must therefore
            // go as soon as its caster has no transform, not when the waiting time is over.
            s.frame(0.05f);
        }
        EXPECT_TRUE(s.flying().empty());
        EXPECT_FALSE(s.w.res<ms::PendingMissiles>()->releasing(caster));
        EXPECT_TRUE(s.casts.take(s.w).empty());
        EXPECT_TRUE(s.defenses.take(s.w).empty());
        EXPECT_TRUE(s.misses.take(s.w).empty());
        EXPECT_TRUE(s.sounds.take(s.w).empty());
        EXPECT_EQ(s.w.res<ca::PlaySeq>()->value, 40u);
    }
}

// A shot without targets goes to its ground point only when the flag says so.
TEST(Missile, TargetlessShotFliesToItsFlaggedGroundPoint) {
    Sky s;
    const auto caster = s.unit({0, 0, 0});
    auto req = shot(caster, {}, 10.0f);
    req.dest = {1, glm::vec3(0, 0, -5)};
    s.w.write(req);
    auto unflagged = shot(caster, {}, 10.0f);
    unflagged.dest = {0, glm::vec3(0, 0, -5)};
    s.w.write(unflagged);
    s.frame(0.0f);
    // Two requests differ only in the flag; the one with 0 makes no missile.
    ASSERT_EQ(s.flying().size(), 1u);
    // 5 yards at speed 10, so the flight ends exactly in this frame.
    s.frame(0.5f);
    const auto casts = s.casts.take(s.w);
    ASSERT_EQ(casts.size(), 1u);
    EXPECT_EQ(casts[0].kind, CastEvent::Kind::GroundImpact);
    // With no target to name, a ground impact carries the real caster, unlike an impact on a unit,
    // and gives the place in `pos`.
    EXPECT_EQ(casts[0].caster, caster);
    EXPECT_EQ(casts[0].pos, glm::vec3(0, 0, -5));
}

TEST(Missile, LosingTheTargetMidFlightEndsWithASoundStopAndNoImpact) {
    Sky s;
    const auto caster = s.unit({0, 0, 0});
    const auto target = s.unit({0, 0, -10});
    s.w.write(shot(caster, {{target, std::nullopt}}, 10.0f));
    s.frame(0.0f);
    const auto missile = s.flying().at(0).first;
    // The target goes while most of the one-second flight is still ahead, so the missile has no
    // place left to steer for.
    s.w.despawn(target);
    s.frame(0.1f);
    EXPECT_FALSE(s.w.alive(missile));
    EXPECT_TRUE(s.casts.take(s.w).empty());
    const auto sounds = s.sounds.take(s.w);
    // The start from the launch and one stop. Without the stop the flight sound would outlast its
    // missile.
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<ms::MissileSound::Stop>(sounds[1].v));
}

TEST(Missile, ATargetAtANonFinitePointIsHitAtOnceInsteadOfNeverReached) {
    Sky s;
    const auto caster = s.unit({0, 0, 0});
    // A NaN coordinate makes the distance, and with it the flight time, NaN. Comparisons with NaN
    // are false, so a plain check for time used up would never come true and the missile would
    // stay for good.
    const auto target = s.unit({std::nanf(""), 0, 0});
    s.w.write(shot(caster, {{target, std::nullopt}}, 10.0f));
    s.frame(0.0f);
    EXPECT_TRUE(s.flying().empty());
    EXPECT_EQ(s.casts.take(s.w).size(), 1u);
}

TEST(Missile, FacingPointsMinusZAlongTheWayAndTakesTheShortArcWhenVertical) {
    // The second direction is straight backwards, a half turn from -Z where the shortest arc has
    // no single axis; the last two are vertical, where the direction alone does not settle the
    // roll.
    const glm::vec3 ways[] = {{1, 0, 0}, {0, 0, 1}, glm::normalize(glm::vec3(1, 1, -1)), {0, 1, 0}, {0, -1, 0}};
    for (const glm::vec3 d : ways) {
        const glm::quat q = ms::missile_facing(d);
        const glm::vec3 fwd = q * glm::vec3(0, 0, -1);
        EXPECT_NEAR(glm::distance(fwd, d), 0.0f, 1e-5f) << d.x << "," << d.y << "," << d.z;
        // Only directions with a horizontal part must keep the model upright. For straight up or
        // down the up axis ends up level, so its sign would say nothing.
        if (d.x * d.x + d.z * d.z >= 1e-6f) {
            EXPECT_GE((q * glm::vec3(0, 1, 0)).y, 0.0f);
        }
    }
}

}  // namespace

namespace {

// Ammunition displays: an arrow drawn from a weapon-folder model, a bullet from the ammunition
// folder, and one without models.
quarnel_formats::items::ItemDisplayCatalog ammo_displays() {
    quarnel_fixtures::DbcWriter t(23);
    t.row(quarnel_fixtures::sparse_row(23, {{0, 55u}, {1, "Arrow.mdx"}, {3, "ArrowSkin"}}));
    t.row(quarnel_fixtures::sparse_row(23, {{0, 56u}, {2, "Bullet.mdx"}, {4, "BulletSkin"}}));
    t.row(quarnel_fixtures::sparse_row(23, {{0, 57u}}));
    quarnel_fixtures::MemoryChain chain({{quarnel_fixtures::dbc_path("ItemDisplayInfo.dbc"), t.bytes()}});
    return *quarnel_formats::items::load_item_display_catalog(chain.chain());
}

TEST(Missile, ModelsAreFiledByPathOrAmmunitionAndAttachedOnceBuilt) {
    Sky s;
    s.w.insert_resource(ent::ItemDisplays{ammo_displays(), {}});
    // The attach step is not part of frame(), so the test decides whether it runs before or after
    // a model is built.
    const auto attach = s.w.register_system("attach_missile_models", &ms::attach_missile_models);
    const auto caster = s.unit({0, 0, 0});
    const auto target = s.unit({0, 0, -100});
    struct Case {
        std::optional<std::string> model;
        std::optional<uint32_t> ammo;
        std::optional<std::string> key, folder, texture;
    };
    // The first case gives both a path and an ammunition display: the path wins, and is itself the
    // key, with no folder or texture. Ammunition is filed under "ammo:" and its display id. The
    // last two end without a model, one because its display names none and one because nothing was
    // asked for.
    const Case cases[] = {
        {"Spells\\Arcane_Missile.m2", 55, "Spells\\Arcane_Missile.m2", "", std::nullopt},
        {std::nullopt, 55, "ammo:55", "Item\\ObjectComponents\\Weapon", "ArrowSkin"},
        {std::nullopt, 56, "ammo:56", "Item\\ObjectComponents\\Ammo", "BulletSkin"},
        {std::nullopt, 57, std::nullopt, std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // 100 yards at speed 1 keep every missile in flight for the whole test.
        auto req = shot(caster, {{target, std::nullopt}}, 1.0f);
        req.model = c.model;
        req.ammo_display = c.ammo;
        s.w.write(req);
    }
    s.frame(0.0f);
    const auto& models = s.w.res<ent::SpellFx>()->models;
    // Five shots, but only three of them have a key to file a model under.
    EXPECT_EQ(models.size(), 3u);
    std::vector<std::optional<std::string>> keys;
    for (const auto& [e, m] : s.flying()) {
        keys.push_back(m.model_key);
        // A missile without a model counts as attached from the start, so the attach step has
        // nothing to wait for; the others begin unattached.
        EXPECT_EQ(m.model_attached, !m.model_key);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.value_or("no model"));
        // Each key belongs to one missile, and the empty key to the two that have no model.
        EXPECT_EQ(std::count(keys.begin(), keys.end(), c.key), c.key ? 1 : 2);
        if (!c.key) continue;
        const auto& d = models.at(*c.key);
        EXPECT_EQ(d.folder, *c.folder);
        EXPECT_EQ(d.object_texture, c.texture);
    }
    // Not built yet: nothing is attached; once the path's model is built, its missile alone is.
    ASSERT_TRUE(s.w.run_system(attach).has_value());
    for (const auto& [e, m] : s.flying()) EXPECT_EQ(m.model_attached, !m.model_key);
    // Empty parts are enough to mark the model as built. The two ammunition models stay unbuilt,
    // so their missiles must still be waiting after the next run.
    s.w.res_mut<ent::SpellFx>()->models.at("Spells\\Arcane_Missile.m2").parts.emplace();
    ASSERT_TRUE(s.w.run_system(attach).has_value());
    for (const auto& [e, m] : s.flying())
        EXPECT_EQ(m.model_attached, !m.model_key || *m.model_key == "Spells\\Arcane_Missile.m2");
}

}  // namespace
}  // namespace game_entities_missile_test_file

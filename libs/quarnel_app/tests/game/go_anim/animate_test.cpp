// The game-object animation systems on a small world: the clips a door and a chest show through
// their state changes, frozen poses, carried states, custom clips, the lid rules, the despawn pin
// and the model's event markers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/env.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/go_anim/animate.hpp"
#include "quarnel_assets/trace.hpp"

namespace go_anim_animate_test {
namespace {

using namespace quarnel_app;
using namespace quarnel_app::go_anim;
using quarnel_assets::model::anims::AnimClip;
using quarnel_assets::model::anims::ClipEvent;

// Two object ids that differ only in their last digits, for tests that must tell one object from
// another.
constexpr uint64_t kChestA = 0xF110000042000001ull, kChestB = 0xF110000042000002ull;
// Every clip from model() blends over this time, so a clip that is replaced loses weight at 1 /
// 0.25 = 4 per second and is gone after a quarter of a second.
constexpr float kBlend = 0.25f;

// A model whose clips are the ids given, each a second long, on graph node id + 1000; the lookup
// reaches `length`.
Anims model(size_t length, std::initializer_list<uint16_t> ids) {
    Anims a;
    // 0xFFFF marks an id without a clip. With length 158 and the ids 146 to 149, entry 147 holds
    // 1, the clip's place in the list, and the others stay at 0xFFFF.
    a.animation_lookup.assign(length, 0xFFFF);
    for (uint16_t id : ids) {
        AnimClip c;
        c.animation_id = id;
        c.node = engine::AnimationNodeIndex(id + 1000u);
        c.duration = 1.0f;
        c.blend_time = kBlend;
        // Read before the push, so it is the index this clip is about to get, the same number that
        // the lookup stores.
        c.sequence = a.clips.size();
        // An id at or past the length still gets its clip but no lookup entry, and the check also
        // keeps the write inside the table.
        if (id < length) a.animation_lookup[id] = uint16_t(a.clips.size());
        a.clips.push_back(c);
    }
    return a;
}

uint32_t node(uint16_t id) { return id + 1000u; }

// Runs the animation systems by hand on a bare world, without an app or a schedule. A test changes
// the object or writes a message, calls frame(), and then reads the object's GoAnim, its player or
// the messages that came out.
struct GoWorld : ::testing::Test {
    engine::World w;
    std::vector<engine::SystemId> chain;
    // Each cursor remembers how far it has read, so one read returns only what was written since
    // the last one. The two streams are followed independently.
    engine::MessageCursor dispatch_cursor, sound_cursor;

    GoWorld() {
        w.add_message<net::FieldChanged>();
        w.add_message<world_touch::GoLidOpen>();
        w.add_message<net::GoCustomAnim>();
        w.add_message<GoStateDispatch>();
        w.add_message<creature_anim::AnimSoundEvent>();
        w.insert_resource(quarnel_assets::anim_rng::AnimRng{});
        w.insert_resource(net::GuidIndex{});
        // The order is part of what is tested. Wire state, lid, custom clips and despawn requests
        // come before the drive step, so a change made before a frame can start its clip in that
        // same frame; the pin release and the markers run after it and see its result.
        chain = {w.register_system("sync", &sync_wire_go_state), w.register_system("open", &open_go_lid),
                 w.register_system("close", &close_go_lid),      w.register_system("queue", &queue_custom_anim),
                 w.register_system("arm", &arm_despawn_anim),     w.register_system("retire", &retire_transient_anim),
                 w.register_system("drive", &drive_go_anim),      w.register_system("release", &release_despawn_pin),
                 w.register_system("fire", &fire_go_anim_events)};
    }
    // A game object showing `anims`, its state field at `state` (absent when none).
    engine::Entity object(Anims anims, std::optional<uint32_t> state, uint64_t guid = kChestA) {
        // Field 14 is the one the state is read from, and change_state() writes the same field
        // later.
        net::ObjectStore store;
        store.fields.insert(21, 0);
        if (state) store.fields.insert(14, *state);
        const auto e = w.spawn(std::move(anims), engine::AnimationPlayer{}, engine::AnimationTransitions{}, GoAnim{},
                               std::move(store), net::Guid{guid}, engine::GlobalTransform{});
        // Messages such as GoCustomAnim carry only the guid, so without this entry they could not
        // find the object.
        w.res_mut<net::GuidIndex>()->map[guid] = e;
        return e;
    }
    // One frame: the chain in its order, then `dt` seconds of animation.
    void frame(float dt = 0.1f) {
        for (auto id : chain) ASSERT_TRUE(w.run_system(id).has_value());
        for (auto [anims, player, transitions] :
             w.query<const Anims&, engine::Mut<engine::AnimationPlayer>, engine::Mut<engine::AnimationTransitions>>()) {
            // The fades move first, then the clip clocks, and clips that have faded out are
            // dropped last. All this comes after the chain, so a clip that reaches its end here is
            // noticed by the systems in the next frame.
            transitions.edit().advance(player.edit(), dt);
            for (auto& [n, a] : player.edit().playing_animations_mut()) a.update(dt, 1.0f);
            transitions.edit().expire(player.edit());
        }
        // Called once the chain has run, so it has seen what the test wrote beforehand. What the
        // chain itself wrote can still be read through the cursors after frame() returns.
        w.update_messages();
    }
    void change_state(engine::Entity e, uint32_t from, uint32_t to) {
        // The store and the message change together, so a system gets the same answer whichever of
        // them it reads.
        w.get_mut<net::ObjectStore>(e)->fields.insert(14, to);
        w.write(net::FieldChanged{e, 0, from, to, 14, 5});
    }
    const GoAnim& go(engine::Entity e) { return *w.get<GoAnim>(e); }
    const engine::AnimationPlayer& player(engine::Entity e) { return *w.get<engine::AnimationPlayer>(e); }
    // The clips the player holds, as animation ids (node - 1000).
    std::vector<uint32_t> playing(engine::Entity e) {
        std::vector<uint32_t> out;
        for (const auto& [n, a] : player(e).playing_animations()) out.push_back(n - 1000);
        return out;
    }
    // Reading uses the messages up: each call counts the dispatches since the call before. A bare
    // call therefore serves to throw away what came earlier.
    size_t dispatches() {
        return w.res<engine::Messages<GoStateDispatch>>()->read(dispatch_cursor).size();
    }
};

// State 1 is closed and shows clip 147; state 0 is open and shows 149. The change from 1 to 0
// passes through 148, which plays once.
TEST_F(GoWorld, ADoorOpensThroughItsTransitionThenHoldsOpen) {
    const auto door = object(model(158, {146, 147, 148, 149}), 1);
    frame();
    EXPECT_EQ(go(door).current_anim, 147) << "created closed: the closed clip, no transition";
    EXPECT_EQ(go(door).steady, node(147));
    EXPECT_FALSE(go(door).transient);
    EXPECT_EQ(dispatches(), 1u) << "the first state is announced";

    change_state(door, 1, 0);
    // A short frame, so the fade is caught halfway: after 0.05 seconds at 4 per second the closed
    // clip has lost only 0.2 of its weight and is still listed.
    frame(0.05f);
    EXPECT_EQ(go(door).transient, (GoAnim::Transient{node(148), 148})) << "the opening clip plays once";
    EXPECT_FALSE(go(door).steady);
    ASSERT_EQ(w.get<engine::AnimationTransitions>(door)->transitions.size(), 1u) << "the closed clip fades out";
    EXPECT_FLOAT_EQ(w.get<engine::AnimationTransitions>(door)->transitions[0].weight_decline_per_sec, 1.0f / kBlend);
    EXPECT_EQ(player(door).animation(node(148))->repeat, engine::RepeatAnimation::never());
    EXPECT_EQ(dispatches(), 1u) << "one dispatch at the change";

    // The clip lasts a second and the loop allows two, so an opening that never ends fails the
    // checks below and does not hang the test.
    for (int i = 0; i < 20 && go(door).transient; ++i) frame();
    EXPECT_EQ(go(door).current_anim, 149) << "the open clip follows";
    EXPECT_EQ(go(door).steady, node(149));
    EXPECT_EQ(playing(door), std::vector<uint32_t>{149}) << "no cross-fade into the steady clip: the opening is cut";
    EXPECT_EQ(dispatches(), 0u) << "the state did not change again";

    // A steady clip that ends is played again.
    const auto rng = w.res<quarnel_assets::anim_rng::AnimRng>()->state;
    // Eleven frames make 1.1 seconds, just more than the clip's length, so it has to end and start
    // again. The changed generator state is the sign of the restart, since the node stays the
    // same.
    for (int i = 0; i < 11; ++i) frame();
    EXPECT_EQ(go(door).steady, node(149));
    EXPECT_NE(w.res<quarnel_assets::anim_rng::AnimRng>()->state, rng) << "with a fresh roll";
}

TEST_F(GoWorld, AChestWithOnlyAnOpeningClipShowsItFrozenWhileClosed) {
    // The model has no closed clip, so the first moment of the opening clip serves as the closed
    // pose: speed 0 at time 0. The lookup length of 150 is enough to reach 148.
    const auto chest = object(model(150, {148}), 1);
    frame();
    const auto* a = player(chest).animation(node(148));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->speed, 0.0f);
    EXPECT_EQ(a->seek_time, 0.0f);
    EXPECT_FALSE(go(chest).transient);
    EXPECT_FALSE(go(chest).steady) << "a frozen clip is not recorded";
    // A second and a half is longer than the clip, so if its clock ran at all the time would no
    // longer be zero.
    for (int i = 0; i < 15; ++i) frame();
    EXPECT_EQ(player(chest).animation(node(148))->seek_time, 0.0f) << "it stays frozen";
}

TEST_F(GoWorld, ACarriedStateIsAnnouncedButPlaysNothing) {
    const auto door = object(model(158, {146, 147, 148, 149}), 0);
    frame();
    // Closing starts clip 146 as a transition, so there is something running for the next state to
    // cut off.
    change_state(door, 0, 1);
    frame(0.05f);
    ASSERT_TRUE(go(door).transient);
    // Drops the announcements made so far, so the count below belongs to state 3 alone.
    dispatches();
    change_state(door, 1, 3);
    frame(0.05f);
    EXPECT_FALSE(go(door).transient);
    EXPECT_FALSE(go(door).steady);
    EXPECT_EQ(go(door).applied_state, 3u);
    EXPECT_EQ(go(door).dispatched_state, 3u);
    EXPECT_EQ(dispatches(), 1u);
    // The id of the last clip started is left in place even though nothing is recorded as playing,
    // so current_anim alone does not tell whether a clip is running.
    EXPECT_EQ(go(door).current_anim, 146) << "nothing new started";
}

TEST_F(GoWorld, CustomAnimationsOverrideTheStateAndReannounceItWhenDone) {
    const auto chest = object(model(158, {146, 147, 148, 149, 155}), 1);
    frame();
    dispatches();
    // One message has a known object and an index outside the accepted ones, the other a valid
    // index and a guid that is not in the index. Both must be used up without a trace.
    w.write(net::GoCustomAnim{kChestA, 4});
    w.write(net::GoCustomAnim{0xDEAD, 2});
    frame();
    EXPECT_EQ(go(chest).current_anim, 147) << "index 4 and an unknown object change nothing";

    // Index 2 selects clip 155. It takes the place of the steady clip while the state stays as it
    // is, so no dispatch is due until the clip ends.
    w.write(net::GoCustomAnim{kChestA, 2});
    frame(0.05f);
    EXPECT_EQ(go(chest).transient, (GoAnim::Transient{node(155), 155}));
    EXPECT_FALSE(go(chest).steady);
    EXPECT_EQ(dispatches(), 0u);
    for (int i = 0; i < 20 && go(chest).transient; ++i) frame();
    EXPECT_EQ(go(chest).steady, node(147)) << "the state's steady clip again";
    EXPECT_EQ(dispatches(), 1u) << "the end of a custom clip re-announces the state";

    // A custom clip the model lacks is dropped.
    w.write(net::GoCustomAnim{kChestA, 0});
    frame();
    EXPECT_EQ(go(chest).current_anim, 147);
    // The request is cleared even though no clip could start; if it stayed, it would be tried
    // again in later frames.
    EXPECT_FALSE(go(chest).pending_custom);
}

TEST_F(GoWorld, TheLidFollowsTheLootWindowAndLockOpeningSpells) {
    const auto a = object(model(158, {146, 147, 148, 149}), 1, kChestA);
    const auto b = object(model(158, {146, 147, 148, 149}), 1, kChestB);
    frame();
    // Without the spell table a lock-opening message is consumed and ignored.
    w.write(world_touch::GoLidOpen{kChestA, 1804});
    frame();
    EXPECT_EQ(go(a).wire_state, 1u);
    // Two spells, of which only 1804 has a lock-opening effect. The same message with 133 must
    // leave the lid alone, which shows that the effect decides and not the mere presence in the
    // table.
    quarnel_formats::spells::Displays displays;
    quarnel_formats::spells::SpellDisplay pick;
    pick.id = 1804;
    pick.open_lock = quarnel_formats::spells::OpenLock{0, 1};
    displays.insert(1804, pick);
    quarnel_formats::spells::SpellDisplay bolt;
    bolt.id = 133;
    displays.insert(133, bolt);
    w.insert_resource(ui_action::Spells{quarnel_formats::spells::SpellCatalog::from_displays(std::move(displays)), {}});
    w.write(world_touch::GoLidOpen{kChestA, 133});
    frame();
    EXPECT_EQ(go(a).wire_state, 1u) << "a spell without a lock-opening effect";
    w.write(world_touch::GoLidOpen{kChestA, 1804});
    frame();
    // The lid opens through the object's own wire_state; the test never changes field 14, so the
    // store still says 1.
    EXPECT_EQ(go(a).wire_state, 0u);
    EXPECT_EQ(go(a).transient, (GoAnim::Transient{node(148), 148}));

    // The frames above ran without this resource, so the closing system also has to work when
    // there is no loot state at all.
    w.insert_resource(ui_loot::LootState{});
    w.res_mut<ui_loot::LootState>()->looted = kChestA;
    // This frame is needed so that A is remembered as the looted object. The lid closes when that
    // changes, and without the frame the move to B would look like the first window opened.
    frame();
    w.res_mut<ui_loot::LootState>()->looted = kChestB;
    frame();
    EXPECT_EQ(go(a).wire_state, 1u) << "the window moved to B: A's lid closes in that frame";
    EXPECT_EQ(go(b).wire_state, 1u);
    w.res_mut<ui_loot::LootState>()->looted.reset();
    frame();
    EXPECT_EQ(go(b).wire_state, 1u);
    // Opens B by hand after its window has closed. If the system still remembered B, the next
    // frame would shut it again.
    w.get_mut<GoAnim>(b)->wire_state = 0;
    frame();
    EXPECT_EQ(go(b).wire_state, 0u) << "nothing remembered once the window closed";
}

TEST_F(GoWorld, TheDespawnClipHoldsThePinUntilItEnds) {
    // The two models differ only in clip 157, so whatever they do differently after the
    // destruction comes from having it or not.
    const auto chest = object(model(158, {147, 157}), 1);
    const auto bare = object(model(158, {147}), 1, kChestB);
    frame();
    for (auto e : {chest, bare}) w.insert(e, net::DespawnAnimAnnounced{});
    frame(0.05f);
    EXPECT_EQ(go(chest).transient, (GoAnim::Transient{node(157), 157}));

    for (auto e : {chest, bare}) net::objects::object_destroyed(w, e);
    frame();
    EXPECT_TRUE(w.has<net::PendingDestroy>(chest)) << "waits while the clip plays";
    EXPECT_FALSE(w.has<net::DespawnFade>(chest));
    EXPECT_TRUE(w.has<net::DespawnFade>(bare)) << "a model without the clip is torn down at once";
    // The pin and the teardown mark must never be seen together: in each turn of the loop the
    // object still waits, so the fade may not have begun. The limit of 20 frames keeps a stuck pin
    // from looping forever.
    for (int i = 0; i < 20 && w.has<net::PendingDestroy>(chest); ++i) {
        EXPECT_FALSE(w.has<net::DespawnFade>(chest));
        frame();
    }
    EXPECT_FALSE(w.has<net::PendingDestroy>(chest));
    // Another transition may be running by now, so only the despawn clip is ruled out.
    EXPECT_FALSE(go(chest).transient && go(chest).transient->anim == 157) << "only once the clip has ended";
    EXPECT_TRUE(w.has<net::DespawnFade>(chest));
}

// The announcement and the destruction reach the store in one frame, before the animation runs:
// the clip still starts and holds the object.
TEST_F(GoWorld, ADespawnAnnouncedAndDestroyedInOneFrameStillPlaysItsClip) {
    const auto chest = object(model(158, {147, 157}), 1);
    frame();
    // The announcement must come before the destruction. It is what makes object_destroyed() leave
    // the object pending, although no system has started the clip yet.
    w.insert(chest, net::DespawnAnimAnnounced{});
    net::objects::object_destroyed(w, chest);
    ASSERT_TRUE(w.has<net::PendingDestroy>(chest));
    frame(0.05f);
    EXPECT_EQ(go(chest).transient, (GoAnim::Transient{node(157), 157}));
    EXPECT_TRUE(w.has<net::PendingDestroy>(chest));
    EXPECT_FALSE(w.has<net::DespawnFade>(chest));
}

TEST_F(GoWorld, MarkersOfTheCurrentClipFireOnceAsTheyArePassed) {
    Anims anims = model(158, {147, 149});
    ClipEvent marker;
    marker.time = 0.45f;
    marker.identifier = {'$', 'D', 'O', 'R'};
    marker.data = 7;
    // Clip 0 is 147, the one a closed door repeats. The marker is set before the object is made,
    // because the model is moved into the world there.
    anims.clips[0].events = std::make_shared<const std::vector<ClipEvent>>(std::vector<ClipEvent>{marker});
    const auto door = object(std::move(anims), 1);
    std::string fired;
    // Eighteen frames are 1.8 seconds. The marker at 0.45 is passed once in the first play and
    // once in the second, near 1.45, and the run ends before a third.
    for (int i = 0; i < 18; ++i) {
        frame();
        for (const auto* e : w.res<engine::Messages<creature_anim::AnimSoundEvent>>()->read(sound_cursor)) {
            EXPECT_EQ(e->entity, door);
            EXPECT_EQ(e->data, 7u);
            fired += char(e->tag[1]);
        }
    }
    EXPECT_EQ(fired, "DD") << "once in each play of the second-long clip";
    w.insert(door, quarnel_world::rig_anim::AnimParked{});
    // 1.2 seconds is longer than a whole play, so a rig that was not parked would have passed the
    // marker at least once.
    for (int i = 0; i < 12; ++i) frame();
    EXPECT_TRUE(w.res<engine::Messages<creature_anim::AnimSoundEvent>>()->read(sound_cursor).empty())
        << "a parked rig fires nothing";
}

// The clip line names the object by index and generation, as the engine's own lines do.
TEST(GoAnimTrace, ArmLineNamesTheObjectByIndexAndGeneration) {
    // The process id in the name keeps test runs at the same time from writing to one file.
    const auto path = std::filesystem::temp_directory_path() / ("quarnel-goa-trace-" + std::to_string(::getpid()));
    AnimClip clip;
    clip.sequence = 3;
    clip.frequency = 32767;
    clip.duration = 1.5f;
    std::string text;
    {
        // The variables hold only inside this block. The reset after them makes the trace drop
        // what it had set up before, so the next line goes to this file and with this tag.
        engine::env::ScopedEnv env({{"QUARNEL_MOVE_TRACE", path.string()}, {"QUARNEL_MOVE_TRACE_TAGS", "goa"}});
        quarnel_assets::trace::reset_for_tests();
        // The entity prints as index 12, generation 4, so 12v4; the two ids follow as 145->146,
        // true becomes "frozen", and the duration has three decimals.
        trace_arm(engine::Entity{12, 4}, "state", 145, 146, true, 7, clip);
        quarnel_assets::trace::reset_for_tests();  // closes the file
        std::ifstream f(path);
        text.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        std::filesystem::remove(path);
    }
    // By now the variables are restored, and this reset keeps the trace from carrying the file's
    // settings into later tests.
    quarnel_assets::trace::reset_for_tests();
    EXPECT_NE(text.find("state e=12v4 id=145->146 frozen roll=7 seq=3 freq=32767 dur=1.500\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace go_anim_animate_test

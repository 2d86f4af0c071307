// Doodad animation events: the clip time, the windows with their wrap, the first frames that only
// record, sleeping, clip changes and markers placed without a pose.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/doodad_events/events.hpp"

namespace game_doodad_events_events_test_file {

namespace {

using namespace quarnel_app::doodad_events;
using quarnel_app::creature_anim::AnimSoundEvent;
using quarnel_assets::model::anims::AnimClip;
using quarnel_assets::model::anims::ClipEvent;
using quarnel_assets::model::anims::ModelAnimations;
using quarnel_world::doodad_anim::DoodadAnimHost;

// Checks how a running time becomes a clip time, then runs the event system on one doodad at
// chosen times and reads which markers fired. The fixture gives two nodes the same one-second
// clip, with markers A, B and C at its start, middle and end. Each call of at() moves the clock
// and runs the system once, so the window under test reaches from the previous call's time to this
// one's.
TEST(DoodadEvents, ClipTimeWrapsIntoTheClip) {
    struct Case {
        float now, start, duration, t;
    };
    // A time before the start wraps forward: 0.25 minus 1 is -0.75, which a clip of length 1 turns
    // into 0.25. Whole loops give 0, not the end: 7 minus 1 is three loops of 2. A duration of 0
    // or below gives 0.
    const Case cases[] = {{2.5f, 0.0f, 1.0f, 0.5f}, {0.25f, 1.0f, 1.0f, 0.25f}, {7.0f, 1.0f, 2.0f, 0.0f},
                          {3.0f, 0.0f, 0.0f, 0.0f}, {3.0f, 0.0f, -1.0f, 0.0f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(clip_time(c.now, c.start, c.duration), c.t) << c.now << " " << c.duration;
}

ClipEvent marker(float time, char id) {
    ClipEvent e;
    e.time = time;
    e.identifier = {'$', uint8_t(id), 'S', 'N'};
    // The letter's code doubles as the x position, so the place tells the marker: B lies at x 66,
    // and the doodad's own translation adds 10 in y.
    e.position = {float(id), 0, 0};
    return e;
}

struct DoodadWorld : ::testing::Test {
    engine::World w;
    engine::Entity doodad;
    engine::SystemId fire;
    engine::MessageCursor cursor;

    DoodadWorld() {
        w.insert_resource(engine::FrameTime{});
        w.add_message<AnimSoundEvent>();
        ModelAnimations anims;
        for (const uint32_t node : {3u, 4u}) {
            AnimClip clip;
            clip.node = node;
            clip.duration = 1.0f;
            clip.events = std::make_shared<const std::vector<ClipEvent>>(
                std::vector<ClipEvent>{marker(0.0f, 'A'), marker(0.5f, 'B'), marker(1.0f, 'C')});
            anims.clips.push_back(clip);
        }
        DoodadAnimHost host;
        host.awake = true;
        // The second value acts as the clip's length; the sleeping test sets it to 0 to hold the
        // clip time at 0.
        host.clip = std::pair{engine::AnimationNodeIndex(3), 1.0f};
        doodad = w.spawn(host, std::move(anims), engine::GlobalTransform::from(engine::Transform::from_translation({0, 10, 0})));
        fire = w.register_system("fire", &fire_doodad_anim_events);
    }
    // Runs the system at `now` and returns the markers fired, by their second letter.
    std::string at(float now) {
        w.res_mut<engine::FrameTime>()->advance_to(engine::duration_from_secs(now));
        EXPECT_TRUE(w.run_system(fire).has_value());
        std::string fired;
        for (const AnimSoundEvent* e : w.res<engine::Messages<AnimSoundEvent>>()->read(cursor)) fired += char(e->tag[1]);
        return fired;
    }
    DoodadAnimHost& host() { return *w.get_mut<DoodadAnimHost>(doodad); }
};

TEST_F(DoodadWorld, WindowsFireEachCrossedMarkerOnceAndWrapAtTheEnd) {
    EXPECT_EQ(at(0.5f), "") << "the first awake frame only records, even with a marker at its time";
    EXPECT_EQ(at(0.7f), "") << "a marker at the previous frame's time does not fire again";
    // The clip time goes from 0.7 to 0.2: the stretch after 0.7 up to 1 gives C, then 0 up to 0.2
    // gives A.
    EXPECT_EQ(at(1.2f), "CA") << "the wrap: the end marker, then the start marker";
    EXPECT_EQ(at(1.5f), "B") << "a marker at the current time fires";
    EXPECT_EQ(at(1.5f), "") << "no time passed";
    // 2.1 seconds pass, but the clip time only goes from 0.5 to 0.6, so the two loops in between
    // are not made up for.
    EXPECT_EQ(at(3.6f), "") << "a frame longer than the clip sees only where the clip is now";
}

TEST_F(DoodadWorld, SleepingAndClipChangesStartTheCountOver) {
    at(0.5f);
    host().awake = false;
    EXPECT_EQ(at(0.7f), "");
    host().awake = true;
    // Had the sleeping frame left a record, going from 0.7 to 0.6 would count as a wrap and fire
    // C, A and B.
    EXPECT_EQ(at(1.6f), "") << "woken again: the first frame records";
    EXPECT_EQ(at(1.8f), "");
    host().clip = std::pair{engine::AnimationNodeIndex(4), 1.0f};
    EXPECT_EQ(at(2.7f), "") << "another clip: the first frame records";
    EXPECT_EQ(at(3.2f), "CA");
    host().clip = std::pair{engine::AnimationNodeIndex(9), 1.0f};
    EXPECT_EQ(at(3.7f), "") << "a node without a clip fires nothing";
    host().clip = std::pair{engine::AnimationNodeIndex(3), 0.0f};
    at(4.0f);
    EXPECT_EQ(at(4.5f), "") << "a clip without length stays at time 0";
}

TEST_F(DoodadWorld, MarkersArePlacedThroughTheDoodadWhenItsPoseHostIsGone) {
    const engine::Entity gone = w.spawn_empty();
    w.despawn(gone);
    quarnel_world::rig_anim::RigPose pose;
    pose.host = gone;
    w.insert(doodad, std::move(pose));
    at(0.4f);
    // Steps by hand because at() would read the message through the shared cursor and return only
    // its letter, while the entity and place are needed.
    w.res_mut<engine::FrameTime>()->advance_to(engine::duration_from_secs(0.6f));
    ASSERT_TRUE(w.run_system(fire).has_value());
    const auto fired = w.res<engine::Messages<AnimSoundEvent>>()->read(cursor);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0]->entity, doodad);
    ASSERT_TRUE(fired[0]->at);
    EXPECT_EQ(*fired[0]->at, glm::vec3(float('B'), 10, 0));

    w.despawn(doodad);
    EXPECT_TRUE(w.run_system(fire).has_value()) << "a vanished doodad's record goes with it";
}

}  // namespace
}  // namespace game_doodad_events_events_test_file

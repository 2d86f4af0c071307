// Ranged weapon props: the draw timed to the wielder's clip, the release by the wielder's
// animation only while a shot waits, and the return to idle when the nock is lost.
#include <gtest/gtest.h>

#include "engine/anim/player.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/game/entities/missile.hpp"
#include "quarnel_app/game/ranged_flex/flex.hpp"
#include "quarnel_app/game/world_touch/props.hpp"
#include "quarnel_assets/model/anims/anims.hpp"

namespace game_ranged_flex_flex_test_file {

namespace {

using namespace quarnel_app::ranged_flex;
using quarnel_app::creature_anim::AnimSoundEvent;
using quarnel_assets::model::anims::AnimClip;
using quarnel_assets::model::anims::ModelAnimations;

// The animation id says what the clip shows; the node is what an AnimationPlayer is started with
// and what playing() reports.
AnimClip clip(uint16_t id, uint32_t node, float duration, uint8_t flag = 0) {
    AnimClip c;
    c.animation_id = id;
    c.node = node;
    c.duration = duration;
    c.flag = flag;
    return c;
}

TEST(RangedFlex, ReleaseAndDrawSpeedTables) {
    struct Release {
        uint16_t wielder;
        std::optional<uint16_t> prop;
    };
    // The wielder's animation picks the prop's: 105, 109 and 46 give 0, the idle, while 106, 110
    // and 49 give 161, the release. An answer of 0 is a real animation; nullopt means the prop
    // isn't touched.
    const Release releases[] = {{105, 0}, {109, 0}, {46, 0}, {106, 161}, {110, 161}, {49, 161}, {107, std::nullopt}, {0, std::nullopt}};
    for (const Release& r : releases) EXPECT_EQ(release_anim(r.wielder), r.prop) << r.wielder;
    struct Speed {
        float prop, remaining;
        std::optional<float> speed;
    };
    // The speed is the prop clip's length over the time left, kept within 0.05 and 20: 1 / 0.5 is
    // 2, 1 / 0.01 would be 100 and becomes 20, 0.01 / 10 would be 0.001 and becomes 0.05. With no
    // time left there is no speed.
    const Speed speeds[] = {{1.0f, 0.5f, 2.0f}, {1.0f, 0.01f, 20.0f}, {0.01f, 10.0f, 0.05f}, {1.0f, 0.0f, std::nullopt},
                            {1.0f, -0.2f, std::nullopt}};
    for (const Speed& s : speeds) EXPECT_EQ(draw_speed(s.prop, s.remaining), s.speed) << s.remaining;
}

struct FlexWorld : ::testing::Test {
    engine::World w;
    engine::Entity unit, prop;
    FlexWorld() {
        w.add_message<AnimSoundEvent>();
        w.insert_resource(quarnel_app::entities::missile::PendingMissiles{});
        ModelAnimations body;
        // Two clips share id 105 but only node 5 plays, at 0.5 of 1 second, so the time left has
        // to come from the playing clip and not merely from the id.
        body.clips = {clip(105, 4, 1.0f), clip(105, 5, 1.0f), clip(106, 6, 1.0f)};
        engine::AnimationPlayer wielder;
        wielder.start(5).seek_time = 0.5f;
        unit = w.spawn(std::move(body), std::move(wielder));
        ModelAnimations gun;
        gun.clips = {clip(0, 10, 2.0f, 1), clip(160, 11, 1.0f), clip(161, 12, 0.4f)};
        // Indexed by animation id, giving the place in clips, with 0xFFFF for none. Only the draw,
        // 160, is entered; idle and release still play in the tests below without an entry.
        gun.animation_lookup.assign(162, 0xFFFF);
        gun.animation_lookup[160] = 1;
        engine::AnimationPlayer player;
        player.play(10).repeat_forever();
        prop = w.spawn(quarnel_app::world_touch::RangedProp{unit}, std::move(gun), std::move(player));
    }
    // The array of five is four letters and the closing zero, which isn't sent. The system runs
    // straight away, so the effect can be checked on the next line.
    void event(const char (&id)[5], uint16_t anim) {
        w.write(AnimSoundEvent{std::nullopt, unit, {uint8_t(id[0]), uint8_t(id[1]), uint8_t(id[2]), uint8_t(id[3])}, 0, anim});
        flex_ranged_props(w);
    }
    const engine::AnimationPlayer& player() { return *w.get<engine::AnimationPlayer>(prop); }
    // The one playing node with its speed and whether it loops.
    std::tuple<uint32_t, float, bool> playing() {
        // Exactly one node may play: a switch of clips has to stop the old one.
        EXPECT_EQ(player().playing_animations().size(), 1u);
        const auto& [node, a] = *player().playing_animations().begin();
        return {node, a.speed, a.repeat.kind == engine::RepeatAnimation::Forever};
    }
    // Nothing in these tests takes the missile away again, so the shot keeps waiting through all
    // later events.
    void wait_for_release() { w.res_mut<quarnel_app::entities::missile::PendingMissiles>()->by_caster[unit].emplace_back(); }
};

TEST_F(FlexWorld, NockDrawsThePropToEndWithTheWieldersClip) {
    event("$BWP", 105);
    EXPECT_EQ(playing(), std::make_tuple(11u, 2.0f, false)) << "half a second left of the playing 105 clip";
    w.get_mut<engine::AnimationPlayer>(unit)->start(5).seek_time = 0.99f;
    event("$BWP", 105);
    const auto [node, speed, loops] = playing();
    EXPECT_EQ(node, 11u);
    EXPECT_FLOAT_EQ(speed, 20.0f) << "capped";
    (void)loops;
    // The prop is put back on its idle node first; it was still on node 11 from the draw, which
    // would hide whether the event started it again.
    w.get_mut<ModelAnimations>(prop)->animation_lookup[160] = 0xFFFF;
    w.get_mut<engine::AnimationPlayer>(prop)->stop_all();
    w.get_mut<engine::AnimationPlayer>(prop)->play(10);
    event("$BWP", 105);
    EXPECT_EQ(std::get<0>(playing()), 10u) << "a model without animation 160 stays as it is";
    event("$BWP", 107);
    EXPECT_EQ(std::get<0>(playing()), 10u) << "and so does one whose wielder plays no such clip";
}

TEST_F(FlexWorld, ReleaseFlexesOnlyWhileAShotWaits) {
    event("$BWR", 106);
    EXPECT_EQ(std::get<0>(playing()), 10u) << "no pending missile: the prop is left alone";
    wait_for_release();
    event("$BWR", 106);
    EXPECT_EQ(playing(), std::make_tuple(12u, 1.0f, false));
    event("$BWR", 107);
    EXPECT_EQ(std::get<0>(playing()), 12u) << "other wielder animations do nothing";
    // 105 maps to animation 0, so the prop goes back to node 10, this time looping, unlike the
    // draw and the release.
    event("$BWR", 105);
    EXPECT_EQ(playing(), std::make_tuple(10u, 1.0f, true)) << "relaxed to the looping idle";
}

TEST_F(FlexWorld, LosingTheNockReturnsToIdleUnlessTheReleasePlays) {
    w.insert(unit, quarnel_app::creature_anim::NockLatch{});
    event("$BWP", 105);
    // The reset acts on the removal of the latch, so the latch has to be there first and then be
    // taken off.
    w.remove<quarnel_app::creature_anim::NockLatch>(unit);
    reset_ranged_props_on_unnock(w);
    EXPECT_EQ(playing(), std::make_tuple(10u, 1.0f, true));

    wait_for_release();
    event("$BWR", 106);
    // A second removal, this time with the release on node 12, which must not be cut short.
    w.insert(unit, quarnel_app::creature_anim::NockLatch{});
    w.remove<quarnel_app::creature_anim::NockLatch>(unit);
    reset_ranged_props_on_unnock(w);
    EXPECT_EQ(std::get<0>(playing()), 12u) << "the release plays out";
    reset_ranged_props_on_unnock(w);
    EXPECT_EQ(std::get<0>(playing()), 12u) << "each removal is read once";
}

}  // namespace
}  // namespace game_ranged_flex_flex_test_file

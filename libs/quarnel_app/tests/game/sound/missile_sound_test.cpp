// A missile's flight sound: a loop from the launch point owned by the missile whatever its row
// says, ended by the missile's stop alone.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/entities/missile.hpp"
#include "quarnel_app/tests/game/sound/sound_world.hpp"
#include "tests/fixtures/installation/game_sounds_spell.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace game_sound_missile_sound_test_file {

namespace {

using quarnel_app::entities::missile::MissileSound;
using quarnel_app_test::sound_world::SoundWorld;
namespace inst = quarnel_fixtures::installation;

TEST(MissileSound, FliesAsALoopOfItsMissileUntilItsStop) {
    SoundWorld t;
    t.frame();
    const glm::vec3 from_a{1.0f, 2.0f, 3.0f}, from_b{-2.0f, 0.0f, 1.0f};
    const auto a = t.world().spawn(engine::Transform::from_translation(from_a));
    const auto b = t.world().spawn(engine::Transform::from_translation(from_b));
    // Both missiles use the same kit, so the two loops can be told apart by their source alone.
    // That is what lets the stop below end one and leave the other.
    t.world().write(MissileSound{MissileSound::Play{a, inst::kMissileFlightKit, from_a}});
    t.world().write(MissileSound{MissileSound::Play{b, inst::kMissileFlightKit, from_b}});
    t.frame();
    const auto heard = t.heard();
    ASSERT_EQ(heard.size(), 2u);
    for (const auto& h : heard) EXPECT_TRUE(h.looping);  // the row itself does not loop
    // The sounds are heard in the order their Play messages were written, so index 0 is a and
    // index 1 is b.
    EXPECT_EQ(heard[0].source, a);
    EXPECT_EQ(heard[0].position, from_a);
    EXPECT_EQ(heard[1].source, b);

    t.world().write(MissileSound{MissileSound::Stop{a}});
    t.frame();
    // Exactly one channel is left: the stop for a must not touch b, although both play the same
    // kit.
    ASSERT_EQ(t.output().channels.size(), 1u);
    EXPECT_EQ(t.output().channels[0].source, b);
}

TEST(MissileSound, AnUnknownKitIsReportedAndDropped) {
    // The count at the end reads the recent log lines, so lines left by earlier tests have to go
    // first.
    engine::log::clear_recent();
    SoundWorld t;
    t.frame();
    const auto m = t.world().spawn(engine::Transform{});
    t.world().write(MissileSound{MissileSound::Play{m, 23997, {}}});
    t.frame();
    // A second frame shows that the message is not retried: the log must still hold one line for
    // this kit, not one per frame.
    t.frame();
    EXPECT_TRUE(t.heard().empty());
    EXPECT_EQ(quarnel_fixtures::log_lines_with("missile flight sound 23997: "), 1u);
}

}  // namespace
}  // namespace game_sound_missile_sound_test_file

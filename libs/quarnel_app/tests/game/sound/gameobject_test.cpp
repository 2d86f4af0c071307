// The game-object sounds: the event-to-slot table, slot kits played at the event, looping slots
// handed to the pool and released by a state change, and one warning per failing kit.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/go_anim/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound/emitter_pool.hpp"
#include "quarnel_app/game/sound/gameobject.hpp"
#include "quarnel_app/tests/game/sound/sound_world.hpp"
#include "tests/fixtures/installation/game_sounds_object.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace game_sound_gameobject_test_file {

namespace {

namespace inst = quarnel_fixtures::installation;
namespace go = quarnel_app::sound::gameobject;
using quarnel_app::creature_anim::AnimSoundEvent;
using quarnel_app::net::EntityKind;
using quarnel_app_test::sound_world::SoundWorld;

// Sends animation events to spawned objects and checks which kit of the object's display plays,
// where, and who owns the sound. ObjectWorld runs one frame so the tables are loaded; tests then
// spawn with object(), queue with event() and run a frame to have the events handled. One-shot
// kits show up in heard() without a source, while loops are held by the emitter pool. go_tag reads
// exactly four characters, so a shorter tag would read past its end.
std::array<uint8_t, 4> go_tag(std::string_view t) { return {uint8_t(t[0]), uint8_t(t[1]), uint8_t(t[2]), uint8_t(t[3])}; }

struct ObjectWorld {
    SoundWorld w;
    ObjectWorld() { w.frame(); }
    // Both transforms are set, so the first frame after the spawn has a global position to use. An
    // empty display stands for an object whose display is not known.
    engine::Entity object(EntityKind kind, std::optional<uint32_t> display, glm::vec3 at) {
        engine::Transform t;
        t.translation = at;
        return w.world().spawn(quarnel_app::net::NetEntity{kind, display}, t, engine::GlobalTransform::from(t));
    }
    // An event without a position sounds at the entity's own place, as the $GC0 event below does
    // at (3, 0, 0).
    void event(engine::Entity e, std::string_view tag, std::optional<glm::vec3> at = std::nullopt) {
        w.world().write(AnimSoundEvent{at, e, go_tag(tag), 0, 0});
    }
    quarnel_app::sound::emitter_pool::AmbientEmitterPool& pool() {
        return *w.world().res_mut<quarnel_app::sound::emitter_pool::AmbientEmitterPool>();
    }
};

TEST(GameObjectSlots, EventNamesMapToSlots) {
    // $GO digits 0 to 5 are slots 0 to 5, and $GC digits 0 to 3 follow as 6 to 9, so $GC3 is 6 + 3
    // = 9. $GO6 must be refused or it would land on the slot of $GC0. The slash is the character
    // just before 0 and tests the lower bound of the digit.
    const std::pair<std::string_view, std::optional<std::size_t>> cases[] = {
        {"$GO0", 0}, {"$GO3", 3}, {"$GO5", 5}, {"$GO6", std::nullopt}, {"$GC0", 6}, {"$GC3", 9},
        {"$GC4", std::nullopt}, {"$go3", std::nullopt}, {"$Go3", std::nullopt}, {"$GX1", std::nullopt},
        {"#GO1", std::nullopt}, {"$GO/", std::nullopt},
    };
    for (const auto& [tag, slot] : cases) EXPECT_EQ(go::slot_of(go_tag(tag)), slot) << tag;
}

TEST(GameObjectSounds, SlotKitsPlayAtTheEventOfGameObjectsOnly) {
    ObjectWorld t;
    ASSERT_NE(t.w.world().res<go::GoSounds>(), nullptr);
    const engine::Entity chest = t.object(EntityKind::GameObject, inst::kSoundingChestDisplay, {3.0f, 0.0f, 0.0f});
    // Same display and place as the chest, so only the entity kind can silence it.
    const engine::Entity unit = t.object(EntityKind::Unit, inst::kSoundingChestDisplay, {3.0f, 0.0f, 0.0f});
    const engine::Entity bare = t.object(EntityKind::GameObject, std::nullopt, {3.0f, 0.0f, 0.0f});
    t.event(chest, "$GO3", glm::vec3(1.0f, 2.0f, 3.0f));
    t.event(chest, "$GC0");
    t.event(chest, "$GC3");
    t.event(chest, "$GO4");  // an empty slot
    t.event(chest, "$go3");
    t.event(unit, "$GO3");
    t.event(bare, "$GO3");
    t.w.frame();
    const auto heard = t.w.heard();
    // Seven events went in and three kits come out, in the order the events were written.
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].kit, inst::kDoorCreakKit);
    EXPECT_EQ(heard[0].position, glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(heard[0].source, std::nullopt);
    EXPECT_EQ(heard[1].kit, inst::kChestOpenKit);
    EXPECT_EQ(heard[1].position, glm::vec3(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(heard[2].kit, inst::kChestShutKit);
}

TEST(GameObjectSounds, ALoopingSlotGoesToThePoolUntilTheStateChanges) {
    ObjectWorld t;
    const engine::Entity chest = t.object(EntityKind::GameObject, inst::kSoundingChestDisplay, {3.0f, 0.0f, 0.0f});
    t.event(chest, "$GO0");
    t.w.frame();
    // The pool is keyed by the object's entity, which is how a later state change finds the loop
    // to release.
    ASSERT_TRUE(t.pool().by_entity.contains(chest));
    const auto heard = t.w.heard();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].kit, inst::kObjectHumKit);
    EXPECT_NE(heard[0].source, std::nullopt) << "the pool's emitter holds the loop, not a direct play";
    EXPECT_NE(heard[0].source, chest);
    // A state change in a frame without events releases it.
    t.w.world().write(quarnel_app::go_anim::GoStateDispatch{chest});
    t.w.frame();
    EXPECT_FALSE(t.pool().by_entity.contains(chest));
    // The released loop moves to the fading list, so it fades out and is not cut off.
    EXPECT_EQ(t.pool().fading.size(), 1u);
}

TEST(GameObjectSounds, AFailingKitIsWarnedAboutOnce) {
    engine::log::clear_recent();
    ObjectWorld t;
    const engine::Entity a = t.object(EntityKind::GameObject, inst::kSoundingChestDisplay, {1.0f, 0.0f, 0.0f});
    const engine::Entity b = t.object(EntityKind::GameObject, inst::kSoundingChestDisplay, {2.0f, 0.0f, 0.0f});
    t.event(a, "$GO1");
    t.w.frame();
    // A different object in a later frame, but the same kit: the warning is remembered by kit, not
    // by entity or frame.
    t.event(b, "$GO1");
    t.w.frame();
    EXPECT_EQ(quarnel_fixtures::log_lines_with("GO display sound (slot 1, kit 22014): "), 1u);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("(further reports for this kit suppressed)"), 1u);
}

}  // namespace
}  // namespace game_sound_gameobject_test_file

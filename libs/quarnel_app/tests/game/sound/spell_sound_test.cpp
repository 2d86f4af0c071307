// The spell visuals' kit sounds: plays on units (loops owned by the unit, one-shots left where
// they started), the per-frame guard against a kit pushed twice, the remembered loop per unit and
// the stops that name it or a kit, and the removal of a unit's replicated object.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/tests/game/sound/sound_world.hpp"
#include "tests/fixtures/installation/game_sounds_spell.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace game_sound_spell_sound_test_file {

namespace {

using quarnel_app::creature_anim::SpellKitSound;
using quarnel_app_test::sound_world::SoundWorld;
namespace inst = quarnel_fixtures::installation;

constexpr uint32_t kLoopA = inst::kSpellPrecastLoopKit, kLoopB = inst::kSpellAuraLoopKit, kOneShot = inst::kSpellImpactKit;

struct SpellWorld : SoundWorld {
    // A unit with a transform, and one without (its model not built yet).
    engine::Entity placed, bare;
    SpellWorld() {
        frame();
        placed = world().spawn(engine::Transform::from_xyz(3.0f, 0.0f, 4.0f),
                               quarnel_app::net::NetEntity{quarnel_app::net::EntityKind::Unit, std::nullopt, 1.0f});
        bare = world().spawn(quarnel_app::net::NetEntity{quarnel_app::net::EntityKind::Unit, std::nullopt, 1.0f});
    }
    void send(std::vector<SpellKitSound> requests) {
        for (auto& r : requests) world().write(std::move(r));
        frame();
    }
    // (kit, owner) of every channel playing now.
    std::multiset<std::pair<uint32_t, std::optional<engine::Entity>>> playing() {
        std::multiset<std::pair<uint32_t, std::optional<engine::Entity>>> out;
        for (const auto& c : output().channels) out.insert({c.kit_id, c.source});
        return out;
    }
};

SpellKitSound play_on(uint32_t kit, engine::Entity unit) { return {SpellKitSound::Play{kit, unit}}; }
SpellKitSound stop_loop(engine::Entity unit) { return {SpellKitSound::StopAll{unit}}; }
SpellKitSound stop_kit(uint32_t kit, engine::Entity unit) { return {SpellKitSound::Stop{kit, unit}}; }

TEST(SpellKitSound, APairPlaysOnceAFrameAndAgainTheNextFrame) {
    SpellWorld t;
    t.send({play_on(kOneShot, t.placed), play_on(kOneShot, t.placed), play_on(kOneShot, t.bare)});
    const auto first = t.heard();
    ASSERT_EQ(first.size(), 2u);
    // A one-shot has no owner and stays where the unit stood; the bare unit's plays without position.
    EXPECT_EQ(first[0].position, glm::vec3(3.0f, 0.0f, 4.0f));
    EXPECT_EQ(first[0].source, std::nullopt);
    EXPECT_EQ(first[1].position, std::nullopt);
    // Once the first has ended, the same pair plays again.
    quarnel_app::sound::kit::stop_all(t.output());
    t.send({play_on(kOneShot, t.placed)});
    EXPECT_EQ(t.heard_kits(), std::vector<uint32_t>{kOneShot});
}

TEST(SpellKitSound, LoopsAreOwnedByTheUnitAndStoppedAsTheStopsName) {
    struct Case {
        const char* what;
        bool on_bare;  // the unit has no transform: the loop plays without position, still owned
        std::vector<std::vector<std::pair<char, uint32_t>>> frames;  // 'p' play, 'l' stop loop, 'k' stop kit
        std::multiset<uint32_t> left;  // the kits still playing on the unit at the end
    };
    const std::vector<Case> cases{
        {"a loop, its stop and a second stop", false, {{{'p', kLoopA}}, {{'l', 0}}, {{'l', 0}}}, {}},
        {"a loop on a unit without a transform", true, {{{'p', kLoopA}}, {{'l', 0}}}, {}},
        {"the stop of a loop ends only the later of two", false, {{{'p', kLoopA}, {'p', kLoopB}}, {{'l', 0}}}, {kLoopA}},
        {"the earlier loop ends by its kit", false, {{{'p', kLoopA}}, {{'p', kLoopB}}, {{'l', 0}}, {{'k', kLoopA}}}, {}},
        {"a stop of a kit that is not the remembered one keeps the entry", false,
         {{{'p', kLoopA}, {'p', kLoopB}}, {{'k', kLoopA}}}, {kLoopB}},
        {"... so the stop of the loop still ends the remembered one", false,
         {{{'p', kLoopA}, {'p', kLoopB}}, {{'k', kLoopA}}, {{'l', 0}}}, {}},
        {"a one-shot is not remembered", false, {{{'p', kLoopA}}, {{'p', kOneShot}}, {{'l', 0}}}, {kOneShot}},
    };
    for (const Case& c : cases) {
        SpellWorld t;
        const engine::Entity unit = c.on_bare ? t.bare : t.placed;
        for (const auto& f : c.frames) {
            std::vector<SpellKitSound> requests;
            for (const auto& [kind, kit] : f)
                requests.push_back(kind == 'p' ? play_on(kit, unit) : kind == 'l' ? stop_loop(unit) : stop_kit(kit, unit));
            t.send(requests);
        }
        std::multiset<uint32_t> left;
        for (const auto& c2 : t.output().channels) {
            // Loops belong to the unit; a one-shot belongs to nobody.
            EXPECT_EQ(c2.source.has_value(), c2.kit_id != kOneShot) << c.what;
            left.insert(c2.kit_id);
        }
        EXPECT_EQ(left, c.left) << c.what;
    }
}

TEST(SpellKitSound, ARemovedUnitsLoopEndsWithItsDespawnAndANewLoopPlaysAfresh) {
    SpellWorld t;
    t.send({play_on(kLoopA, t.placed)});
    ASSERT_EQ(t.playing().count({kLoopA, t.placed}), 1u);
    t.world().remove<quarnel_app::net::NetEntity>(t.placed);
    t.frame();
    // The despawn clean-up stops a removed unit's channels; this module only forgets its entry.
    EXPECT_EQ(t.playing().count({kLoopA, t.placed}), 0u);
    t.world().insert(t.placed, quarnel_app::net::NetEntity{quarnel_app::net::EntityKind::Unit, std::nullopt, 1.0f});
    t.send({play_on(kLoopA, t.placed)});
    EXPECT_EQ(t.playing().count({kLoopA, t.placed}), 1u);
    t.send({stop_loop(t.placed)});
    EXPECT_EQ(t.playing().count({kLoopA, t.placed}), 0u);
}

TEST(SpellKitSound, AGroundImpactPlaysAtItsPointAndAnUnknownKitIsReported) {
    engine::log::clear_recent();
    SpellWorld t;
    t.send({SpellKitSound{SpellKitSound::PlayAt{{1.0f, 2.0f, 3.0f}, kOneShot}}, play_on(23999, t.placed),
            SpellKitSound{SpellKitSound::PlayAt{{0.0f, 0.0f, 0.0f}, 23998}}});
    const auto heard = t.heard();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].position, glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(heard[0].source, std::nullopt);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("spell kit sound 23999: "), 1u);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("spell kit sound 23998: "), 1u);
}

}  // namespace
}  // namespace game_sound_spell_sound_test_file

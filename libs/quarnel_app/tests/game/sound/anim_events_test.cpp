// The sound markers of model animations: which tag goes where, the emote voice that replaces the
// older one, world-prop loops through the pool (a game object keeps its first), the emote state's
// sound, and one warning per failing kit.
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
#include "quarnel_app/game/creature_anim/spell_visual.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound/anim_events.hpp"
#include "quarnel_app/game/sound/emitter_pool.hpp"
#include "quarnel_app/game/sound/kit.hpp"
#include "quarnel_app/tests/game/sound/sound_world.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/game/world_touch/props.hpp"
#include "quarnel_formats/spell_visual.hpp"
#include "quarnel_formats/spells/catalog.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "tests/fixtures/installation/game_sounds_object.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace game_sound_anim_events_test_file {

namespace {

namespace inst = quarnel_fixtures::installation;
namespace ae = quarnel_app::sound::anim_events;
using quarnel_app::creature_anim::AnimSoundEvent;
using quarnel_app::sound::kit::VoiceKind;
using quarnel_app_test::sound_world::SoundWorld;

// Reads the first four characters with no length check, so a caller has to pass a tag of at least
// four; the tests pass literals such as "$CSD".
std::array<uint8_t, 4> marker_tag(std::string_view t) { return {uint8_t(t[0]), uint8_t(t[1]), uint8_t(t[2]), uint8_t(t[3])}; }

// One frame has already run when a test gets this world. A test then spawns units, queues markers
// and calls `w.frame()` again; what started is read from `w.heard()`, what still sounds from
// `w.output().channels`.
struct MarkerWorld {
    SoundWorld w;
    MarkerWorld() { w.frame(); }
    // GlobalTransform is computed here from the same Transform, so the unit has its world position
    // from the moment it is spawned and a marker in the very next frame can use it.
    engine::Entity unit(glm::vec3 at) {
        engine::Transform t;
        t.translation = at;
        return w.world().spawn(t, engine::GlobalTransform::from(t));
    }
    // Only queues the message: nothing is heard until the next `w.frame()`. Without `at` the
    // marker carries no place of its own, and the expected position then comes from the entity.
    void marker(engine::Entity e, std::string_view tag, uint32_t data, std::optional<glm::vec3> at = std::nullopt) {
        w.world().write(AnimSoundEvent{at, e, marker_tag(tag), data, 0});
    }
    quarnel_app::sound::emitter_pool::AmbientEmitterPool& pool() {
        return *w.world().res_mut<quarnel_app::sound::emitter_pool::AmbientEmitterPool>();
    }
};

// The route depends on the four bytes and on whether the data is zero. Tags that carry a kit in
// their data, such as "$CSD" and "$DSL", route to None at 0, while "$DSE", "$ESD" and "$TRD" need
// no data. Case counts: "$DSO" with 5 is a one-shot, "$dso" with 5 is nothing.
TEST(AnimEventRoutes, TagsMatchExactly) {
    struct Case {
        std::string_view tag;
        uint32_t data;
        ae::Route route;
    };
    const Case cases[] = {
        {"$CSD", 5, ae::Route::EmoteVoice}, {"$CSD", 0, ae::Route::None},     {"$DSO", 5, ae::Route::OneShot},
        {"$SND", 5, ae::Route::OneShot},    {"$DSL", 5, ae::Route::Loop},     {"$DSL", 0, ae::Route::None},
        {"$DSE", 0, ae::Route::EndLoop},    {"$ESD", 0, ae::Route::EmoteState}, {"$TRD", 0, ae::Route::Strike},
        {"$dso", 5, ae::Route::None},       {"$FSD", 5, ae::Route::None},     {"$CSS", 5, ae::Route::None},
        {"$GO3", 5, ae::Route::None},
    };
    for (const Case& c : cases) EXPECT_EQ(ae::route_of(marker_tag(c.tag), c.data), c.route) << c.tag << " " << c.data;
    // Bytes that are not printable ASCII come out as one question mark each, here 0x01 and 0xff,
    // so the text keeps its four characters.
    EXPECT_EQ(ae::tag_text({'$', 'F', 0x01, 0xff}), "$F??");
}

// The replacement is per source: a second voice on `unit` ends the first one of `unit` and leaves
// the voice of `other` alone.
TEST(AnimEventSounds, ANewEmoteVoiceStopsTheOlderOne) {
    MarkerWorld t;
    const engine::Entity unit = t.unit({3.0f, 0.0f, 0.0f});
    const engine::Entity other = t.unit({-3.0f, 0.0f, 0.0f});
    t.marker(unit, "$CSD", inst::kMarkerVoiceKit);
    t.marker(other, "$CSD", inst::kMarkerVoiceKit);
    t.w.frame();
    const auto first = t.w.heard();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].voice_kind, VoiceKind::EmoteVoice);
    EXPECT_EQ(first[0].source, unit);
    // No model: attachment 17's default height of two yards above the unit.
    EXPECT_EQ(first[0].position, glm::vec3(3.0f, 2.0f, 0.0f));
    t.marker(unit, "$CSD", inst::kMarkerVoiceKit2);
    t.w.frame();
    ASSERT_EQ(t.w.heard_kits(), std::vector<uint32_t>{inst::kMarkerVoiceKit2});
    // The list of starts cannot show that the old voice ended, so the channels are compared too.
    // Their order is part of the check: the older channel of `unit` is gone, the one of `other`
    // remains, and the new voice comes last.
    std::vector<std::pair<uint32_t, std::optional<engine::Entity>>> playing;
    for (const auto& c : t.w.output().channels) playing.emplace_back(c.kit_id, c.source);
    EXPECT_EQ(playing, (std::vector<std::pair<uint32_t, std::optional<engine::Entity>>>{
                           {inst::kMarkerVoiceKit, other}, {inst::kMarkerVoiceKit2, unit}}));
}

// Four markers give two sounds. The first has its own place and plays there without a source, the
// second falls back to the unit's position, and "$FSD" and "$CSS" have no route although their
// data names playable kits.
TEST(AnimEventSounds, OneShotsPlayAtTheMarkerElseAtTheEntity) {
    MarkerWorld t;
    const engine::Entity unit = t.unit({3.0f, 0.0f, 0.0f});
    t.marker(unit, "$DSO", inst::kMarkerOneShotKit, glm::vec3(1.0f, 1.0f, 1.0f));
    t.marker(unit, "$SND", inst::kDoorCreakKit);
    t.marker(unit, "$FSD", inst::kChestOpenKit);
    t.marker(unit, "$CSS", inst::kChestShutKit);
    t.w.frame();
    const auto heard = t.w.heard();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].kit, inst::kMarkerOneShotKit);
    EXPECT_EQ(heard[0].position, glm::vec3(1.0f));
    EXPECT_EQ(heard[0].source, std::nullopt);
    EXPECT_EQ(heard[1].kit, inst::kDoorCreakKit);
    EXPECT_EQ(heard[1].position, glm::vec3(3.0f, 0.0f, 0.0f));
}

TEST(AnimEventSounds, LoopsGoToThePoolAndAGameObjectKeepsItsFirst) {
    MarkerWorld t;
    const engine::Entity doodad = t.unit({2.0f, 0.0f, 0.0f});
    const engine::Entity object = t.unit({4.0f, 0.0f, 0.0f});
    // This component is what sets the game object apart from the doodad; both are otherwise
    // spawned alike.
    t.w.world().insert(object, quarnel_app::world_touch::GoAnim{});
    t.marker(doodad, "$DSL", inst::kTorchLoopKit);
    t.marker(object, "$DSL", inst::kBrazierLoopKit);
    t.w.frame();
    auto& pool = t.pool();
    // `by_entity` gives an index into `entries`, not the entry itself, so each check goes through
    // both.
    EXPECT_EQ(pool.entries[pool.by_entity.at(doodad)].kit, inst::kTorchLoopKit);
    EXPECT_EQ(pool.entries[pool.by_entity.at(object)].kit, inst::kBrazierLoopKit);
    EXPECT_EQ(t.w.output().channels.size(), 2u) << "the pool voices start in the same frame";

    // Both entities now ask for the forge loop. The doodad switches to it; the game object stays
    // with the brazier kit but still takes over the new marker position, moving its record from x
    // = 4 to x = 5.
    t.marker(doodad, "$DSL", inst::kForgeLoopKit);
    t.marker(object, "$DSL", inst::kForgeLoopKit, glm::vec3(5.0f, 0.0f, 0.0f));
    t.w.frame();
    EXPECT_EQ(t.pool().entries[t.pool().by_entity.at(doodad)].kit, inst::kForgeLoopKit);
    const auto& kept = t.pool().entries[t.pool().by_entity.at(object)];
    EXPECT_EQ(kept.kit, inst::kBrazierLoopKit);
    EXPECT_EQ(kept.records.at(0).position, glm::vec3(5.0f, 0.0f, 0.0f));

    // The same end marker goes to both, so the different outcome can only come from the GoAnim
    // component.
    t.marker(object, "$DSE", 0);
    t.marker(doodad, "$DSE", 0);
    t.w.frame();
    EXPECT_TRUE(t.pool().by_entity.contains(object)) << "an end marker of a game object does nothing";
    EXPECT_FALSE(t.pool().by_entity.contains(doodad));
}

// An "$ESD" marker names no kit; the sound is found through the emote state in the unit's object
// fields. A missing store, state 0 and an emote of another procedure all have to end in silence.
TEST(AnimEventSounds, TheEmoteStateSoundOfProcedureTwoOnly) {
    using quarnel_protocol::messages::update_object::fields::ObjectFields;
    MarkerWorld t;
    struct Case {
        const char* what;
        std::optional<uint32_t> state;  // none: the unit has no object store
        std::vector<uint32_t> heard;
    };
    const Case cases[] = {
        {"dancing", inst::kDanceStateEmote, {inst::kDanceStateKit}},
        {"sitting (procedure 1)", inst::kSitStateEmote, {}},
        {"no state", 0u, {}},
        {"no object store", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        const engine::Entity unit = t.unit({1.0f, 0.0f, 0.0f});
        // The state goes in as field 148 of the store. The last case skips the insert, which
        // differs from a store that holds 0.
        if (c.state) t.w.world().insert(unit, quarnel_app::net::ObjectStore{ObjectFields::from_pairs({{148, *c.state}})});
        t.marker(unit, "$ESD", 0);
        t.marker(unit, "$TRD", 0);  // no spell tables, and no cast held
        t.w.frame();
        EXPECT_EQ(t.w.heard_kits(), c.heard) << c.what;
        // Ends what this case started, so that a dance sound does not run on into the next case.
        // Each case also spawns a fresh unit, so no earlier store or state applies to it.
        quarnel_app::sound::kit::stop_all(t.w.output());
    }
}

// The kit is reached in three steps: the held spell gives a display row, its visual gives the
// stages, and these give the strike sound. Here 501 leads to visual 77 and on to the one-shot kit,
// while 502 leads to visual 78, which has none.
TEST(AnimEventSounds, TheStrikeSoundOfTheHeldSpellPlaysAYardAboveTheUnit) {
    constexpr uint32_t kStrikingSpell = 501, kSilentSpell = 502, kStrikingVisual = 77, kSilentVisual = 78;
    MarkerWorld t;
    quarnel_formats::spells::Displays rows;
    quarnel_formats::spells::SpellDisplay spell;
    spell.visual = kStrikingVisual;
    rows.insert(kStrikingSpell, spell);
    // The same record is used again with just the visual changed, so the two spells differ in
    // nothing else.
    spell.visual = kSilentVisual;
    rows.insert(kSilentSpell, spell);
    quarnel_app::ui_action::Spells spells;
    spells.catalog = quarnel_formats::spells::SpellCatalog::from_displays(std::move(rows));
    t.w.world().insert_resource(std::move(spells));
    quarnel_formats::spell_visual::SpellVisualCatalog::Stages stages;
    quarnel_formats::spell_visual::VisualStages stage;
    stage.strike_sound = inst::kMarkerOneShotKit;
    stages.insert(kStrikingVisual, stage);
    // The silent visual is present with empty stages, so its case fails at the last step; the
    // unknown spell 4242 already fails at the first.
    stages.insert(kSilentVisual, {});
    t.w.world().insert_resource(quarnel_app::creature_anim::spell_visual::SpellVisuals{
        quarnel_formats::spell_visual::SpellVisualCatalog::from_tables(std::move(stages), {})});
    struct Case {
        const char* what;
        std::optional<uint32_t> held;
        std::vector<uint32_t> heard;
    };
    const Case cases[] = {
        {"a spell with a strike sound", kStrikingSpell, {inst::kMarkerOneShotKit}},
        {"a visual without one", kSilentSpell, {}},
        {"an unknown spell", 4242u, {}},
        {"no cast held", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        const engine::Entity unit = t.unit({2.0f, 0.0f, 0.0f});
        if (c.held) t.w.world().insert(unit, quarnel_app::creature_anim::CastHold{*c.held});
        // The marker's own position is a decoy: the sound is expected at the unit, (2, 0, 0), plus
        // one on y, not at (9, 9, 9).
        t.marker(unit, "$TRD", 0, glm::vec3(9.0f));
        t.w.frame();
        const auto heard = t.w.heard();
        std::vector<uint32_t> kits;
        for (const auto& h : heard) kits.push_back(h.kit);
        EXPECT_EQ(kits, c.heard) << c.what;
        // Silent cases have no first element to look at, and a missing sound has already been
        // reported by the kit comparison.
        if (!heard.empty()) {
            EXPECT_EQ(heard[0].position, glm::vec3(2.0f, 1.0f, 0.0f)) << c.what;
        }
        quarnel_app::sound::kit::stop_all(t.w.output());
    }
}

// The warning is held back per kit, not per tag or frame: a one-shot in the first frame, then
// another one-shot and an emote voice in the second, all with the same kit, leave a single line.
// The log is cleared first because the counts cover everything logged since then.
TEST(AnimEventSounds, AFailingKitIsWarnedAboutOnce) {
    engine::log::clear_recent();
    MarkerWorld t;
    const engine::Entity unit = t.unit({1.0f, 0.0f, 0.0f});
    t.marker(unit, "$DSO", inst::kBrokenFileKit);
    t.w.frame();
    t.marker(unit, "$SND", inst::kBrokenFileKit);
    t.marker(unit, "$CSD", inst::kBrokenFileKit);
    t.w.frame();
    EXPECT_TRUE(t.w.heard().empty());
    EXPECT_EQ(quarnel_fixtures::log_lines_with("anim event kit 22014: "), 1u);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("(further reports for this kit suppressed)"), 1u);
}

}  // namespace
}  // namespace game_sound_anim_events_test_file

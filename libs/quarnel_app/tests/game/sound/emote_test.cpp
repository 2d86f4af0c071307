// The emote sounds: who is heard (the player, a party member; not the raid beyond the party, other
// players, creatures or the ignored), the voice of the emoter's race and sex at attachment 17, one
// emote voice per character, and the catalog's queries.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/social/social_state.hpp"
#include "quarnel_app/game/sound/emote.hpp"
#include "quarnel_app/game/spell/group_relation.hpp"
#include "quarnel_app/tests/game/sound/sound_world.hpp"
#include "quarnel_formats/creatures.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "tests/fixtures/installation/dressing_rows.hpp"
#include "tests/fixtures/installation/flavour_tables.hpp"
#include "tests/fixtures/installation/game_sounds_object.hpp"

namespace game_sound_emote_test_file {

namespace {

namespace inst = quarnel_fixtures::installation;
using quarnel_app::sound::emote::EmoteSounds;
using quarnel_app::sound::kit::VoiceKind;
using quarnel_app_test::sound_world::SoundWorld;
using quarnel_protocol::messages::update_object::fields::ObjectFields;

// Checks emote sounds from the network message to the audio channel. A test spawns a character
// with raw object fields, writes an EmoteMessage for it, runs a frame and reads back the kits,
// positions and channel owners. EmoteWorld first sets the player's GUID and the group roster, then
// runs one frame, so the messages meet loaded tables. A later read of the heard kits returns only
// what started since the earlier read.
constexpr uint64_t kSelf = 0x10, kPartyMember = 0x11, kRaidMember = 0x12, kStranger = 0x13, kPartyCreature = 0x14;
// The two masks differ in bit 0x10 alone: 0x19 is 0x09 plus 0x10, the bit that marks a player.
constexpr uint32_t kPlayerMask = 0x19, kUnitMask = 0x09;

struct EmoteWorld {
    SoundWorld w;
    EmoteWorld() {
        w.world().insert_resource(quarnel_app::net::SelfGuid{kSelf});
        // The first list is the party without the player, the second the raid. The creature's GUID
        // is put in the party on purpose, so its silence can come only from its type mask, and
        // kRaidMember is in the second list alone.
        w.world().insert_resource(
            quarnel_app::spell::group_relation::GroupRoster{{kPartyMember, kPartyCreature}, {kSelf, kPartyMember, kRaidMember}});
        w.frame();
    }
    // The entity carries no GUID of its own; the message names the emoter, so the same body can
    // stand for the player, a party member or a stranger.
    engine::Entity character(uint32_t type_mask, uint8_t race, uint8_t sex, glm::vec3 at) {
        engine::Transform t;
        t.translation = at;
        // Race goes in the lowest byte and sex in the third: race 7 with sex 1 gives 0x00010007.
        const uint32_t bytes = uint32_t(race) | uint32_t(sex) << 16;
        return w.world().spawn(t, quarnel_app::net::ObjectStore{ObjectFields::from_pairs({{2, type_mask}, {36, bytes}})});
    }
    // The GUID decides whether the emote may be heard, and the entity supplies the voice and the
    // position. Nothing sounds until the next frame reads the message. Kind 0 is a text emote; the
    // table below expects kind 1 to stay silent.
    void emote(uint64_t guid, std::optional<engine::Entity> e, uint32_t text = inst::kCheerTextEmote, uint8_t kind = 0) {
        w.world().write(quarnel_app::net::EmoteMessage{{text, guid}, kind, e});
    }
};

TEST(EmoteSounds, WhoseTextEmotesAreHeard) {
    struct Case {
        const char* what;
        uint64_t guid;
        uint32_t mask;
        uint8_t race, sex;
        bool ignored, setting;
        uint8_t kind;
        std::vector<uint32_t> heard;
    };
    const Case cases[] = {
        {"the player", kSelf, kPlayerMask, inst::kHumanRace, 0, false, true, 0, {inst::kCheerMaleKit}},
        {"the player, setting off", kSelf, kPlayerMask, inst::kHumanRace, 0, false, false, 0, {}},
        {"a plain emote", kSelf, kPlayerMask, inst::kHumanRace, 0, false, true, 1, {}},
        {"a party member, female", kPartyMember, kPlayerMask, inst::kHumanRace, 1, false, true, 0, {inst::kCheerFemaleKit}},
        {"an orc in the party", kPartyMember, kPlayerMask, inst::kOrcRace, 0, false, true, 0, {inst::kCheerOrcKit}},
        {"an ignored party member", kPartyMember, kPlayerMask, inst::kHumanRace, 0, true, true, 0, {}},
        {"a raid member outside the party", kRaidMember, kPlayerMask, inst::kHumanRace, 0, false, true, 0, {}},
        {"a stranger", kStranger, kPlayerMask, inst::kHumanRace, 0, false, true, 0, {}},
        {"a creature listed in the party", kPartyCreature, kUnitMask, inst::kHumanRace, 0, false, true, 0, {}},
        {"a race without a voice", kSelf, kPlayerMask, 7, 0, false, true, 0, {}},
    };
    for (const Case& c : cases) {
        // A new world for each row keeps channels, settings and ignore lists from leaking into the
        // next.
        EmoteWorld t;
        // The GUID stays in the party roster as well, so this row shows that an ignore outweighs
        // party membership.
        if (c.ignored) t.w.world().insert_resource(quarnel_app::social::SocialState{.ignores = {c.guid}});
        t.w.config().emote_sounds = c.setting;
        const engine::Entity e = t.character(c.mask, c.race, c.sex, {2.0f, 0.0f, 1.0f});
        t.emote(c.guid, e, inst::kCheerTextEmote, c.kind);
        t.w.frame();
        const auto heard = t.w.heard();
        std::vector<uint32_t> kits;
        for (const auto& h : heard) kits.push_back(h.kit);
        EXPECT_EQ(kits, c.heard) << c.what;
        // Silent rows end here, since heard[0] would not exist.
        if (heard.empty()) continue;
        EXPECT_EQ(heard[0].source, e) << c.what;
        EXPECT_EQ(heard[0].voice_kind, VoiceKind::EmoteVoice) << c.what;
        // The character stands at (2, 0, 1) without a model, so the voice falls back to 2 yards
        // above its feet.
        EXPECT_EQ(heard[0].position, glm::vec3(2.0f, 2.0f, 1.0f)) << c.what << ": attachment 17's default height";
    }
}

TEST(EmoteSounds, OneEmoteVoicePerCharacter) {
    EmoteWorld t;
    const engine::Entity me = t.character(kPlayerMask, inst::kHumanRace, 0, {1.0f, 0.0f, 0.0f});
    const engine::Entity friend_ = t.character(kPlayerMask, inst::kHumanRace, 1, {-1.0f, 0.0f, 0.0f});
    t.emote(kSelf, me);
    t.emote(kPartyMember, friend_);
    t.w.frame();
    EXPECT_EQ(t.w.heard().size(), 2u) << "two characters overlap";
    t.emote(kSelf, me);
    t.w.frame();
    // The player's second cheer starts although the first was still playing; the new voice wins
    // over the old one.
    EXPECT_EQ(t.w.heard_kits(), std::vector<uint32_t>{inst::kCheerMaleKit});
    // The channels began as me, friend_. The second cheer removes the first entry and appends its
    // own, which leaves friend_, me. Overlapping voices would give three entries, and a refused
    // cheer would leave the order unchanged.
    std::vector<std::optional<engine::Entity>> sources;
    for (const auto& c : t.w.output().channels) sources.push_back(c.source);
    EXPECT_EQ(sources, (std::vector<std::optional<engine::Entity>>{friend_, me})) << "the older voice of the player stopped";
    // Without an entity, or without an object store, nothing plays.
    t.emote(kSelf, std::nullopt);
    t.emote(kSelf, t.w.world().spawn(engine::Transform{}));
    t.w.frame();
    EXPECT_TRUE(t.w.heard().empty());
}

TEST(EmoteSounds, AMorphedCharacterSpeaksWithItsHumanoidDisplaysVoice) {
    struct Case {
        const char* what;
        // Goes into object field 131. 0x80000000 is 2147483648, one past the largest signed 32-bit
        // value, and must fall back to the race's voice.
        uint32_t display;
        bool creatures;
        uint32_t kit;
    };
    // An orc male morphed into the human display.
    const Case cases[] = {
        {"the humanoid display", inst::kHumanoidDisplay, true, inst::kCheerMaleKit},
        {"no creature catalog yet", inst::kHumanoidDisplay, false, inst::kCheerOrcKit},
        {"a display past the signed range", 0x80000000u, true, inst::kCheerOrcKit},
    };
    for (const Case& c : cases) {
        EmoteWorld t;
        // Without this resource a display cannot be turned into a race and sex, so the character
        // keeps the voice of its own fields.
        if (c.creatures)
            t.w.world().insert_resource(quarnel_app::entities::Creatures{
                *quarnel_formats::creatures::load_creature_catalog(t.w.data->chain()), {}});
        engine::Transform at;
        // Field 36 holds only the race, which leaves the sex byte 0, male. Race and display
        // disagree on purpose: the kit heard tells which of them was used.
        const engine::Entity e = t.w.world().spawn(
            at, quarnel_app::net::ObjectStore{ObjectFields::from_pairs(
                    {{2, kPlayerMask}, {36, uint32_t(inst::kOrcRace)}, {131, c.display}})});
        t.emote(kSelf, e);
        t.w.frame();
        EXPECT_EQ(t.w.heard_kits(), std::vector<uint32_t>{c.kit}) << c.what;
    }
}

TEST(EmoteSounds, TheCatalogsQueries) {
    SoundWorld w;
    w.frame();
    const auto* sounds = w.world().res<EmoteSounds>();
    ASSERT_NE(sounds, nullptr);
    EXPECT_EQ(sounds->state_event_sound(inst::kDanceStateEmote), inst::kDanceStateKit);
    EXPECT_EQ(sounds->state_event_sound(inst::kSitStateEmote), std::nullopt) << "special procedure 1";
    // An unknown id gives an empty optional, not kit 0.
    EXPECT_EQ(sounds->state_event_sound(9999), std::nullopt);
    EXPECT_EQ(sounds->text_id("cheer"), inst::kCheerTextEmote);
    EXPECT_EQ(sounds->emote_flags(inst::kLaughEmote), 0x100u);
    EXPECT_EQ(sounds->state_anim(9999), std::nullopt);
}

}  // namespace
}  // namespace game_sound_emote_test_file

// The creature voices over the installation's sound sets: barks ranked by their state, server
// object sounds that keep a unit quiet, alert calls that a mount answers, cries on hard landings,
// the animation-event vocals with the shared stand-vocal cooldown, pet dismissals, body loops that
// follow life and mounts, and the loader's warning when a table is missing.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/entities/mount.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound/creature.hpp"
#include "quarnel_app/game/sound/kit.hpp"
#include "quarnel_app/tests/game/sound/sound_world.hpp"
#include "tests/fixtures/installation/game_sounds_creature.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace game_sound_creature_test_file {

namespace {

namespace inst = quarnel_fixtures::installation;
namespace qnet = quarnel_app::net;
namespace kit = quarnel_app::sound::kit;
namespace creature = quarnel_app::sound::creature;
using quarnel_app_test::sound_world::SoundWorld;

// An animation event tag of four characters.
std::array<uint8_t, 4> tag_of(std::string_view s) { return {uint8_t(s[0]), uint8_t(s[1]), uint8_t(s[2]), uint8_t(s[3])}; }

// Field 22 is the health that the death checks read, so living(0) makes a dead unit out of
// otherwise equal fields.
qnet::ObjectStore living(uint32_t health = 100) {
    return qnet::ObjectStore{qnet::ObjectFields::from_pairs({{22, health}, {28, 100}})};
}

// A sound world with helpers that write the messages the server or the animation driver would
// send. A helper that writes a message plays nothing by itself; the vocals come with the next
// frame, so tests write first, then run a frame, then listen.
struct Voices {
    SoundWorld sw;

    Voices() { sw.start_with_guid_index(); }
    // Takes a chain of the test's choosing, which allows a start-up with a table left out.
    explicit Voices(std::shared_ptr<quarnel_fixtures::MemoryChain> chain) : sw(std::move(chain)) {
        sw.start_with_guid_index();
    }
    engine::World& world() { return sw.world(); }

    // A unit (no object store, so no body loop) known to the GUID index.
    engine::Entity unit(std::optional<uint32_t> display, glm::vec3 at = glm::vec3(2.0f, 0.0f, 0.0f),
                        qnet::EntityKind kind = qnet::EntityKind::Unit) {
        const engine::Entity e = world().spawn(qnet::NetEntity{kind, display}, engine::Transform::from_translation(at));
        // Registering the unit in the GUID index goes with spawning it, so tests get an entity
        // that can be found both ways.
        return sw.indexed(e);
    }
    uint64_t guid_of(engine::Entity e) { return sw.guid_of(e); }
    // The kits the entity's channels play now.
    std::vector<uint32_t> playing(engine::Entity e) {
        // Shows what is still sounding, while heard() gives what was started since it was last
        // read. A sound that was stopped shows up in heard() but not here, and a play without a
        // source is not listed here at all.
        std::vector<uint32_t> kits;
        for (const auto& c : sw.output().channels)
            if (c.source == e) kits.push_back(c.kit_id);
        return kits;
    }
    // A drop from 5 to 0 in the health field of a unit, object type 3. The old value matters: a
    // change from 0 to 0 is no death.
    void death_by_health(engine::Entity e) {
        world().write(qnet::FieldChanged{.entity = e, .old_value = 5, .new_value = 0, .field = 22, .object_type = 3});
    }
    // Turns on bit 0x20 of field 143, the second way a death is announced. One update can carry
    // both, and they must give one cry.
    void death_by_flag(engine::Entity e) {
        world().write(qnet::FieldChanged{.entity = e, .old_value = 0, .new_value = 0x20, .field = 143, .object_type = 3});
    }
    void reaction(engine::Entity e, bool aggro) { world().write(qnet::AiReactionMessage{e, aggro}); }
    void pet(engine::Entity e, uint32_t action) { world().write(qnet::PetTalkMessage{e, action}); }
    // A sound the server played on the entity.
    void object_sound(engine::Entity e) {
        kit::KitPlayOptions options;
        options.source = e;
        // The source and this voice kind together mark the sound as the server's own on this
        // entity, which is what the creature voices check before they speak.
        options.voice_kind = kit::VoiceKind::ObjectSound;
        auto played = kit::play_kit_ext(*world().res_mut<kit::SoundKits>(), *world().res<quarnel_assets::WorldAssets>(), sw.output(),
                                        sw.config(), glm::vec3(0.0f), kit::KitRef::id(inst::kFidget4Kit), glm::vec3(1.0f),
                                        kit::SoundCategory::Sfx, options);
        // Requires both that the call succeeded and that it started a sound. A failure here leaves
        // only this helper, not the test that called it.
        ASSERT_TRUE(played && *played);
        // Reading the list throws away the object sound itself, so that the test hears only what
        // follows.
        sw.heard();
    }
    // A generator state whose next draw lets a stand vocal through.
    void stand_vocal_draw_passes() {
        // Tries seeds upward until the first draw is within the chance, then leaves the generator
        // at that seed. This covers one draw only, so it has to be called again before each event
        // that should pass.
        for (uint32_t s = 1;; ++s)
            if (kit::KitRandom{s}.next() <= creature::kStandVocalChance) {
                world().res_mut<kit::SoundKits>()->random.state = s;
                return;
            }
    }
};

TEST(CreatureVocals, BarksRankByTheirState) {
    enum What { HealthDeath, FlagDeath, Aggro, PetOrder, PetAttack };
    struct Case {
        const char* what;
        uint32_t display;
        // The outer list is frames and the inner one the messages written within the same frame.
        // This separates two signals that arrive together from one that finds the other's bark
        // already playing.
        std::vector<std::vector<What>> frames;
        std::vector<uint32_t> heard;
        std::vector<uint32_t> playing;
    };
    // A death outranks an aggro bark, and an attack acknowledgement outranks that of an order. A
    // higher one stops the lower and takes its place; an equal or lower one is dropped, so a
    // repeated aggro is heard once.
    const std::vector<Case> cases{
        {"health and the dead flag in one update cry once", inst::kVoicedDisplay, {{HealthDeath, FlagDeath}},
         {inst::kDeathCryKit}, {inst::kDeathCryKit}},
        {"a death stops the aggro bark", inst::kVoicedDisplay, {{Aggro}, {HealthDeath}}, {inst::kAggroKit, inst::kDeathCryKit},
         {inst::kDeathCryKit}},
        {"an aggro reaction during the death cry plays nothing", inst::kVoicedDisplay, {{FlagDeath}, {Aggro}},
         {inst::kDeathCryKit}, {inst::kDeathCryKit}},
        {"a second aggro does not restart the first", inst::kVoicedDisplay, {{Aggro}, {Aggro}}, {inst::kAggroKit},
         {inst::kAggroKit}},
        {"an attack order replaces the order acknowledgement", inst::kVoicedDisplay, {{PetOrder}, {PetAttack}},
         {inst::kPetOrderKit, inst::kPetAttackKit}, {inst::kPetAttackKit}},
        {"an order leaves the attack acknowledgement playing", inst::kVoicedDisplay, {{PetAttack}, {PetOrder}},
         {inst::kPetAttackKit}, {inst::kPetAttackKit}},
        {"without a death kit the bark stops and nothing cries", inst::kMutedDeathDisplay, {{Aggro}, {HealthDeath}},
         {inst::kMutedAggroKit}, {}},
    };
    for (const Case& c : cases) {
        // Each case gets its own world, so no channel or bark state is left over from the case
        // before.
        Voices v;
        const engine::Entity e = v.unit(c.display);
        std::vector<uint32_t> heard;
        for (const auto& frame : c.frames) {
            for (What w : frame) {
                switch (w) {
                    case HealthDeath: v.death_by_health(e); break;
                    case FlagDeath: v.death_by_flag(e); break;
                    case Aggro: v.reaction(e, true); break;
                    case PetOrder: v.pet(e, 0); break;
                    case PetAttack: v.pet(e, 1); break;
                }
            }
            v.sw.frame();
            for (const auto& h : v.sw.heard()) {
                heard.push_back(h.kit);
                // The voice kind and the source tie the channel to the unit, and later barks are
                // ranked against what the unit is already playing.
                EXPECT_EQ(h.voice_kind, kit::VoiceKind::UnitVoice) << c.what;
                EXPECT_EQ(h.source, e) << c.what;
                EXPECT_EQ(h.position, glm::vec3(2.0f, 0.0f, 0.0f)) << c.what;
            }
        }
        EXPECT_EQ(heard, c.heard) << c.what;
        // The last case needs this check: its heard list holds the aggro bark, and only the empty
        // playing list shows that the death stopped it.
        EXPECT_EQ(v.playing(e), c.playing) << c.what;
    }
}

TEST(CreatureVocals, CallsThatNameNoBarkAreSilent) {
    struct Case {
        const char* what;
        qnet::EntityKind kind;
        uint32_t pet_action;  // a pet talk with this action
    };
    // The game object has the voiced display and action 1, which makes a unit bark, so only its
    // kind can silence it. Action 2 on a proper unit is one past the two known actions.
    const std::vector<Case> cases{
        {"a pet action past attack", qnet::EntityKind::Unit, 2},
        {"a pet talk of a game object", qnet::EntityKind::GameObject, 1},
    };
    for (const Case& c : cases) {
        Voices v;
        const engine::Entity e = v.unit(inst::kVoicedDisplay, glm::vec3(2.0f, 0.0f, 0.0f), c.kind);
        v.pet(e, c.pet_action);
        v.sw.frame();
        EXPECT_TRUE(v.sw.heard().empty()) << c.what;
    }
}

TEST(CreatureVocals, DeathsAreReadOnlyFromUnitsAndPlayers) {
    struct Case {
        const char* what;
        qnet::FieldChanged change;
        bool death;
    };
    // An empty entity is enough, because the answer depends only on the field, its old and new
    // values and the object type.
    const engine::Entity e{};
    // A death is a change, not a state. Going from 0x4 to 0x24 turns bit 0x20 on and counts; going
    // from 0x20 to 0x21 changes another bit while the unit was already dead, and does not. Object
    // types 3 and 4 are units and players, and 5 is a game object.
    const std::vector<Case> cases{
        {"health to 0 of a unit", {.entity = e, .old_value = 7, .new_value = 0, .field = 22, .object_type = 3}, true},
        {"health to 0 of a player", {.entity = e, .old_value = 7, .new_value = 0, .field = 22, .object_type = 4}, true},
        {"health to 0 of a game object", {.entity = e, .old_value = 7, .new_value = 0, .field = 22, .object_type = 5}, false},
        {"health 0 again", {.entity = e, .old_value = 0, .new_value = 0, .field = 22, .object_type = 3}, false},
        {"health down, not out", {.entity = e, .old_value = 7, .new_value = 1, .field = 22, .object_type = 3}, false},
        {"dead flag on beside others", {.entity = e, .old_value = 0x4, .new_value = 0x24, .field = 143, .object_type = 3}, true},
        {"dead flag already on", {.entity = e, .old_value = 0x20, .new_value = 0x21, .field = 143, .object_type = 3}, false},
        {"dead flag off", {.entity = e, .old_value = 0x20, .new_value = 0, .field = 143, .object_type = 3}, false},
        {"another field to 0", {.entity = e, .old_value = 7, .new_value = 0, .field = 23, .object_type = 3}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(creature::is_death(c.change), c.death) << c.what;
}

TEST(CreatureVocals, AServerObjectSoundKeepsACreatureQuietButNotAPlayersAlert) {
    struct Case {
        const char* what;
        qnet::EntityKind kind;
        bool aggro;
        std::vector<uint32_t> heard;
    };
    // Three of the four stay quiet. A player's aggro is held back just as a creature's is, so the
    // exception needs both the player kind and the alert.
    const std::vector<Case> cases{
        {"a creature's aggro", qnet::EntityKind::Unit, true, {}},
        {"a creature's alert", qnet::EntityKind::Unit, false, {}},
        {"a player's aggro", qnet::EntityKind::Player, true, {}},
        {"a player's alert", qnet::EntityKind::Player, false, {inst::kAlertKit}},
    };
    for (const Case& c : cases) {
        Voices v;
        const engine::Entity e = v.unit(inst::kVoicedDisplay, glm::vec3(2.0f, 0.0f, 0.0f), c.kind);
        // The object sound must be playing before the frame that handles the reaction, otherwise
        // there would be nothing to keep the unit quiet.
        v.object_sound(e);
        v.reaction(e, c.aggro);
        v.sw.frame();
        EXPECT_EQ(v.sw.heard_kits(), c.heard) << c.what;
    }
}

TEST(CreatureVocals, AMountAnswersTheAlertAtItsRidersPlace) {
    Voices v;
    const glm::vec3 at(3.0f, 1.0f, -2.0f);
    // The rider's display has an alert of its own, so hearing the mount's kit proves that the
    // mount answered in its place.
    const engine::Entity rider = v.unit(inst::kVoicedDisplay, at);
    // The mount is spawned without a transform, so the position of the alert can only come from
    // the rider.
    const engine::Entity mount = v.world().spawn(qnet::NetEntity{qnet::EntityKind::Unit, inst::kVoicedMountDisplay},
                                                 quarnel_app::entities::mount::MountBody{rider});
    // The link is kept on both sides: the mount names its rider and the rider its mount. The
    // rider's half comes second because it needs the mount's entity.
    v.world().insert(rider, quarnel_app::entities::mount::MountChild{mount});
    v.reaction(rider, false);
    v.sw.frame();
    auto heard = v.sw.heard();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].kit, inst::kMountAlertKit);
    EXPECT_EQ(heard[0].position, at);
    // The alert is no bark: no source, and a following aggro bark is the rider's own.
    EXPECT_EQ(heard[0].source, std::nullopt);
    EXPECT_EQ(heard[0].voice_kind, kit::VoiceKind::Plain);
    // The alert left no bark on the rider that could outrank or block this one, so the aggro
    // sounds in full.
    v.reaction(rider, true);
    v.sw.frame();
    EXPECT_EQ(v.sw.heard_kits(), std::vector<uint32_t>{inst::kAggroKit});
}

TEST(CreatureVocals, OnlyFallsHigherThanThirteenYardsCry) {
    struct Case {
        float height;
        std::vector<uint32_t> heard;
    };
    // The limit is exclusive: 13.0 is silent and 13.01 cries. A height that is not a number fails
    // every ordered comparison and must stay silent too, which an early return on low heights
    // alone would not achieve.
    const std::vector<Case> cases{
        {13.0f, {}}, {13.01f, {inst::kFallCryKit}}, {40.0f, {inst::kFallCryKit}}, {std::numeric_limits<float>::quiet_NaN(), {}}};
    for (const Case& c : cases) {
        Voices v;
        const engine::Entity e = v.unit(inst::kVoicedDisplay);
        v.world().write(quarnel_app::creature_anim::HardLanding{e, c.height});
        v.sw.frame();
        EXPECT_EQ(v.sw.heard_kits(), c.heard) << c.height;
    }
}

TEST(CreatureVocals, AnimationEventsPlayTheirColumns) {
    struct Case {
        const char* tag;
        std::vector<uint32_t> heard;
    };
    // Tags are matched by exact case, so "$fd1" and "$wng" are silent although their upper-case
    // forms sound. "$FSD" is well formed but names no vocal.
    const std::vector<Case> cases{
        {"$FD1", {inst::kFidget1Kit}}, {"$FD2", {inst::kFidget2Kit}}, {"$FD3", {inst::kFidget3Kit}},
        {"$FD4", {inst::kFidget4Kit}}, {"$FDX", {inst::kStandVocalKit}}, {"$WNG", {inst::kWingFlapKit}},
        {"$WGG", {inst::kWingGlideKit}}, {"$FSD", {}}, {"$fd1", {}}, {"$wng", {}},
    };
    for (const Case& c : cases) {
        Voices v;
        const glm::vec3 at(1.0f, 2.0f, 3.0f);
        const engine::Entity e = v.unit(inst::kVoicedDisplay);
        // The unit's own transform says (2, 0, 0) while its global transform says (1, 2, 3).
        // Expecting the latter shows that these vocals follow the global transform.
        v.world().insert(e, engine::GlobalTransform::from(engine::Transform::from_translation(at)));
        // Matters for "$FDX" only, the one tag here with a chance. Without it that case would
        // depend on the generator's starting state.
        v.stand_vocal_draw_passes();
        v.world().write(quarnel_app::creature_anim::AnimSoundEvent{std::nullopt, e, tag_of(c.tag)});
        v.sw.frame();
        const auto heard = v.sw.heard();
        std::vector<uint32_t> kits;
        for (const auto& h : heard) {
            kits.push_back(h.kit);
            EXPECT_EQ(h.position, at) << c.tag;
            EXPECT_EQ(h.source, std::nullopt) << c.tag;
        }
        EXPECT_EQ(kits, c.heard) << c.tag;
    }
}

TEST(CreatureVocals, StandVocalsShareOneCooldownAndSkipThePlayersOwnCharacter) {
    Voices v;
    // The cooldown runs on this clock, which the test moves by hand.
    v.world().init_resource<engine::VirtualTime>();
    // Whether the argument has a value decides, not the value itself: nullopt makes another unit,
    // and anything else marks the player's own character.
    const auto model = [&](std::optional<bool> self) {
        const engine::Entity e = v.unit(inst::kVoicedDisplay);
        v.world().insert(e, engine::GlobalTransform{});
        if (self) v.world().insert(e, qnet::SelfPlayer{});
        return e;
    };
    const engine::Entity a = model(std::nullopt), b = model(std::nullopt), me = model(true);
    const auto event = [&](engine::Entity e, std::string_view tag) {
        // Set before each event, so a silence below is due to the cooldown or to the player's own
        // character and not to an unlucky draw.
        v.stand_vocal_draw_passes();
        v.world().write(quarnel_app::creature_anim::AnimSoundEvent{std::nullopt, e, tag_of(tag)});
        v.sw.frame();
        return v.sw.heard_kits();
    };
    const auto advance = [&](int seconds) { v.world().res_mut<engine::VirtualTime>()->advance_by(std::chrono::seconds(seconds)); };
    // The player's own character comes first on purpose. Its event is silent and must not start
    // the cooldown either, or the next unit would be silenced at the same moment.
    EXPECT_EQ(event(me, "$FDX"), std::vector<uint32_t>{});
    EXPECT_EQ(event(a, "$FDX"), std::vector<uint32_t>{inst::kStandVocalKit});
    advance(9);
    EXPECT_EQ(event(b, "$FDX"), std::vector<uint32_t>{}) << "another unit within ten seconds";
    EXPECT_EQ(event(b, "$FD2"), std::vector<uint32_t>{inst::kFidget2Kit}) << "fidgets have no cooldown";
    // Now 9 + 1 = 10 seconds have passed since the first vocal. The cooldown ends at exactly ten
    // seconds, not after them. The fidget in between did not restart it.
    advance(1);
    EXPECT_EQ(event(b, "$FDX"), std::vector<uint32_t>{inst::kStandVocalKit}) << "ten seconds later";

    // A draw above the chance lets nothing through and leaves the cooldown alone.
    kit::KitRandom random{1};
    // Empty means no stand vocal has sounded yet, so no cooldown stands in the way and only the
    // draw can refuse.
    std::optional<double> last;
    for (uint32_t s = 1;; ++s)
        if (kit::KitRandom{s}.next() > creature::kStandVocalChance) {
            random.state = s;
            break;
        }
    EXPECT_FALSE(creature::stand_vocal_passes(random, last, 100.0));
    // Still empty after the refusal. If a failed draw stored the time 100.0, units would be
    // silenced for ten seconds by a vocal nobody heard.
    EXPECT_EQ(last, std::nullopt);
}

TEST(CreatureVocals, APetDismissedByModelIsHeardWhereTheMessagePlacesIt) {
    Voices v;
    // No entity takes part: the message carries the model and the coordinates, so the sound does
    // not need the pet to exist any more.
    const auto dismiss = [&](uint32_t model, glm::vec3 at) {
        v.world().write(qnet::PetDismissSoundMessage{model, at.x, at.y, at.z});
        v.sw.frame();
        return v.sw.heard();
    };
    const auto heard = dismiss(inst::kVoicedModel, {-20.0f, 6.0f, -10.0f});
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].kit, inst::kPetDismissKit);
    EXPECT_EQ(heard[0].position, glm::vec3(-20.0f, 6.0f, -10.0f)) << "already in the engine's axes";
    EXPECT_EQ(heard[0].source, std::nullopt);
    EXPECT_TRUE(dismiss(1, {0.0f, 0.0f, 0.0f}).empty()) << "a model without a sound set";
    // The same model sounded above, so it is the infinite coordinate that silences this one. One
    // bad axis is enough.
    EXPECT_TRUE(dismiss(inst::kVoicedModel, {std::numeric_limits<float>::infinity(), 0.0f, 0.0f}).empty())
        << "a position that is no place";
}

TEST(CreatureVocals, BodyLoopsFollowLifeAndTheMount) {
    Voices v;
    // Spawned directly and not through unit(), because a body loop needs the object store that
    // tells whether the creature is alive.
    const engine::Entity wolf = v.world().spawn(qnet::NetEntity{qnet::EntityKind::Unit, inst::kVoicedDisplay},
                                                engine::Transform::from_translation(glm::vec3(2.0f, 0.0f, 0.0f)), living());
    v.sw.frame();
    auto heard = v.sw.heard();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].kit, inst::kBodyLoopKit);
    EXPECT_EQ(heard[0].source, wolf);
    EXPECT_TRUE(heard[0].looping);
    v.sw.frame();
    EXPECT_TRUE(v.sw.heard().empty()) << "a running loop is not started again";

    // Death stops it in the frame it is seen; a resurrection starts it again.
    *v.world().get_mut<qnet::ObjectStore>(wolf) = living(0);
    v.sw.frame();
    // A stop starts nothing and so never appears in heard(); the channels have to be read instead.
    EXPECT_EQ(v.playing(wolf), std::vector<uint32_t>{});
    *v.world().get_mut<qnet::ObjectStore>(wolf) = living(50);
    v.sw.frame();
    EXPECT_EQ(v.playing(wolf), std::vector<uint32_t>{inst::kBodyLoopKit});
    // Reading dead by the dynamic flag stops it as well.
    *v.world().get_mut<qnet::ObjectStore>(wolf) = qnet::ObjectStore{qnet::ObjectFields::from_pairs({{22, 50}, {28, 100}, {143, 0x20}})};
    // The health is still 50 here, so the flag alone must count as dead.
    v.sw.frame();
    EXPECT_EQ(v.playing(wolf), std::vector<uint32_t>{});

    // A rider carries its mount's loop, and its own again once it dismounts.
    const engine::Entity rider = v.world().spawn(qnet::NetEntity{qnet::EntityKind::Unit, inst::kMutedDeathDisplay},
                                                 engine::Transform{}, living());
    // The mount has no object store of its own. Its loop depends on the rider's life and plays
    // with the rider as its source.
    const engine::Entity mount = v.world().spawn(qnet::NetEntity{qnet::EntityKind::Unit, inst::kVoicedMountDisplay},
                                                 quarnel_app::entities::mount::MountBody{rider});
    v.world().insert(rider, quarnel_app::entities::mount::MountChild{mount});
    v.sw.frame();
    EXPECT_EQ(v.playing(rider), std::vector<uint32_t>{inst::kMountBodyLoopKit});
    (void)v.world().remove<quarnel_app::entities::mount::MountChild>(rider);
    v.sw.frame();
    // The rider's own loop has a different kit from the mount's, so this shows that the old loop
    // was replaced and not just left running.
    EXPECT_EQ(v.playing(rider), std::vector<uint32_t>{inst::kMutedBodyLoopKit});
    // A game object with a voiced display carries no loop.
    const engine::Entity crate = v.world().spawn(qnet::NetEntity{qnet::EntityKind::GameObject, inst::kVoicedDisplay},
                                                 engine::Transform{}, living());
    // The crate has health and a voiced display, everything a loop needs except the right kind.
    v.sw.frame();
    EXPECT_EQ(v.playing(crate), std::vector<uint32_t>{});
}

TEST(CreatureVocals, AMissingTableSilencesEveryVocalWithOneWarning) {
    // Must come before the world is built, because the loader writes its warning during start-up
    // in the constructor.
    engine::log::clear_recent();
    Voices v(quarnel_app_test::sound_world::sound_chain_without({"DBFilesClient\\CreatureSoundData.dbc"}));
    EXPECT_EQ(quarnel_fixtures::log_lines_with("sound: creature voices failed to load: reading CreatureSoundData.dbc"), 1u);
    EXPECT_FALSE(v.world().has_resource<creature::CreatureVoices>());
    const engine::Entity e = v.unit(inst::kVoicedDisplay);
    // With the object store the unit would carry a body loop, so this one frame covers the loop,
    // the aggro bark and the death cry together.
    v.world().insert(e, living());
    v.reaction(e, true);
    v.death_by_health(e);
    v.sw.frame();
    EXPECT_TRUE(v.sw.heard().empty());

    // Cleared again so that the count belongs to the second world, which loads the full tables and
    // reports its rows instead of a warning.
    engine::log::clear_recent();
    Voices loaded;
    EXPECT_EQ(quarnel_fixtures::log_lines_with("sound: 5 creature voice rows"), 1u);
}

}  // namespace
}  // namespace game_sound_creature_test_file

// The pet's refusals and voice cues as the server's packets reach them through the plug-in's
// registrations: the interface errors, cast and taming failures they queue and the messages they
// leave for the sound side.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/handlers/table.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/tests/interface/ui_action/error_keys.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/interface/ui_pet/plugin.hpp"
#include "quarnel_protocol/events/decode.hpp"
#include "quarnel_protocol/messages/parse.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/world_packets.hpp"
#include "quarnel_app/interface/ui_pet/net.hpp"

namespace quarnel_app::ui_pet {
namespace {

namespace qnet = ::quarnel_app::net;
namespace ev = quarnel_protocol::events;
using quarnel_fixtures::DebugLines;
using quarnel_fixtures::log_lines_with;
using quarnel_fixtures::world::Out;
using Keys = std::vector<std::string>;

constexpr uint16_t kFeedback = 0x2C6, kCastFailed = 0x138, kTameFailure = 0x173, kNameInvalid = 0x178,
                   kBroken = 0x2AF, kActionSound = 0x324, kDismissSound = 0x325;
constexpr uint64_t kPet = 0xF140000000000022ull;

// Takes raw packet bytes the whole way: parsed, decoded, then dispatched to the handlers the
// plug-in registered. What those handlers leave in the world is read back by errors() and
// written(), which also empty what they read.
struct Events {
    engine::App app;
    // A reference into app, so it must be declared after it: members are initialised in the order
    // of their declaration.
    engine::World& w = app.world();
    engine::Entity pet;

    Events() {
        // The queues, the guid index and the two message channels are where the handlers read and
        // write. They are set up before the plug-in is added and before the first packet is
        // dispatched.
        w.insert_resource(ui_action::UiErrorKeys{});
        w.insert_resource(ui_action::CastErrors{});
        w.insert_resource(ui_action::PetTameFailures{});
        w.insert_resource(qnet::GuidIndex{});
        w.add_message<qnet::PetTalkMessage>();
        w.add_message<qnet::PetDismissSoundMessage>();
        app.add_plugin(UiPetPlugin{});
        pet = w.spawn(qnet::Guid{kPet});
        // Packets name units by guid and handlers find the entity through this index. Without the
        // entry the pet would count as out of view.
        w.res_mut<qnet::GuidIndex>()->map[kPet] = pet;
    }
    void send(uint16_t opcode, const Out& body = Out()) {
        auto parsed = quarnel_protocol::messages::parse::parse_server(opcode, body.bytes);
        // A failed ASSERT returns from send alone. The calling test goes on, and its own checks
        // then fail as well.
        ASSERT_TRUE(parsed) << std::hex << opcode;
        qnet::handlers::dispatch(w, ev::decode::decode(std::move(*parsed)));
    }
    Keys errors() {
        auto keys = ui_action::testing::keys_of(*w.res<ui_action::UiErrorKeys>());
        // Emptied after reading, so the next call reports just the errors raised since this one.
        // The loops over codes rely on that.
        w.res_mut<ui_action::UiErrorKeys>()->errors.clear();
        return keys;
    }
    template <class M>
    std::vector<M> written() {
        std::vector<M> out;
        engine::MessageCursor cursor;
        // The messages are copied out before the clear below, because the pointers lead into the
        // storage that it empties. A new cursor for each call reads all that is still held.
        for (const M* m : w.res<engine::Messages<M>>()->read(cursor)) out.push_back(*m);
        w.res_mut<engine::Messages<M>>()->clear();
        return out;
    }
};

// The plug-in makes exactly the registrations the table lists for it.
TEST(PetServerEvents, ThePluginRegistersEveryHandlerOfTheTable) {
    Events e;
    // Comparing two sets finds a difference in either direction: a handler listed but not
    // registered, or registered but not listed. The kind is part of the pair, so a handler under
    // the wrong packet is found too.
    std::set<std::pair<uint16_t, std::string_view>> registered, listed;
    for (const auto& [kind, entries] : e.w.res<qnet::handlers::NetHandlers>()->by_kind)
        for (const auto& entry : entries) registered.emplace(kind, entry.name);
    for (const auto& r : qnet::handlers::registrations_of("UiPetPlugin")) listed.emplace(r.kind, r.handler);
    EXPECT_EQ(registered, listed);
    // Pins the number of handlers, since two empty sets would also compare equal.
    EXPECT_EQ(listed.size(), 10u);
}

TEST(PetServerEvents, ActionFeedbackCodesOneToFourAreInterfaceErrors) {
    // Codes 1 to 4 each have an error key. The neighbours 0 and 5 and the largest byte, 255, raise
    // none, yet they are logged like the rest.
    const std::vector<std::pair<uint8_t, Keys>> cases = {
        {0, {}},
        {1, {"ERR_PET_SPELL_DEAD"}},
        {2, {"ERR_NO_ATTACK_TARGET"}},
        {3, {"ERR_INVALID_ATTACK_TARGET"}},
        {4, {"ERR_PET_SPELL_NOPATH"}},
        {5, {}},
        {255, {}},
    };
    Events e;
    DebugLines lines;
    for (const auto& [code, keys] : cases) {
        e.send(kFeedback, Out().u8(code));
        EXPECT_EQ(e.errors(), keys) << int(code);
        // The lines pile up over the loop and are matched by part of their text, so the order of
        // the cases matters: "feedback 2" would also match the line for 255, which is logged last.
        EXPECT_EQ(log_lines_with("net: pet action feedback " + std::to_string(code)), 1u);
    }
}

TEST(PetServerEvents, OnlyACastFailureWithAReasonIsQueuedAsThePets) {
    Events e;
    DebugLines lines;
    // The body is the spell, a status byte and, for a failure, a reason byte. With status 0 the
    // packet ends there, so the reason is None and nothing may be queued.
    e.send(kCastFailed, Out().u32(17253).u8(0));  // no failure status, no reason
    EXPECT_TRUE(e.w.res<ui_action::CastErrors>()->failures.empty());
    EXPECT_EQ(log_lines_with("net: pet cast failed — spell 17253 reason None"), 1u);

    // Status 2 is followed by reason 12. The failure is queued with Caster::Pet, which keeps it
    // apart from the player's own casts, and it raises no interface error besides.
    e.send(kCastFailed, Out().u32(17253).u8(2).u8(12));
    const auto& failures = e.w.res<ui_action::CastErrors>()->failures;
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], (ui_action::CastFail{std::nullopt, 17253, ui_action::Caster::Pet, 0, 12}));
    EXPECT_EQ(log_lines_with("net: pet cast failed — spell 17253 reason Some(12)"), 1u);
    EXPECT_TRUE(e.errors().empty());
}

TEST(PetServerEvents, EveryTameFailureIsQueuedUnderItsNameOrTheUnknownOne) {
    // Code 12 has the unknown error as its own name. Codes 0 and 200 have no name and fall back to
    // the same one.
    const std::vector<std::pair<uint8_t, std::string_view>> cases = {
        {1, "PETTAME_INVALIDCREATURE"}, {2, "PETTAME_TOOMANY"},     {5, "PETTAME_ANOTHERSUMMONACTIVE"},
        {9, "PETTAME_TOOHIGHLEVEL"},    {11, "PETTAME_NOTDEAD"},    {12, "PETTAME_UNKNOWNERROR"},
        {0, "PETTAME_UNKNOWNERROR"},    {200, "PETTAME_UNKNOWNERROR"},
    };
    Events e;
    DebugLines lines;
    std::vector<uint8_t> queued;
    for (const auto& [code, name] : cases) {
        EXPECT_EQ(net::tame_failure_name(code), name) << int(code);
        e.send(kTameFailure, Out().u8(code));
        queued.push_back(code);
        EXPECT_EQ(log_lines_with(fmt::format("net: pet tame failure {} ({})", code, name)), 1u);
    }
    // The queue keeps the raw codes, in order of arrival. 200 stays 200 and is not folded into 12,
    // although both share a name.
    EXPECT_EQ(e.w.res<ui_action::PetTameFailures>()->codes, queued);
}

TEST(PetServerEvents, ARefusedNameAndARunawayPetAreInterfaceErrors) {
    Events e;
    DebugLines lines;
    // Both packets have an empty body, so the opcode alone decides the error. Reading the errors
    // between the two keeps the first key out of the second check.
    e.send(kNameInvalid);
    EXPECT_EQ(e.errors(), Keys{"ERR_INVALID_PETNAME"});
    e.send(kBroken);
    EXPECT_EQ(e.errors(), Keys{"ERR_PET_BROKEN"});
    EXPECT_EQ(log_lines_with("net: pet name refused"), 1u);
    EXPECT_EQ(log_lines_with("net: pet ran away"), 1u);
}

TEST(PetServerEvents, AVoiceCueReachesTheSoundSideOnlyForAUnitInView) {
    Events e;
    DebugLines lines;
    e.send(kActionSound, Out().u64(kPet).u32(1));
    // This guid is not in the index, so there is no entity to speak from. The cue is logged and
    // then dropped.
    e.send(kActionSound, Out().u64(0xF140000000000099ull).u32(0));
    const auto talks = e.written<qnet::PetTalkMessage>();
    ASSERT_EQ(talks.size(), 1u);
    // The message carries the entity that the guid resolved to, so its reader needs no lookup of
    // its own.
    EXPECT_EQ(talks[0].entity, e.pet) << "the talking unit's entity";
    EXPECT_EQ(talks[0].action, 1u);
    EXPECT_EQ(log_lines_with("net: pet talk 1 from 0xf140000000000022"), 1u);
    EXPECT_EQ(log_lines_with("net: pet talk 0 from 0xf140000000000099"), 1u) << "logged though dropped";
}

TEST(PetServerEvents, ADismissalSoundStandsOneUnitAboveItsPlaceInTheEnginesAxes) {
    Events e;
    DebugLines lines;
    // The server's (x, y, z) becomes (-y, z, -x) in the engine, and the height is raised by 1. So
    // (10, 20, 30) becomes (-20, 31, -10), while the log line keeps the server's own numbers.
    e.send(kDismissSound, Out().u32(4321).vec3(10.0f, 20.0f, 30.0f));
    const auto sounds = e.written<qnet::PetDismissSoundMessage>();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].model, 4321u);
    EXPECT_FLOAT_EQ(sounds[0].x, -20.0f);
    EXPECT_FLOAT_EQ(sounds[0].y, 31.0f);
    EXPECT_FLOAT_EQ(sounds[0].z, -10.0f);
    EXPECT_EQ(log_lines_with("net: pet dismissed — model 4321 at (10, 20, 30)"), 1u);
}

}  // namespace
}  // namespace quarnel_app::ui_pet

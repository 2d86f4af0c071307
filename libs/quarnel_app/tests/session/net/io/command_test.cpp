/*
 * Checks that typed client commands become the right wire messages and print as readable text. The
 * dispatch tests hand a command to dispatch_command with a writer that enciphers into an in-memory
 * sink, then decipher the captured frames and look at opcode and body. The debug tests need no
 * writer and compare debug() with exact strings. Writer and decipherer start from the same key,
 * and their cipher state moves on with each header, so frames have to be deciphered once each and
 * in the order they were written.
 */
#include <gtest/gtest.h>

#include <set>

#include "quarnel_app/session/net/io/command.hpp"

namespace session_net_io_command_test_file {

namespace {

using namespace quarnel_app::net;
using Bytes = std::vector<uint8_t>;
using CK = ClientCommandKind;

// The bytes run 5, 8, 11 and so on, so neighbouring key bytes differ and a cipher that picks the
// wrong one yields a wrong header. Both cipher halves must be built from this same key.
quarnel_srp::SessionKey key() {
    quarnel_srp::SessionKey k{};
    for (size_t i = 0; i < k.size(); ++i) k[i] = uint8_t(3 * i + 5);
    return k;
}

struct FrameSink final : quarnel_protocol::transport::ByteWriter {
    // Not owned: the vector has to outlive the writer that holds this sink.
    std::vector<Bytes>* frames;
    explicit FrameSink(std::vector<Bytes>* f) : frames(f) {}
    // One call becomes one frame, so take() relies on the writer passing header and body together.
    // Returning the full length tells the writer that nothing is left to send.
    quarnel_protocol::transport::IoResult<size_t> write(std::span<const uint8_t> bytes) override {
        frames->emplace_back(bytes.begin(), bytes.end());
        return bytes.size();
    }
};

struct Sent {
    uint16_t opcode;
    Bytes body;
};

// A writer over a sink, and the server's decipher of the frames it wrote.
struct Harness {
    // Declared before the writer because the sink takes its address while the members are being
    // initialised, and destroyed after it for the same reason.
    std::vector<Bytes> frames;
    // The 7 comes back as the language of a chat message that names none; see the Say case below.
    WorldWriter writer{std::make_unique<FrameSink>(&frames), quarnel_srp::vanilla_header::EncrypterHalf(key()), 7};
    quarnel_srp::vanilla_header::DecrypterHalf dec{key()};
    std::vector<Sent> take() {
        std::vector<Sent> out;
        for (Bytes& f : frames) {
            // Just the six header bytes are enciphered; the body behind them is plain. A frame
            // shorter than six bytes would break this call.
            dec.decrypt(std::span(f).first(6));
            // The opcode is little-endian from offset 2, so the bytes 95 00 give 0x095. Offsets 4
            // and 5 are not looked at.
            out.push_back({uint16_t(f[2] | f[3] << 8), Bytes(f.begin() + 6, f.end())});
        }
        // Frames are deciphered in place, so they are dropped here; a second pass would garble
        // them and push the cipher state out of step.
        frames.clear();
        return out;
    }
};

// Reads little-endian, so 5C 00 00 00 gives 92. The caller must make sure that four bytes follow
// the offset.
uint32_t u32_at(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

TEST(ClientCommandTable, EveryKindWritesExactlyOneMessage) {
    const auto table = client_command_table();
    ASSERT_EQ(table.size(), 252u);
    // A set, so two kinds that share a name leave fewer than 252 entries at the end.
    std::set<std::string_view> names;
    Harness h;
    for (size_t k = 0; k < table.size(); ++k) {
        names.insert(table[k].name);
        // The table index doubles as the kind number, and default arguments let one loop cover
        // kinds with quite different parameters.
        ClientCommand c = ClientCommand::with_defaults(ClientCommandKind(k));
        // Read before the command is moved into the dispatch. It is a prefix check because fields
        // may follow the name.
        EXPECT_TRUE(c.debug().starts_with(table[k].name));
        auto r = dispatch_command(h.writer, std::move(c));
        EXPECT_TRUE(r.has_value()) << table[k].name;
        // Taking the frames inside the loop ties the count to this kind; a total at the end could
        // hide one kind writing none and another writing two.
        EXPECT_EQ(h.take().size(), 1u) << table[k].name;
    }
    EXPECT_EQ(names.size(), 252u);
    EXPECT_EQ(to_string(CK::ActivateTaxiExpress), "ActivateTaxiExpress");
    // The last of 252 kinds has number 251. The numbers pinned here catch a kind inserted or moved
    // in the middle of the list, which would shift those after it.
    EXPECT_EQ(size_t(CK::ActivateTaxiExpress), 251u);
    EXPECT_EQ(size_t(CK::Chat), 10u);
    EXPECT_EQ(size_t(CK::QueryTime), 144u);
    EXPECT_EQ(size_t(CK::MoveModeAck), 180u);
    EXPECT_EQ(size_t(CK::GuildQuery), 219u);
}

TEST(ClientCommandDispatch, ConversionsOnTheWay) {
    Harness h;
    ASSERT_TRUE(dispatch_command(h.writer, ClientCommand::make<CK::Chat>(ChatKind::Say, std::nullopt, "hi", std::nullopt)));
    ASSERT_TRUE(dispatch_command(h.writer, ClientCommand::make<CK::Chat>(ChatKind::Whisper, std::string("Bob"), "psst",
                                                                     std::optional<uint32_t>(1))));
    ASSERT_TRUE(dispatch_command(h.writer, ClientCommand::make<CK::AddonMessage>(AddonDistribution::Battleground, "x")));
    ASSERT_TRUE(dispatch_command(
        h.writer, ClientCommand::make<CK::Move>(MoveKind::Heartbeat, 0u, quarnel_protocol::wire::Vector3d{1, 2, 3}, 0.5f,
                                               0.f, 0u, std::nullopt, std::nullopt)));
    ASSERT_TRUE(dispatch_command(h.writer, ClientCommand::make<CK::GossipSelectOption>(uint64_t(9), 2u)));
    auto sent = h.take();
    // Frames come back in dispatch order, so the indexes below follow the five calls above. The
    // size is asserted first because a missing frame would make them run past the end.
    ASSERT_EQ(sent.size(), 5u);
    // Say: type 0, the default language, no target text.
    EXPECT_EQ(sent[0].opcode, 0x095);
    EXPECT_EQ(u32_at(sent[0].body, 0), 0u);
    EXPECT_EQ(u32_at(sent[0].body, 4), 7u);
    // Four bytes of type and four of language, then "hi" with its terminating zero: 8 + 3 = 11.
    EXPECT_EQ(sent[0].body.size(), 8u + 3u);
    // Whisper: type 6, the given language, the target before the text.
    EXPECT_EQ(u32_at(sent[1].body, 0), 6u);
    EXPECT_EQ(u32_at(sent[1].body, 4), 1u);
    // The target starts right after the two numbers, at offset 8, and its three letters end before
    // offset 11.
    EXPECT_EQ(std::string(sent[1].body.begin() + 8, sent[1].body.begin() + 11), "Bob");
    // The addon distribution is converted to a number in the same leading field as a chat kind;
    // Battleground becomes 92.
    EXPECT_EQ(u32_at(sent[2].body, 0), 92u);
    // The move kind selects the opcode, here the one for a heartbeat.
    EXPECT_EQ(sent[3].opcode, 0x0EE);
    // Gossip option: the GUID and the option, no code text.
    EXPECT_EQ(sent[4].body.size(), 12u);
}

TEST(ClientCommandDebug, KindNameAndNamedFields) {
    auto c = ClientCommand::make<CK::CastSpell>(133u, std::optional<uint64_t>(7));
    EXPECT_EQ(c.debug(), "CastSpell { spell_id: 133, target: Some(7) }");
    EXPECT_EQ(ClientCommand::make<CK::AttackStop>().debug(), "AttackStop");
    EXPECT_EQ(ClientCommand::make<CK::JoinChannel>("General", "").debug(),
              "JoinChannel { name: \"General\", password: \"\" }");
    // get returns a pointer to the argument tuple when the kind matches and null when it does not,
    // so it is checked before it is dereferenced.
    ASSERT_NE(c.get<CK::CastSpell>(), nullptr);
    EXPECT_EQ(std::get<0>(*c.get<CK::CastSpell>()), 133u);
    EXPECT_EQ(c.get<CK::CancelAura>(), nullptr);
}

// Enums print by name, nested records list their members and floats keep a ".0" when whole, so a dropped or traced command shows
// every value it carried.
TEST(ClientCommandDebug, EnumsByNameAndNestedRecordsWithTheirMembers) {
    namespace msg = quarnel_protocol::messages;
    using quarnel_protocol::wire::Vector3d;
    // Members left unset here still show up in the expected text, as an empty string, 0 or an
    // empty list.
    msg::social::WhoRequest who;
    who.level_min = 10;
    who.level_max = 20;
    who.player_name = "Ann";
    who.zones = {12};
    struct Case {
        ClientCommand command;
        std::string debug;
    };
    // Numbers print in decimal whatever their form in the source: the flags 0x2001 are 8192 + 1
    // and print as 8193.
    Case cases[] = {
        {ClientCommand::make<CK::Move>(MoveKind::Jump, 0x2001u, Vector3d{1, 2, 3}, 0.5f, 0.f, 40u,
                                       msg::movement::JumpInfo{-7.5f, 1.f, 0.f, 7.f},
                                       msg::movement::TransportPose{9, Vector3d{4, 5, 6}, 1.5f}),
         "Move { kind: Jump, flags: 8193, pos: (1.0, 2.0, 3.0), orientation: 0.5, pitch: 0.0, fall_time: 40, "
         "jump: Some(JumpInfo { zspeed: -7.5, cos_angle: 1.0, sin_angle: 0.0, xy_speed: 7.0 }), "
         "transport: Some(TransportPose { guid: 9, pos: (4.0, 5.0, 6.0), orientation: 1.5 }) }"},
        {ClientCommand::make<CK::Chat>(ChatKind::Whisper, std::string("Bob"), "psst", std::nullopt),
         "Chat { kind: Whisper, target: Some(\"Bob\"), text: \"psst\", language: None }"},
        {ClientCommand::make<CK::AddonMessage>(AddonDistribution::Battleground, "x"),
         "AddonMessage { distribution: Battleground, text: \"x\" }"},
        {ClientCommand::make<CK::MoveModeAck>(uint64_t(3), 1u, msg::movement::MoveMode::FeatherFall, true, 0u,
                                              Vector3d{}, 0.f),
         "MoveModeAck { guid: 3, counter: 1, mode: FeatherFall, apply: true, flags: 0, pos: (0.0, 0.0, 0.0), "
         "orientation: 0.0 }"},
        {ClientCommand::make<CK::UseItem>(uint8_t(255), uint8_t(24), uint8_t(0),
                                          msg::items::UseItemTarget{msg::items::UnitTarget{77}}),
         "UseItem { bag_index: 255, slot: 24, spell_index: 0, target: UnitTarget { guid: 77 } }"},
        {ClientCommand::make<CK::CastSpellCorpse>(20u, msg::spells::CorpseTarget::Enemy, uint64_t(5)),
         "CastSpellCorpse { spell_id: 20, target: Enemy, corpse_guid: 5 }"},
        {ClientCommand::make<CK::Who>(who),
         "Who { request: WhoRequest { level_min: 10, level_max: 20, player_name: \"Ann\", guild_name: \"\", "
         "race_mask: 0, class_mask: 0, zones: [12], search_terms: [] } }"},
        {ClientCommand::make<CK::SaveGuildEmblem>(uint64_t(8), msg::tabard::EmblemDesign{1, 2, 3, 4, 5}),
         "SaveGuildEmblem { vendor: 8, design: EmblemDesign { emblem_style: 1, emblem_color: 2, border_style: 3, "
         "border_color: 4, background_color: 5 } }"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.command.debug(), c.debug);
    // A kind number from the wire outside the list still shows its value.
    EXPECT_EQ(ClientCommand::make<CK::AddonMessage>(AddonDistribution(9), "x").debug(),
              "AddonMessage { distribution: 9, text: \"x\" }");
}

// Texts print in their escaped debug form, so a quote or a line break in a chat line can neither
// end the field early nor split the log line that shows the command; other text passes unchanged.
TEST(ClientCommandDebug, TextsAreEscaped) {
    struct Case {
        ClientCommand command;
        std::string debug;
    };
    Case cases[] = {
        {ClientCommand::make<CK::Chat>(ChatKind::Whisper, std::string("x\ry"), "he said \"hi\"\nbye", std::nullopt),
         R"(Chat { kind: Whisper, target: Some("x\ry"), text: "he said \"hi\"\nbye", language: None })"},
        {ClientCommand::make<CK::JoinChannel>("a\\b\tc", std::string("\x01\x1f\x7f")),
         R"(JoinChannel { name: "a\\b\tc", password: "\u{1}\u{1f}\u{7f}" })"},
        {ClientCommand::make<CK::JoinChannel>("Zoë's", ""), R"(JoinChannel { name: "Zoë's", password: "" })"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.command.debug(), c.debug);
}

}  // namespace
}  // namespace session_net_io_command_test_file

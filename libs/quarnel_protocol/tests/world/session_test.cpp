// The world session against a scripted world server on the loopback interface: the challenge, the
// session message checked byte for byte, the cipher from then on, every verdict, the character
// screens, and after the split a reader and a writer on two threads.
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <thread>

#include "quarnel_formats/data_names.hpp"
#include "quarnel_protocol/messages/addons.hpp"
#include "quarnel_protocol/tests/fake_logon_server.hpp"
#include "quarnel_protocol/world/session.hpp"
#include "quarnel_srp/sha1.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace quarnel_protocol::world {
namespace {

namespace fx = quarnel_fixtures::world;
using fx::Bytes;
using testing::FakeLogonServer;
using testing::Peer;
using namespace std::chrono_literals;
using events::SessionEventKind;
using session::SessionOptions;
using session::WorldSession;

// Sent in the challenge and hashed again in check_auth_session, so the client must have used the
// seed it was given.
constexpr uint32_t kServerSeed = 0xDEADBEEF;

// Both ends use this key: the client is handed it, and the scripted server hashes it into the
// digest and starts its cipher from it.
quarnel_srp::SessionKey session_key() {
    quarnel_srp::SessionKey k{};
    for (size_t i = 0; i < k.size(); ++i) k[i] = uint8_t(0x30 + i * 3);
    return k;
}

// Short limits, so that a test that goes wrong ends in seconds. Tests about one limit change that
// one and keep the rest.
SessionOptions quick() {
    SessionOptions o;
    o.read_timeout = 2s;
    o.queue_timeout = 3s;
    o.operation_deadline = 2s;
    return o;
}

// The server's side of the header cipher: it enciphers its own headers and deciphers the client's.
struct ServerSide {
    // Borrowed from the server callback, so a ServerSide must not outlive that call.
    Peer& peer;
    // Both halves are empty until cipher_on, and while they are, send and read pass headers
    // through in the clear.
    std::optional<EncrypterHalf> enc;
    std::optional<DecrypterHalf> dec;

    // Call this once, after the session message has been read and before the first verdict is
    // sent. The client switches at the same point, and calling it again would put both halves back
    // at the start of the key while the client went on.
    void cipher_on() {
        enc.emplace(session_key());
        dec.emplace(session_key());
    }
    bool send(uint16_t opcode, const Bytes& body) {
        Bytes frame = fx::server_frame(opcode, body);
        // The cipher moves on with each header, so frames have to reach the client in the order
        // they are made here. The body stays plain.
        if (enc) enc->encrypt(std::span(frame).first(4));
        return peer.write(frame);
    }
    // The opcode and body of the next client frame; opcode 0xFFFF when the client went away.
    std::pair<uint16_t, Bytes> read() {
        auto h = peer.read(6);
        if (!h) return {0xFFFF, {}};
        if (dec) dec->decrypt(*h);
        // The size is big-endian and the opcode little-endian. For the deciphered header 00 07 37
        // 00 00 00 the size is 7, the opcode 0x37 and the body 7 - 4 = 3 bytes.
        const size_t size = size_t((*h)[0]) << 8 | (*h)[1];
        const uint16_t opcode = uint16_t((*h)[2] | (*h)[3] << 8);
        // The upper two opcode bytes are zero in a good header, so anything else most likely means
        // that the ciphers are out of step. Refusing sizes under four also keeps the subtraction
        // below from wrapping. 0xFFFE tells this case apart from a client that left.
        if (size < 4 || (*h)[4] != 0 || (*h)[5] != 0) return {0xFFFE, {}};
        auto body = peer.read(size - 4);
        if (!body) return {0xFFFF, {}};
        return {opcode, std::move(*body)};
    }
};

// The expected size is also the room given to zlib. Data that unpacks to more than that, or is
// damaged, gives an empty result, which cannot equal the block it is compared with.
Bytes inflate_all(std::span<const uint8_t> data, size_t expected) {
    Bytes out(expected);
    uLongf len = uLongf(expected);
    if (uncompress(out.data(), &len, data.data(), uLong(data.size())) != Z_OK) return {};
    out.resize(len);
    return out;
}

// Checks the session message for account "abc" byte for byte; false on the first difference.
bool check_auth_session(const Bytes& body, std::string& why) {
    // The client is given "abc" and must send the name in capitals, ended by a zero byte.
    const Bytes head{0xF3, 0x16, 0, 0, 0, 0, 0, 0, 'A', 'B', 'C', 0};
    // After the 12 bytes of head come 4 of client seed, 20 of digest and 4 of length. Checking for
    // all 40 here makes the fixed offsets below valid.
    if (body.size() < head.size() + 24 + 4 || !std::equal(head.begin(), head.end(), body.begin())) {
        why = "head";
        return false;
    }
    const uint32_t client_seed = uint32_t(body[12] | body[13] << 8 | body[14] << 16 | uint32_t(body[15]) << 24);
    const Bytes account{'A', 'B', 'C'};
    const uint8_t zero[4] = {0, 0, 0, 0};
    uint8_t cs[4], ss[4];
    // The seeds are hashed as the little-endian bytes they have on the wire, whatever the byte
    // order of the machine.
    for (int i = 0; i < 4; ++i) {
        cs[i] = uint8_t(client_seed >> (8 * i));
        ss[i] = uint8_t(kServerSeed >> (8 * i));
    }
    const auto key = session_key();
    // SHA-1 runs over the parts joined in this order: account, four zero bytes, client seed,
    // server seed, session key. A change in any part or in the order gives another digest.
    const auto digest = quarnel_srp::sha1({account, zero, cs, ss, key});
    if (!std::equal(digest.begin(), digest.end(), body.begin() + 16)) {
        why = "digest";
        return false;
    }
    // 12 bytes of head, 4 of seed and 20 of digest come before the length.
    const size_t tail = 36;
    const uint32_t declared = uint32_t(body[tail] | body[tail + 1] << 8 | body[tail + 2] << 16 | body[tail + 3] << 24);
    // The length is that of the block once unpacked, 342 bytes, and not of the compressed data
    // that follows it.
    if (declared != 0x156) {
        why = "addon length";
        return false;
    }
    // An entry is the name with its zero byte, a byte of 1, a four-byte number and four zero
    // bytes. The order of the names counts, since the whole block is compared at once.
    fx::Out expected;
    for (const char* n : {"AuctionUI", "BattlefieldMinimap", "BindingUI", "CombatText", "CraftUI", "GMSurveyUI",
                          "InspectUI", "MacroUI", "RaidUI", "TalentUI", "TradeSkillUI", "TrainerUI"})
        expected.cstring(quarnel_formats::data_names::stock_addon(n)).u8(1).u32(0x4C1C776D).u32(0);
    // Compared after unpacking, because different zlib builds may pack the same bytes differently.
    if (inflate_all(std::span(body).subspan(tail + 4), declared) != expected.bytes) {
        why = "addon block";
        return false;
    }
    return true;
}

// Plays the handshake up to the verdict frames in `answers`; returns false when the session message
// was wrong.
bool handshake(ServerSide& s, const std::vector<std::pair<uint16_t, Bytes>>& answers, std::string& why) {
    // The challenge goes out in the clear, as does the client's answer to it; no cipher exists on
    // this side yet.
    s.send(0x1EC, fx::Out{}.u32(kServerSeed).bytes);
    auto [op, body] = s.read();
    if (op != 0x1ED) {
        why = "opcode";
        return false;
    }
    if (!check_auth_session(body, why)) return false;
    // The session message was the last plain frame. Turned on any earlier, the cipher would garble
    // that message; any later, the client would decipher a plain verdict.
    s.cipher_on();
    // Write failures are ignored, because a client that refuses the session may hang up before the
    // last frame.
    for (const auto& [o, b] : answers) s.send(o, b);
    return true;
}

std::string address(const FakeLogonServer& server) { return "127.0.0.1:" + std::to_string(server.port()); }

struct Verdict {
    // Sent in this order right after the cipher starts.
    std::vector<std::pair<uint16_t, Bytes>> frames;
    bool ok;
    std::string error;
    uint32_t billing;
    // What the queue callback should be given, call by call. No value stands for a queue answer
    // that carried no position.
    std::vector<std::optional<uint32_t>> queue_calls;
};

TEST(WorldSession, Verdicts) {
    // In order: accepted at once; accepted after an addon frame, with a billing value; queued
    // twice and then accepted; refused with a result code; and refused because the server sent an
    // anticheat request before any verdict.
    const std::vector<Verdict> cases{
        {{{0x1EE, fx::auth_response(0x0C)}}, true, "", 0, {}},
        {{{0x2EF, Bytes{2, 0, 0}}, {0x1EE, fx::auth_response(0x0C, 4242)}}, true, "", 4242, {}},
        {{{0x1EE, fx::auth_response(0x1B)}, {0x1EE, fx::auth_response(0x1B, {}, 7)}, {0x1EE, fx::auth_response(0x0C)}},
         true, "", 0, {std::nullopt, 7u}},
        {{{0x1EE, fx::auth_response(0x0D, 1)}}, false, "world server refused the session: result 0x0d", 0, {}},
        {{{0x2E6, Bytes{1, 2, 3}}}, false, "this server requires the Warden anticheat, which quarnel does not implement",
         0, {}},
    };
    for (const auto& c : cases) {
        std::string why;
        FakeLogonServer server([&](std::unique_ptr<Peer>& peer, int) {
            ServerSide s{*peer, {}, {}};
            // Waiting for the client to close keeps the server from hanging up first, so the
            // outcome comes from the frames and not from a lost connection.
            if (handshake(s, c.frames, why)) (void)peer->closed_by_client();
            return false;
        }, false, 10s);
        ASSERT_TRUE(server.ok());
        std::vector<std::optional<uint32_t>> calls;
        auto session = WorldSession::connect_queued(address(server), "abc", session_key(),
                                                    [&](std::optional<uint32_t> p) {
                                                        calls.push_back(p);
                                                        // True means keep waiting in the queue; the next
                                                        // test returns false and gives up.
                                                        return true;
                                                    },
                                                    quick());
        EXPECT_EQ(session.has_value(), c.ok) << (session ? "" : session.error().to_string());
        if (session) {
            EXPECT_EQ(session->billing_rested, c.billing);
            if (c.frames.front().first == 0x2EF) {
                // The frame's three bytes 2, 0, 0 describe one addon, and the first of them is its
                // state.
                EXPECT_EQ(session->addon_states, (Bytes{2}));
            }
            session->shutdown();
        } else {
            EXPECT_EQ(session.error().to_string(), c.error);
            // Both kinds of refusal carry this cause, so a caller can tell them from a network
            // failure without reading the text.
            ASSERT_NE(session.error().cause<world::WorldRefusal>(), nullptr);
        }
        EXPECT_EQ(calls, c.queue_calls);
        // The server callback writes `why`, so it is read after the join and not before.
        server.join();
        EXPECT_EQ(why, "");
    }
}

TEST(WorldSession, QueueAbandonedAndWrongFirstMessage) {
    {
        FakeLogonServer server([&](std::unique_ptr<Peer>& peer, int) {
            ServerSide s{*peer, {}, {}};
            std::string why;
            // One queue answer with position 3 and no verdict after it. The client has to end the
            // wait by itself.
            if (handshake(s, {{0x1EE, fx::auth_response(0x1B, {}, 3)}}, why)) (void)peer->closed_by_client();
            return false;
        }, false, 10s);
        auto r = WorldSession::connect_queued(address(server), "abc", session_key(),
                                              [](std::optional<uint32_t>) { return false; }, quick());
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().to_string(), "login queue abandoned");
    }
    {
        FakeLogonServer server([&](std::unique_ptr<Peer>& peer, int) {
            ServerSide s{*peer, {}, {}};
            // A verdict where the challenge belongs. The cipher is still off, so the client can
            // read the opcode and name it in the error.
            s.send(0x1EE, fx::auth_response(0x0C));
            (void)peer->closed_by_client();
            return false;
        }, false, 10s);
        auto r = WorldSession::connect(address(server), "abc", session_key(), quick());
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().to_string(), "expected SMSG_AUTH_CHALLENGE, got SMSG_AUTH_RESPONSE");
    }
}

TEST(WorldSession, AServerHangingUpAtTheCharacterScreenSaysSo) {
    FakeLogonServer server([&](std::unique_ptr<Peer>& peer, int) {
        ServerSide s{*peer, {}, {}};
        std::string why;
        if (!handshake(s, {{0x1EE, fx::auth_response(0x0C)}}, why)) return false;
        (void)s.read();  // CMSG_CHAR_ENUM, never answered
        return false;
    }, false, 10s);
    auto session = WorldSession::connect(address(server), "abc", session_key(), quick());
    ASSERT_TRUE(session) << session.error().to_string();
    auto list = session->char_enum();
    server.join();
    ASSERT_FALSE(list);
    // The connection ends between frames, so the read of the next header is what fails. The
    // context names that step, and the I/O error stays reachable as the cause.
    EXPECT_EQ(list.error().to_string(), "reading world header: failed to fill whole buffer");
    ASSERT_TRUE(list.error().cause<IoError>());
}

TEST(WorldSession, CharacterScreenOperationsHaveAnOverallDeadline) {
    // Written by the test and read on the server's side, hence atomic.
    std::atomic<bool> stop{false};
    FakeLogonServer server([&](std::unique_ptr<Peer>& peer, int) {
        ServerSide s{*peer, {}, {}};
        std::string why;
        if (!handshake(s, {{0x1EE, fx::auth_response(0x0C)}}, why)) return false;
        (void)s.read();  // CMSG_CHAR_ENUM
        // chatter that never answers: each frame arrives well within the read time-out
        while (!stop && s.send(0x1DD, fx::Out{}.u32(1).bytes)) std::this_thread::sleep_for(20ms);
        return false;
    }, false, 10s);
    SessionOptions o = quick();
    // The read time-out stays at 2 s, and a frame arrives about every 20 ms, so it cannot be what
    // ends the call. The limit on the whole operation has to.
    o.operation_deadline = 300ms;
    auto session = WorldSession::connect(address(server), "abc", session_key(), o);
    ASSERT_TRUE(session) << session.error().to_string();
    const auto start = std::chrono::steady_clock::now();
    auto list = session->char_enum();
    const auto took = std::chrono::steady_clock::now() - start;
    // Set before the assertions, since a failed one returns at once and the server loop must still
    // come to an end.
    stop = true;
    ASSERT_FALSE(list);
    EXPECT_EQ(list.error().to_string(), "reading world header: read timed out");
    // Well over the 300 ms deadline, to allow for a slow machine, but under the 2 s that a plain
    // read time-out would take.
    EXPECT_LT(took, 1500ms);
    session->shutdown();
    server.join();
}

// Plays one connection from start to finish: handshake, character screen, login, logout and split,
// then traffic both ways at once. The server callback is a script in a fixed order, so a request
// added or moved on the client side has to be matched there. One cipher runs through it all, and a
// single header enciphered out of turn spoils those after it.
TEST(WorldSession, FromChallengeToWorldAndSplitHalves) {
    constexpr int kFramesEachWay = 120;  // 4-byte headers: the key index wraps every 10 frames
    std::string why;
    std::vector<std::pair<uint16_t, Bytes>> client_frames;
    FakeLogonServer server([&](std::unique_ptr<Peer>& peer, int) {
        ServerSide s{*peer, {}, {}};
        if (!handshake(s, {{0x2EF, Bytes{2, 0, 0, 0, 0, 0}}, {0x1EE, fx::auth_response(0x0C)}}, why)) return false;
        auto expect = [&](uint16_t opcode, const Bytes& body) {
            auto [op, b] = s.read();
            if (op != opcode || b != body) {
                // Keeps the first mismatch; later ones usually follow from it.
                if (why.empty()) why = fmt::format("client frame {:#x}", opcode);
                return false;
            }
            return true;
        };
        // character list, with frames the list waits through
        if (!expect(0x037, {})) return false;
        // None of these three frames is the list. The 32 bytes are kept as tutorial_flags, and the
        // unknown opcode and the pong must not end the wait.
        s.send(0x0FD, Bytes(32, 0xAB));
        s.send(0x1234, Bytes{1, 2, 3});
        s.send(0x1DD, fx::Out{}.u32(5).bytes);
        // The races are remembered by guid: 0x11 is found again below with race 1.
        s.send(0x03B, fx::char_enum({{.guid = 0x10, .name = "Ann", .race = 5}, {.guid = 0x11, .name = "Bo", .race = 1}}));
        // creation, with the anticheat request that creation skips
        if (!expect(0x036, Bytes{'N', 'e', 'w', 0, 1, 2, 0, 3, 4, 5, 6, 7, 0})) return false;
        // The same opcode that ends a handshake with a refusal. Once the session is up, creation
        // passes over it and takes the next frame as its answer.
        s.send(0x2E6, Bytes{9});
        // Result bytes such as this one and the 0x47 below come back to the caller unchanged, as
        // values and not as errors.
        s.send(0x03A, Bytes{0x2E});
        if (!expect(0x038, fx::Out{}.u64(0x11).bytes)) return false;
        s.send(0x03C, Bytes{0x47});
        // The script sends no reply to the login: the logout request is the next thing it reads,
        // so player_login must not wait for an answer.
        if (!expect(0x03D, fx::Out{}.u64(0x10).bytes)) return false;
        if (!expect(0x04B, {})) return false;
        // A first number of zero grants the logout, and the empty frame after it completes it. The
        // logout test further down sends 1 here, which is a refusal.
        s.send(0x04C, fx::Out{}.u32(0).u8(0).bytes);
        s.send(0x04D, {});

        // in the world: the reader's side
        fx::MovementPart living;
        living.update_flags = 0x20 | 0x01;
        living.living.x = 10;
        living.living.y = 20;
        living.living.z = 30;
        fx::MovementPart still;
        still.update_flags = 0x40;
        still.living.x = 1;
        // Field numbers and values, as the checks below read them back: 34 is the level, 60; 131
        // the display id, 49 and 300; and 4 the scale, where 0x3F800000 is the bits of 1.0f.
        const Bytes creates = fx::UpdateObject{}
                                  .create(0x10, 4, living, {{0, 0x10}, {2, 0x19}, {34, 60}, {131, 49}})
                                  .create(0x20, 3, still, {{4, 0x3F800000}, {131, 300}})
                                  .body();
        // One update with two parts, a change to field 22, read back as 500 health, and two guids
        // gone out of range. It must come out as two events.
        const Bytes values = fx::UpdateObject{}.values(0x20, {{22, 500}}).out_of_range({0x21, 0x22}).body();
        fx::Out relay;
        relay.packed_guid(0x20).raw(fx::movement_info({.x = 4}));
        // Two records with the same mover and movement but different opcodes, packed back to back
        // into one compressed frame. The opcode inside the record is what sets relay_kind: 3 for
        // 0x0EE and 2 for 0x0B5.
        Bytes moves = fx::moves_record(0x0EE, relay.bytes);
        const Bytes fwd = fx::moves_record(0x0B5, relay.bytes);
        moves.insert(moves.end(), fwd.begin(), fwd.end());
        fx::Out world;
        world.u32(1).vec3(5, 6, 7).f32(0.5f);
        // The same body is sent again as 0x03E below. The events differ in new_world, false here
        // and true there.
        s.send(0x236, world.bytes);
        s.send(0x0A9, creates);
        s.send(0x1F6, fx::compressed(values));
        s.send(0x2FB, fx::compressed(moves));
        s.send(0x4321, Bytes{0});                         // unknown opcode
        s.send(0x04C, fx::Out{}.u32(1).bytes);            // malformed: one byte short
        s.send(0x0AA, fx::Out{}.u64(0x20).bytes);         // the good frame after it
        s.send(0x03E, world.bytes);                       // worldport
        // Numbered, so that a lost, repeated or reordered frame shows in the sequence check.
        for (int i = 0; i < kFramesEachWay; ++i) s.send(0x1DD, fx::Out{}.u32(uint32_t(i)).bytes);
        // the writer's side
        for (int i = 0; i < kFramesEachWay; ++i) client_frames.push_back(s.read());
        (void)peer->closed_by_client();
        return false;
    }, false, 20s);
    ASSERT_TRUE(server.ok());

    auto session = WorldSession::connect(address(server), "abc", session_key(), quick());
    ASSERT_TRUE(session) << session.error().to_string();
    // Six bytes this time, three for each of two addons.
    EXPECT_EQ(session->addon_states, (Bytes{2, 0}));
    auto chars = session->char_enum();
    ASSERT_TRUE(chars) << chars.error().to_string();
    ASSERT_EQ(chars->size(), 2u);
    EXPECT_EQ((*chars)[0].name, "Ann");
    EXPECT_EQ(session->tutorial_flags, Bytes(32, 0xAB));
    EXPECT_EQ(session->races.at(0x11), 1);
    // The name and eight numbers go out in this order. The final zero byte that the server expects
    // is added by the session.
    auto created = session->create_character({"New", 1, 2, 0, 3, 4, 5, 6, 7});
    ASSERT_TRUE(created) << created.error().to_string();
    EXPECT_EQ(*created, 0x2E);
    auto deleted = session->delete_character(0x11);
    ASSERT_TRUE(deleted);
    EXPECT_EQ(*deleted, 0x47);
    ASSERT_TRUE(session->player_login(0x10));
    // Character 0x10 was listed with race 5, and after its login the session's language is 1.
    EXPECT_EQ(session->language, 1u);
    ASSERT_TRUE(session->logout(2s));

    // The session is used up by the split. Its cipher positions go on into the halves: the server
    // never restarts its own, and still both directions have to match.
    auto halves = WorldSession::into_split(std::move(*session));
    ASSERT_TRUE(halves) << halves.error().to_string();
    auto& [reader, writer] = *halves;

    std::thread writing([&writer] {
        for (int i = 0; i < kFramesEachWay; ++i) {
            Bytes body;
            wire::write_u32_le(body, uint32_t(i));
            wire::write_u32_le(body, 0);
            // An early return leaves frames missing, which the server sees as a client that left.
            if (!writer.send(0x1DC, body)) return;
        }
    });
    std::vector<events::Poll> polls;
    std::thread reading([&reader, &polls] {
        // Eight scripted frames come before the pongs, and one poll takes one frame even when that
        // frame holds several events.
        for (int i = 0; i < 8 + kFramesEachWay; ++i) {
            auto p = reader.poll();
            // Assertions wait until the threads are joined; a failed poll shows there as a short
            // list.
            if (!p) return;
            polls.push_back(std::move(*p));
        }
    });
    // Both threads are joined before the shutdown, which would end the stream under a reader still
    // at work.
    writing.join();
    reading.join();
    writer.shutdown();  // the server waits for the client to go
    server.join();
    EXPECT_EQ(why, "");

    ASSERT_EQ(client_frames.size(), size_t(kFramesEachWay));
    // 120 headers of six bytes enciphered on one thread while the other deciphers, so the two
    // halves must not share a cipher position.
    for (int i = 0; i < kFramesEachWay; ++i) {
        EXPECT_EQ(client_frames[size_t(i)].first, 0x1DC) << i;
        EXPECT_EQ(client_frames[size_t(i)].second, (fx::Out{}.u32(uint32_t(i)).u32(0).bytes)) << i;
    }

    ASSERT_EQ(polls.size(), size_t(8 + kFramesEachWay));
    auto kinds = [](const events::Poll& p) {
        std::vector<SessionEventKind> k;
        for (const auto& e : p.events) k.push_back(e.kind());
        return k;
    };
    using K = SessionEventKind;
    EXPECT_EQ(kinds(polls[0]), (std::vector<K>{K::Worldport}));
    EXPECT_FALSE(polls[0].events[0].get<events::Worldport>()->new_world);
    ASSERT_EQ(kinds(polls[1]), (std::vector<K>{K::ObjectCreate, K::ObjectCreate}));
    const auto* player = polls[1].events[0].get<events::ObjectCreate>();
    EXPECT_EQ(player->kind, events::EntityKind::Player);
    EXPECT_EQ(player->position, (wire::Vector3d{10, 20, 30}));
    EXPECT_EQ(player->display_id, 49u);
    EXPECT_EQ(player->fields.unit_level(), 60u);
    EXPECT_TRUE(player->speeds.has_value());
    const auto* unit = polls[1].events[1].get<events::ObjectCreate>();
    EXPECT_EQ(unit->kind, events::EntityKind::Unit);
    EXPECT_EQ(unit->scale, 1.0f);
    EXPECT_EQ(unit->display_id, 300u);
    ASSERT_EQ(kinds(polls[2]), (std::vector<K>{K::ObjectValues, K::ObjectsRemoved}));
    EXPECT_EQ(polls[2].events[0].get<events::ObjectValues>()->fields.unit_health(), 500u);
    EXPECT_EQ(polls[2].events[1].get<events::ObjectsRemoved>()->guids, (std::vector<uint64_t>{0x21, 0x22}));
    ASSERT_EQ(kinds(polls[3]), (std::vector<K>{K::UnitMove, K::UnitMove}));
    EXPECT_EQ(polls[3].events[0].get<events::UnitMove>()->relay_kind, 3);
    EXPECT_EQ(polls[3].events[1].get<events::UnitMove>()->relay_kind, 2);
    EXPECT_EQ(polls[3].events[1].get<events::UnitMove>()->movement.pos.x, 4);
    // An opcode nobody knows is an event, not an error, so the caller can count it and carry on.
    ASSERT_EQ(kinds(polls[4]), (std::vector<K>{K::PacketDropped}));
    EXPECT_EQ(polls[4].events[0].get<events::PacketDropped>()->opcode, 0x4321);
    EXPECT_EQ(polls[4].unread, 0u);
    // A body that does not parse is a poll result too. The frame was read to its end by its
    // declared size, so the stream is still in step and the next frame parses.
    EXPECT_EQ(polls[5].kind, events::Poll::Kind::Malformed);
    EXPECT_EQ(polls[5].text, "opcode 0x004c (SMSG_LOGOUT_RESPONSE): failed to fill whole buffer [4B: 01 00 00 00]");
    EXPECT_EQ(kinds(polls[6]), (std::vector<K>{K::ObjectDestroyed}));
    EXPECT_EQ(kinds(polls[7]), (std::vector<K>{K::Worldport}));
    EXPECT_TRUE(polls[7].events[0].get<events::Worldport>()->new_world);
    for (int i = 0; i < kFramesEachWay; ++i) {
        const auto& p = polls[size_t(8 + i)];
        ASSERT_EQ(kinds(p), (std::vector<K>{K::Pong})) << i;
        EXPECT_EQ(p.events[0].get<messages::Pong>()->sequence, uint32_t(i));
    }
}

TEST(WorldSession, WriterShutdownWakesABlockedReader) {
    std::atomic<bool> done{false};
    FakeLogonServer server([&](std::unique_ptr<Peer>& peer, int) {
        ServerSide s{*peer, {}, {}};
        std::string why;
        if (!handshake(s, {{0x1EE, fx::auth_response(0x0C)}}, why)) return false;
        while (!done) std::this_thread::sleep_for(10ms);  // never says another word
        return false;
    }, false, 10s);
    auto session = WorldSession::connect(address(server), "abc", session_key(), quick());
    ASSERT_TRUE(session) << session.error().to_string();
    auto halves = WorldSession::into_split(std::move(*session));
    ASSERT_TRUE(halves);
    auto& [reader, writer] = *halves;
    std::optional<Result<events::Poll>> got;
    std::thread reading([&] { got = reader.poll(); });
    // Gives the reader time to be blocked in its read before the shutdown comes.
    std::this_thread::sleep_for(100ms);
    writer.shutdown();
    reading.join();
    // Released after the reader has returned. Until then the server holds the connection open, so
    // its hanging up cannot be what woke the reader.
    done = true;
    server.join();
    ASSERT_TRUE(got);
    ASSERT_FALSE(*got);
    // A local shutdown looks to the reader just like a peer that closed: end of data.
    EXPECT_EQ(got->error().to_string(), "world stream closed: failed to fill whole buffer");
}

// The exit's stop ends a handshake read that a silent server would hold for the whole time-out, and a
// handshake begun after the stop fails before it dials.
TEST(WorldSession, AStopEndsTheHandshakeOfASilentServer) {
    // Tells the test that the connection is up, and at the end that there was no second one.
    std::atomic<int> accepted{0};
    FakeLogonServer server([&](std::unique_ptr<Peer>& peer, int) {
        ++accepted;
        peer->set_read_timeout(30s);
        (void)peer->closed_by_client();  // accepts and says nothing
        return false;
    }, false, 10s);
    transport::native::StopSignal stop;
    SessionOptions o = quick();
    // Far beyond the one second allowed below, so the time-out cannot pass for the stop.
    o.read_timeout = 60s;
    // The options hold a pointer, so the signal has to outlive both connects.
    o.stop = &stop;
    std::optional<Result<WorldSession>> got;
    std::thread connecting([&] { got = WorldSession::connect(address(server), "abc", session_key(), o); });
    while (accepted == 0) std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(50ms);  // the challenge read is waiting
    const auto before = std::chrono::steady_clock::now();
    stop.stop();
    connecting.join();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    ASSERT_TRUE(got);
    ASSERT_FALSE(*got);
    server.join();

    // The signal stays set. The error names the stop and not a failed dial, and the count of one
    // connection confirms that nothing reached the server.
    auto again = WorldSession::connect(address(server), "abc", session_key(), o);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().to_string(), "connecting to world server: the world connection was stopped");
    EXPECT_EQ(accepted, 1);
}

TEST(WorldSession, LogoutStopsWaitingWhenTheServerHangsUp) {
    FakeLogonServer server([&](std::unique_ptr<Peer>& peer, int) {
        ServerSide s{*peer, {}, {}};
        std::string why;
        if (!handshake(s, {{0x1EE, fx::auth_response(0x0C)}}, why)) return false;
        (void)s.read();  // CMSG_LOGOUT_REQUEST
        s.send(0x04C, fx::Out{}.u32(1).u8(0).bytes);  // refused, then gone
        return false;
    }, false, 10s);
    auto session = WorldSession::connect(address(server), "abc", session_key(), quick());
    ASSERT_TRUE(session);
    const auto start = std::chrono::steady_clock::now();
    auto r = session->logout(5s);
    // Less than half of the 5 s asked for, so the call cannot have sat out its time.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    ASSERT_FALSE(r);
    // The refusal came first and is what gets reported, not the end of the stream that followed
    // it.
    EXPECT_EQ(r.error().to_string(), "logout refused by server (in combat / not allowed)");
    server.join();
}

TEST(WorldSession, LogoutWithZeroTimeoutFailsAtOnce) {
    std::atomic<bool> done{false};
    FakeLogonServer server([&](std::unique_ptr<Peer>& peer, int) {
        ServerSide s{*peer, {}, {}};
        std::string why;
        if (!handshake(s, {{0x1EE, fx::auth_response(0x0C)}}, why)) return false;
        while (!done) std::this_thread::sleep_for(10ms);
        return false;
    }, false, 10s);
    auto session = WorldSession::connect(address(server), "abc", session_key(), quick());
    ASSERT_TRUE(session);
    // No time at all is a time-out with its own message, not a wait without limit. The server
    // stays connected and silent, so nothing else can end the call.
    auto r = session->logout(0ms);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().to_string(), "timed out waiting for SMSG_LOGOUT_COMPLETE");
    // Lets the server loop end; the join below would otherwise hang.
    done = true;
    session->shutdown();
    server.join();
}

}  // namespace
}  // namespace quarnel_protocol::world

namespace quarnel_protocol::world {
namespace {

// The session's own requests before the split, then a sample of every family of client messages from
// the writer thread, each read back by the server through its decipher.
TEST(WorldSession, RequestsOfEveryFamilyReachTheServerEnciphered) {
    // Movement messages carry the uptime. A fixed source makes their bytes predictable; it is
    // shared by the whole process, so it is put back at the end.
    movement::set_uptime_source([] { return 0x01020304u; });
    const Bytes t = fx::Out{}.u32(0x01020304).bytes;
    auto block = [&](uint32_t flags) {
        // The 28-byte movement block: flags, time, position, facing and a last number of zero.
        return fx::Out{}.u32(flags).raw(t).vec3(1, 2, 3).f32(0.5f).u32(0).bytes;
    };
    using Frame = std::pair<uint16_t, Bytes>;
    // In the order of the calls below: ten from the session, then thirteen from the writer. A new
    // request needs its frame at the matching place.
    const std::vector<Frame> expected = {
        // the session's
        {0x26A, fx::Out{}.u64(0x10).bytes},
        {0x0B5, block(1)},
        {0x0B7, block(0)},
        {0x0EE, block(1)},
        {0x2C9, fx::Out{}.raw(block(0)).u32(9).f32(1.0f).bytes},
        {0x0E7, fx::Out{}.u64(0x10).u32(3).raw(block(0)).f32(4.5f).bytes},
        {0x0AB, Bytes{255, 1, 0, 0, 0}},
        {0x095, fx::Out{}.u32(0).u32(1).cstring("Bo").cstring("hi").bytes},     // say, target still written
        {0x095, fx::Out{}.u32(7).u32(0xFFFFFFFF).cstring("Bo").cstring("a").bytes},
        {0x0C7, fx::Out{}.u64(0x10).u32(2).raw(t).bytes},
        // the writer's, one or two of each family
        {0x0B1, fx::Out{}.u64(0x20).bytes},
        {0x0F6, fx::Out{}.u64(0x10).u32(4).raw(block(0)).u32(1).bytes},
        {0x177, fx::Out{}.u64(0x30).cstring("Rex").bytes},
        {0x095, fx::Out{}.u32(6).u32(1).cstring("Bo").cstring("psst").bytes},
        {0x238, fx::Out{}.u64(0x40).cstring("Bo").cstring("S").cstring("B").u32(0).u32(0).u64(0).u32(5).u32(0).u64(0).u8(0).bytes},
        {0x091, fx::Out{}.cstring("motd").bytes},
        {0x0AB, fx::Out{}.u8(1).u8(2).u8(0).u16(0x0002).packed_guid(0x20).bytes},
        {0x12E, fx::Out{}.u32(133).u16(0x0040).vec3(1, 2, 3).bytes},
        {0x062, fx::Out{}.u32(1).u32(60).cstring("").cstring("").u32(0).u32(0).u32(0).u32(0).bytes},
        {0x097, fx::Out{}.cstring("world").cstring("").bytes},
        {0x258, fx::Out{}.u64(0x50).u32(0).cstring("").u8(0).u8(0).u32(0).u32(0).u32(0).u32(0).u8(0).bytes},
        {0x205, fx::Out{}.u8(1).u32(0).vec3(1, 2, 3).cstring("help").cstring("Reserved for future use").bytes},
        {0x1DC, fx::Out{}.u32(1).u32(0).bytes},
    };
    std::vector<Frame> got;
    std::string why;
    FakeLogonServer server([&](std::unique_ptr<Peer>& peer, int) {
        ServerSide s{*peer, {}, {}};
        if (!handshake(s, {{0x1EE, fx::auth_response(0x0C)}}, why)) return false;
        // Reads as many frames as are expected. If the client sends fewer, the missing ones come
        // back with opcode 0xFFFF once it has gone.
        for (size_t i = 0; i < expected.size(); ++i) got.push_back(s.read());
        (void)peer->closed_by_client();
        return false;
    }, false, 10s);

    auto session = WorldSession::connect(address(server), "abc", session_key(), quick());
    ASSERT_TRUE(session) << session.error().to_string();
    // No character logs in here, so the language is set by hand. It shows up as the 1 in the chat
    // frames, also in the writer's, so the split carries it over. The addon message has 0xFFFFFFFF
    // in that place instead.
    session->language = 1;
    const wire::Vector3d at{1, 2, 3};
    ASSERT_TRUE(session->set_active_mover(0x10));
    ASSERT_TRUE(session->start_forward(at, 0.5f));
    ASSERT_TRUE(session->stop(at, 0.5f));
    // Sent with flag 1 although the stop before it had 0: the flags belong to the kind of message
    // and are not remembered from the last one.
    ASSERT_TRUE(session->heartbeat(at, 0.5f));
    ASSERT_TRUE(session->move_spline_done(at, 0.5f, 9));
    ASSERT_TRUE(session->force_speed_ack(messages::movement::SpeedKind::Swim, 0x10, 3, 4.5f, at, 0.5f));
    // Without a target the three position bytes are followed by two zero bytes. The writer's call
    // below names a unit, which turns them into 0x0002 and the packed guid.
    ASSERT_TRUE(session->use_item(255, 1, 0));
    ASSERT_TRUE(session->send_chat_kind(0, "Bo", "hi"));
    ASSERT_TRUE(session->send_addon_message(7, "Bo", "a"));
    ASSERT_TRUE(session->teleport_ack(0x10, 2));

    auto halves = WorldSession::into_split(std::move(*session));
    ASSERT_TRUE(halves) << halves.error().to_string();
    auto& writer = halves->second;
    messages::auction::AuctionBrowse browse;
    // Everything but the auctioneer keeps its default, which must go out as zeros and empty
    // strings.
    browse.auctioneer = 0x50;
    std::thread writing([&writer, &browse] {
        using writer::Pose;
        const wire::Vector3d at{1, 2, 3};
        // The chain stops at the first request that fails, so the frames that arrived show how far
        // it got.
        bool ok = writer.gameobj_use(0x20) &&
                  writer.move_mode_ack(0x10, 4, messages::movement::MoveMode::Hover, true, 0, Pose{at, 0.5f}) &&
                  writer.pet_rename(0x30, "Rex") && writer.send_message_chat(6, std::nullopt, "Bo", "psst") &&
                  writer.send_mail(0x40, "Bo", "S", "B", 0, 0, 0, 5, 0) && writer.guild_motd("motd") &&
                  writer.use_item(1, 2, 0, messages::items::UnitTarget{0x20}) && writer.cast_spell_at_dest(133, at) &&
                  writer.who(messages::social::WhoRequest{1, 60, "", "", 0, 0, {}, {}}) &&
                  writer.join_channel("world", "") &&
                  writer.auction_list_items(browse) &&
                  writer.gm_ticket_create(1, 0, at, "help") && writer.ping(1, 0);
        EXPECT_TRUE(ok);
    });
    writing.join();
    writer.shutdown();  // the server waits for the client to go
    server.join();
    // Goes back to the default source, so that later tests do not run on the fixed time.
    movement::set_uptime_source(nullptr);
    EXPECT_EQ(why, "");
    // Checked first, and fatally, so that the indexing below stays in range.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(got[i].first, expected[i].first) << i;
        EXPECT_EQ(got[i].second, expected[i].second) << i;
    }
}

// A world server that cannot be reached fails with the socket's own error under the one context:
// the logon's dial failure and its address are not part of it.
TEST(WorldSession, AnUnreachableWorldServerGivesTheSocketError) {
    uint16_t port;
    {
        // Lives just long enough to be given a free port. When the scope closes nothing listens
        // there any more, and a dial to it is refused.
        FakeLogonServer closed([](std::unique_ptr<Peer>&, int) { return false; }, false, 1ms);
        port = closed.port();
    }
    auto refused = WorldSession::connect("127.0.0.1:" + std::to_string(port), "abc", session_key(), quick());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().to_string(), "connecting to world server: Connection refused");
    // The dial failure is taken off and not just hidden in the text: it cannot be found as a cause
    // either.
    EXPECT_EQ(refused.error().cause<DialFailure>(), nullptr);

    // An empty host name is refused by the resolver without asking the network.
    auto unresolved = WorldSession::connect("", "abc", session_key(), quick());
    ASSERT_FALSE(unresolved);
    const std::string text = unresolved.error().to_string();
    // Only the start is compared, since the resolver's wording differs between systems.
    EXPECT_TRUE(text.starts_with("connecting to world server: ")) << text;
    EXPECT_EQ(text.find("cannot find a server"), std::string::npos) << text;
    EXPECT_EQ(text.find("resolving"), std::string::npos) << text;
    EXPECT_EQ(unresolved.error().cause<DialFailure>(), nullptr);
}

}  // namespace
}  // namespace quarnel_protocol::world

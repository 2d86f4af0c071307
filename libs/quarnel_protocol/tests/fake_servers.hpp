// Server sides for end-to-end tests over loopback: the logon server's SRP6 answers for one account
// (computed with GMP, independently of the client), and the world server's header cipher and
// session handshake, and the world server of the character screen, whose roster changes with the
// client's create and delete requests. All run inside a FakeLogonServer script.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_protocol/tests/fake_logon_server.hpp"
#include "quarnel_srp/client.hpp"
#include "quarnel_srp/tests/gmp_server.hpp"
#include "quarnel_srp/vanilla_header.hpp"
#include "tests/fixtures/logon_packets.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace quarnel_protocol::testing {

// The logon server's knowledge of one account; the session key it derives is the client's.
struct LogonAccount {
    using Bytes = std::vector<uint8_t>;
    quarnel_srp::Bytes32 salt = fill(0x31);
    quarnel_srp::Bytes32 verifier;
    quarnel_srp::testing::GmpServer srp;
    quarnel_srp::SessionKey key{};
    bool proof_matched = false;
    // A wrong proof is answered with the refusal "incorrect password" (result 4) before the close.
    bool refuse_wrong_proof = false;

    LogonAccount(std::string_view user, std::string_view pass)
        : verifier(quarnel_srp::password_verifier(*quarnel_srp::NormalizedString::create(user),
                                                  *quarnel_srp::NormalizedString::create(pass), salt)),
          srp(verifier, fill(0x55)),
          user_(*quarnel_srp::NormalizedString::create(user)) {}

    static quarnel_srp::Bytes32 fill(uint8_t first) {
        quarnel_srp::Bytes32 out;
        for (size_t i = 0; i < 32; ++i) out[i] = uint8_t(first + i * 7);
        return out;
    }

    // Challenge, proof and one realm-list answer; false when the client went away or lied.
    bool serve(Peer& p, const std::vector<quarnel_fixtures::RealmFields>& realms) {
        auto head = p.read(4);
        if (!head) return false;
        const size_t size = (*head)[2] | ((*head)[3] << 8);
        if (!p.read(size)) return false;
        quarnel_fixtures::ChallengeReplyFields f;
        f.server_public_key = srp.public_key;
        f.salt = salt;
        if (!p.write(quarnel_fixtures::logon_challenge_reply(f))) return false;
        auto proof = p.read(75);
        if (!proof || (*proof)[0] != 0x01) return false;
        quarnel_srp::Bytes32 a;
        quarnel_srp::Digest m1;
        std::copy_n(proof->begin() + 1, 32, a.begin());
        std::copy_n(proof->begin() + 33, 20, m1.begin());
        key = quarnel_srp::interleave_session_key(srp.shared_secret(a));
        quarnel_srp::Digest t = quarnel_srp::sha1({quarnel_srp::kLargeSafePrime});
        const uint8_t g = quarnel_srp::kGenerator;
        const quarnel_srp::Digest hg = quarnel_srp::sha1({std::span(&g, 1)});
        for (size_t i = 0; i < 20; ++i) t[i] ^= hg[i];
        const quarnel_srp::Digest expected =
            quarnel_srp::sha1({t, quarnel_srp::sha1({user_.bytes()}), salt, a, srp.public_key, key});
        proof_matched = expected == m1;
        if (!proof_matched && refuse_wrong_proof) p.write(std::vector<uint8_t>{0x01, 0x04, 0x00, 0x00});
        if (!proof_matched) return false;
        if (!p.write(quarnel_fixtures::logon_proof_reply(quarnel_srp::sha1({a, m1, key})))) return false;
        auto request = p.read(5);
        return request && p.write(quarnel_fixtures::realm_list_reply(realms));
    }

private:
    quarnel_srp::NormalizedString user_;
};

// The world server's side of one connection: it enciphers its headers and deciphers the client's
// once the session message has been read.
struct WorldPeer {
    using Bytes = std::vector<uint8_t>;
    Peer& peer;
    quarnel_srp::SessionKey key;
    std::optional<quarnel_srp::vanilla_header::EncrypterHalf> enc;
    std::optional<quarnel_srp::vanilla_header::DecrypterHalf> dec;

    bool send(uint16_t opcode, const Bytes& body) {
        Bytes frame = quarnel_fixtures::world::server_frame(opcode, body);
        if (enc) enc->encrypt(std::span(frame).first(4));
        return peer.write(frame);
    }
    // The opcode and body of the next client frame; 0xFFFF when the client went away.
    std::pair<uint16_t, Bytes> read() {
        auto h = peer.read(6);
        if (!h) return {0xFFFF, {}};
        if (dec) dec->decrypt(*h);
        const size_t size = size_t((*h)[0]) << 8 | (*h)[1];
        if (size < 4) return {0xFFFE, {}};
        auto body = peer.read(size - 4);
        if (!body) return {0xFFFF, {}};
        return {uint16_t((*h)[2] | (*h)[3] << 8), std::move(*body)};
    }
    // Reads client frames until one with this opcode (other frames are skipped).
    std::optional<Bytes> expect(uint16_t opcode) {
        for (int i = 0; i < 64; ++i) {
            auto [op, body] = read();
            if (op == 0xFFFF || op == 0xFFFE) return std::nullopt;
            if (op == opcode) return body;
        }
        return std::nullopt;
    }
    // Challenge, session message (not checked), cipher on, success answer.
    bool handshake() {
        if (!send(0x1EC, quarnel_fixtures::world::Out{}.u32(0xDEADBEEF).bytes)) return false;
        auto [op, body] = read();
        if (op != 0x1ED) return false;
        enc.emplace(key);
        dec.emplace(key);
        return send(0x1EE, quarnel_fixtures::world::auth_response(0x0C));
    }
};

// The world server's character screen on one connection: it answers the list, create and delete
// requests over a roster that the successes change (a created character is appended with the next
// free GUID, a deleted one leaves), records what was asked, and ends when the client asks to log a
// character in or goes away (a client quiet for 30 seconds counts as gone, so a slow test is not
// cut off while its player types). Refusals
// are configurable: while one is set, every create or delete is answered with its code and changes
// nothing. `serve` runs on the server's thread; everything else may be called from the test's.
class RosterServer {
public:
    using Entry = quarnel_fixtures::world::CharacterEntry;
    using Create = quarnel_fixtures::world::CharCreateFields;

    explicit RosterServer(std::vector<Entry> roster = {}) : roster_(std::move(roster)) {}

    void refuse_creates(std::optional<uint8_t> code) {
        std::lock_guard lock(mutex_);
        create_refusal_ = code;
    }
    void refuse_deletes(std::optional<uint8_t> code) {
        std::lock_guard lock(mutex_);
        delete_refusal_ = code;
    }
    std::vector<Entry> roster() const {
        std::lock_guard lock(mutex_);
        return roster_;
    }
    std::vector<Create> creates() const {
        std::lock_guard lock(mutex_);
        return creates_;
    }
    std::vector<uint64_t> deletes() const {
        std::lock_guard lock(mutex_);
        return deletes_;
    }
    // The GUID of the character the client asked to log in, once it did.
    std::optional<uint64_t> login() const {
        std::lock_guard lock(mutex_);
        return login_;
    }
    // The character lists sent so far, and whether the connection has ended.
    int lists() const { return lists_.load(); }
    bool gone() const { return gone_.load(); }

    // The handshake, then the requests until the login (true) or the client's end (false). After a
    // true the caller goes on serving the world on `s`.
    bool serve(WorldPeer& s) {
        namespace fx = quarnel_fixtures::world;
        s.peer.set_read_timeout(std::chrono::seconds(30));
        if (!s.handshake()) return finish(false);
        for (;;) {
            auto [op, body] = s.read();
            if (op == 0xFFFF || op == 0xFFFE) return finish(false);
            if (op == fx::kCharEnumRequestOpcode) {
                if (!s.send(fx::kCharEnumOpcode, fx::char_enum(roster()))) return finish(false);
                ++lists_;
            } else if (op == fx::kCharCreateOpcode) {
                if (!s.send(fx::kCharCreateResultOpcode, fx::char_action_result(create(body)))) return finish(false);
            } else if (op == fx::kCharDeleteOpcode) {
                if (!s.send(fx::kCharDeleteResultOpcode, fx::char_action_result(remove(body)))) return finish(false);
            } else if (op == fx::kPlayerLoginOpcode && body.size() == 8) {
                uint64_t guid = 0;
                for (size_t i = 0; i < 8; ++i) guid |= uint64_t(body[i]) << (8 * i);
                std::lock_guard lock(mutex_);
                login_ = guid;
                return true;
            }
        }
    }

private:
    bool finish(bool logged_in) {
        gone_ = !logged_in;
        return logged_in;
    }
    // A create the server cannot read is an error (0x2F).
    uint8_t create(const std::vector<uint8_t>& body) {
        auto fields = quarnel_fixtures::world::parse_char_create(body);
        std::lock_guard lock(mutex_);
        if (!fields) return 0x2F;
        creates_.push_back(*fields);
        if (create_refusal_) return *create_refusal_;
        uint64_t guid = 0x100;
        for (const Entry& e : roster_) guid = std::max(guid, e.guid + 1);
        Entry e{.guid = guid, .name = fields->name, .race = fields->race, .class_ = fields->class_,
                .gender = fields->gender};
        e.look = fields->look;
        roster_.push_back(std::move(e));
        return quarnel_fixtures::world::kCreateSuccess;
    }
    // A delete of a character the roster does not hold fails (0x3A).
    uint8_t remove(const std::vector<uint8_t>& body) {
        if (body.size() != 8) return 0x3A;
        uint64_t guid = 0;
        for (size_t i = 0; i < 8; ++i) guid |= uint64_t(body[i]) << (8 * i);
        std::lock_guard lock(mutex_);
        deletes_.push_back(guid);
        if (delete_refusal_) return *delete_refusal_;
        const auto it = std::find_if(roster_.begin(), roster_.end(), [&](const Entry& e) { return e.guid == guid; });
        if (it == roster_.end()) return 0x3A;
        roster_.erase(it);
        return quarnel_fixtures::world::kDeleteSuccess;
    }

    mutable std::mutex mutex_;
    std::vector<Entry> roster_;
    std::vector<Create> creates_;
    std::vector<uint64_t> deletes_;
    std::optional<uint64_t> login_;
    std::optional<uint8_t> create_refusal_, delete_refusal_;
    std::atomic<int> lists_{0};
    std::atomic<bool> gone_{false};
};

}  // namespace quarnel_protocol::testing

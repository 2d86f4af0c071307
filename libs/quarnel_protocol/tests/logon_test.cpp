// The whole logon against a scripted server on the loopback interface: the server's side of SRP6
// is computed with GMP, independently of the client's arithmetic.
#include <gtest/gtest.h>

#include <future>

#include <fmt/format.h>

#include "quarnel_protocol/logon.hpp"
#include "quarnel_protocol/tests/fake_logon_server.hpp"
#include "quarnel_srp/tests/gmp_server.hpp"
#include "tests/fixtures/logon_packets.hpp"

namespace quarnel_protocol {
namespace {

using namespace std::chrono_literals;
using quarnel_fixtures::ChallengeReplyFields;
using quarnel_fixtures::RealmFields;
using quarnel_srp::Bytes32;
using quarnel_srp::Digest;
using quarnel_srp::testing::GmpServer;
using testing::FakeLogonServer;
using testing::Peer;
using Bytes = std::vector<uint8_t>;
using PeerPtr = std::unique_ptr<Peer>;

// Byte i is first + 7 * i modulo 256, so bytes32(0x31) begins 0x31, 0x38 and ends in 0x0A, because
// 49 + 217 = 266 wraps to 10. The fixed pattern gives the same salts and secrets on each run.
Bytes32 bytes32(uint8_t first) {
    Bytes32 out;
    for (size_t i = 0; i < 32; ++i) out[i] = uint8_t(first + i * 7);
    return out;
}

// The server's knowledge of one account, and what it saw of the client.
struct ServerAccount {
    // The declaration order of the next three fields matters: members are initialised in this
    // order whatever the initialiser list says, and the verifier is computed from the salt, then
    // the SRP side from the verifier. Moving the salt below the verifier would hash an
    // uninitialised salt.
    Bytes32 salt = bytes32(0x31);
    Bytes32 verifier;
    GmpServer srp;
    // Header and body together, so a test can compare the whole message byte for byte.
    Bytes challenge;           // the client's challenge as received
    bool proof_matched = false;
    // The session key the server derives from the client's A. It stays zero until answer_proof has
    // read a well-formed proof.
    quarnel_srp::SessionKey key{};

    // Both strings are normalised and dereferenced without a check, so they must be ones
    // NormalizedString accepts: 1 to 16 bytes of allowed characters. The secret is the server's
    // private SRP value; another one gives another B for the same account, which the redial test
    // relies on.
    ServerAccount(std::string_view user, std::string_view pass, const Bytes32& secret = bytes32(0x55))
        : verifier(quarnel_srp::password_verifier(*quarnel_srp::NormalizedString::create(user),
                                                  *quarnel_srp::NormalizedString::create(pass), salt)),
          srp(verifier, secret),
          user_(*quarnel_srp::NormalizedString::create(user)) {}

    // A fresh copy of a valid reply for this account; tests change single fields of it, and the
    // account itself stays as it was.
    ChallengeReplyFields reply_fields() const {
        ChallengeReplyFields f;
        f.server_public_key = srp.public_key;
        f.salt = salt;
        return f;
    }

    // Must run before answer_proof on the same connection, because both take their bytes from the
    // stream in order. Returns false when the client closes or goes quiet in the middle of the
    // message, and then leaves the recorded challenge untouched.
    bool read_challenge(Peer& p) {
        auto head = p.read(4);
        if (!head) return false;
        // Bytes 2 and 3 hold the length of the rest, low byte first: 35, 0 means 35 more bytes, 39
        // in all.
        const size_t size = (*head)[2] | ((*head)[3] << 8);
        auto rest = p.read(size);
        if (!rest) return false;
        challenge = *head;
        challenge.insert(challenge.end(), rest->begin(), rest->end());
        return true;
    }

    // Reads the proof, checks M1 against the server's own computation and answers with M2.
    bool answer_proof(Peer& p, std::optional<Bytes> reply_override = {}) {
        // The proof is 75 bytes: the command, 32 bytes of A, 20 bytes of M1 and 22 more that are
        // not checked here. They are read all the same, or the realm request after them would
        // start in the wrong place.
        auto proof = p.read(75);
        if (!proof || (*proof)[0] != 0x01) return false;
        Bytes32 a;
        Digest m1;
        std::copy_n(proof->begin() + 1, 32, a.begin());
        std::copy_n(proof->begin() + 33, 20, m1.begin());
        // The shared secret needs the client's A, so the key can be computed no earlier than this.
        key = quarnel_srp::interleave_session_key(srp.shared_secret(a));
        // The first term of M1 is SHA-1 of the modulus XORed byte by byte with SHA-1 of the
        // generator; t starts as the one and is folded with the other below.
        Digest t = quarnel_srp::sha1({quarnel_srp::kLargeSafePrime});
        const uint8_t g = quarnel_srp::kGenerator;
        const Digest hg = quarnel_srp::sha1({std::span(&g, 1)});
        for (size_t i = 0; i < 20; ++i) t[i] ^= hg[i];
        // The order of the terms is part of the protocol: t, the hash of the normalised user name,
        // salt, A, B and the session key. The name has to be the normalised one, as the client
        // hashes that form whatever case the user typed.
        const Digest expected = quarnel_srp::sha1({t, quarnel_srp::sha1({user_.bytes()}), salt, a, srp.public_key, key});
        proof_matched = expected == m1;
        // M2 covers the client's own M1 and the server's key, so a client with another key
        // computes a different M2 and refuses this one.
        const Digest m2 = quarnel_srp::sha1({a, m1, key});
        // A mismatched M1 is still answered, and the result tells whether the write succeeded, not
        // whether the password was right. Callers that care look at proof_matched, which is set
        // before the reply goes out.
        return p.write(reply_override ? *reply_override : quarnel_fixtures::logon_proof_reply(m2));
    }

private:
    quarnel_srp::NormalizedString user_;
};

// Answers only the exact request, command 0x10 and four zero bytes; with anything else nothing is
// written and the client runs into the end of the stream or its timeout.
bool answer_realm_request(Peer& p, const Bytes& reply) {
    auto request = p.read(5);
    return request && *request == Bytes{0x10, 0, 0, 0, 0} && p.write(reply);
}

// The second and third realms carry the populations 400 and 200, which the client turns into flags
// and a different number; the first has an ordinary one that must pass through unchanged. The
// third name holds two-byte UTF-8 characters.
const std::vector<RealmFields> kRealms = {
    {0, 0x00, "Northwind", "127.0.0.1:8085", 1.5f, 2, 1, 1},
    {1, 0x01, "Ashen Vale", "[::1]:8086", 400.0f, 0, 8, 2},
    {4, 0x02, "Caer \xC3\xA9t\xC3\xA9", "realm.example:8087", 200.0f, 9, 2, 3},
};

// Sets the limit on the client's reads. Three seconds leaves room for a slow machine; the
// silent-server case passes a much shorter one because it has to wait it out.
LogonOptions quick(std::chrono::milliseconds timeout = 3s) {
    LogonOptions o;
    o.read_timeout = timeout;
    return o;
}

std::string local(const FakeLogonServer& s) { return fmt::format("127.0.0.1:{}", s.port()); }

// One connection serves the logon and the first refresh. The account and both replies are declared
// before the server because its thread uses them by reference, and the server's destructor joins
// that thread before they are destroyed.
TEST(Logon, GoodLogonReturnsRealmsAndSessionKeyAndRefreshes) {
    ServerAccount account("alice", "open sesame");
    const Bytes first = quarnel_fixtures::realm_list_reply(kRealms);
    const Bytes second = quarnel_fixtures::realm_list_reply({kRealms[2]});
    FakeLogonServer server([&](PeerPtr& p, int) {
        if (!account.read_challenge(*p)) return false;
        auto fields = account.reply_fields();
        fields.security_flags = 0x06;  // only bit 0 (a PIN) matters to the client
        p->write(quarnel_fixtures::logon_challenge_reply(fields));
        if (!account.answer_proof(*p)) return false;
        // The first request comes from logon itself, the second from refresh_realms; each read
        // waits up to five seconds for the client.
        answer_realm_request(*p, first);
        answer_realm_request(*p, second);
        return false;  // then the connection closes
    });
    ASSERT_TRUE(server.ok());

    // The name differs in case from the account's "alice" on purpose: both sides normalise it, so
    // the proofs still have to match.
    auto result = logon(local(server), "Alice", "open sesame", quick());
    ASSERT_TRUE(result) << result.error().to_string();
    EXPECT_TRUE(account.proof_matched);
    EXPECT_EQ(result->session_key, account.key);

    // The challenge as the server saw it.
    const Bytes expected_challenge = {0x00, 0x03, 35, 0,   0x57, 0x6F, 0x57, 0,   1,   12,  1,   0xF3, 0x16, '6',
                                      '8',  'x',  0,  'n', 'i', 'W', 0,   'S', 'U', 'n', 'e', 0,    0,    0,
                                      0,    127,  0,  0,   1,   5,   'A', 'L', 'I', 'C', 'E'};
    // The length 35 is 30 bytes up to and including the name length 5, then the five letters. The
    // name goes out in upper case although the caller wrote "Alice".
    EXPECT_EQ(account.challenge, expected_challenge);

    ASSERT_EQ(result->realms.size(), 3u);
    EXPECT_EQ(result->realms[0].name, "Northwind");
    EXPECT_EQ(result->realms[0].address, "127.0.0.1:8085");
    EXPECT_EQ(result->realms[0].population, 1.5f);
    EXPECT_EQ(result->realms[0].characters, 2);
    // A population of 400 becomes 8.0 and adds 0x80 to the flags, so 0x01 reads as 0x81. For the
    // third realm 200 becomes 0.001 and adds 0x40, so 0x02 reads as 0x42.
    EXPECT_EQ(result->realms[1].population, 8.0f);
    EXPECT_EQ(result->realms[1].flags, 0x81);
    EXPECT_EQ(result->realms[2].name, "Caer \xC3\xA9t\xC3\xA9");
    EXPECT_EQ(result->realms[2].population, 0.001f);
    EXPECT_EQ(result->realms[2].flags, 0x42);
    EXPECT_EQ(result->realms[2].realm_id, 3);

    EXPECT_TRUE(result->refresh_realms(2s));
    // A refresh replaces the list instead of adding to it: three realms become one.
    ASSERT_EQ(result->realms.size(), 1u);
    EXPECT_EQ(result->realms[0].name, "Caer \xC3\xA9t\xC3\xA9");

    // The server has closed the connection: the refresh fails and the connection is gone for good.
    EXPECT_FALSE(result->refresh_realms(2s));
    EXPECT_FALSE(result->conn.has_value());
    // A failed refresh keeps the last good list. The further call below finds no connection and
    // has to report failure again.
    EXPECT_EQ(result->realms.size(), 1u);
    EXPECT_FALSE(result->refresh_realms(2s));
}

// The server does not refuse the wrong password here; it answers with an M2 over its own key, and
// the client is the one to notice. The sentence appears twice because the error prints its context
// and then its cause, and both have the same words.
TEST(Logon, WrongPasswordIsTheMismatchSentenceTwice) {
    ServerAccount account("bob", "right");
    FakeLogonServer server([&](PeerPtr& p, int) {
        if (!account.read_challenge(*p)) return false;
        p->write(quarnel_fixtures::logon_challenge_reply(account.reply_fields()));
        account.answer_proof(*p);
        return false;
    });
    auto result = logon(local(server), "bob", "wrong", quick());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().to_string(),
              "server proof mismatch (wrong password?): server proof mismatch (wrong password?)");
    ASSERT_NE(result.error().cause<quarnel_srp::MatchProofsError>(), nullptr);
    EXPECT_FALSE(account.proof_matched);
}

// Covers 0x01 to 0x20 and 0xFF, 33 codes, with one connection for each. The server's connection
// index picks the code, so the client must dial exactly once per logon for the two loops to stay
// in step.
TEST(Logon, EveryChallengeResultCodeIsAnAuthReject) {
    std::vector<uint8_t> codes;
    for (int c = 0x01; c <= 0x20; ++c) codes.push_back(uint8_t(c));
    codes.push_back(0xFF);
    FakeLogonServer server([&](PeerPtr& p, int index) {
        // Serves only to read the challenge off the stream; none of its keys reach the reply.
        ServerAccount unused("x", "y");
        if (!unused.read_challenge(*p)) return false;
        ChallengeReplyFields f;
        f.result = codes[size_t(index)];
        Bytes reply = quarnel_fixtures::logon_challenge_reply(f);
        reply.insert(reply.end(), 40, 0xEE);  // nothing after the result byte is read
        p->write(reply);
        // Stops after the last code: at index 32 of 33 codes this is false, which also keeps the
        // lookup above within the vector.
        return size_t(index + 1) < codes.size();
    });
    for (uint8_t code : codes) {
        auto result = logon(local(server), "carol", "pw", quick());
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().to_string(),
                  fmt::format("reading logon challenge reply: server rejected logon: result {:#04x}", code));
        ASSERT_NE(result.error().cause<auth::AuthReject>(), nullptr);
        EXPECT_EQ(result.error().cause<auth::AuthReject>()->code, code);
    }
    // A client that dialled again after a rejection would raise this count.
    EXPECT_EQ(server.accepted(), int(codes.size()));
}

// Each case scripts one misbehaving server; the logon must fail with exactly this text.
TEST(Logon, EveryFailureHasItsText) {
    // The script plays the server for one connection, which closes when it returns. The timeout is
    // the client's read limit.
    struct Case {
        std::string name;
        std::function<void(Peer&, ServerAccount&)> script;
        std::string error;
        std::chrono::milliseconds timeout = 3s;
    };
    // Builds a script that spoils one thing in an otherwise valid challenge reply. It still waits
    // for a proof, so a client that overlooked the fault would be answered and fail the comparison
    // of the text. The edit is captured by value because the script outlives this call.
    auto challenge_with = [](std::function<void(ChallengeReplyFields&)> edit) {
        return [edit](Peer& p, ServerAccount& a) {
            if (!a.read_challenge(p)) return;
            auto f = a.reply_fields();
            edit(f);
            p.write(quarnel_fixtures::logon_challenge_reply(f));
            a.answer_proof(p);
        };
    };
    // Plays a correct exchange up to the realm list and then sends the given bytes in its place.
    auto after_proof = [](Bytes realm_reply) {
        return [realm_reply](Peer& p, ServerAccount& a) {
            if (!a.read_challenge(p)) return;
            p.write(quarnel_fixtures::logon_challenge_reply(a.reply_fields()));
            if (!a.answer_proof(p)) return;
            answer_realm_request(p, realm_reply);
        };
    };
    // Sends a valid challenge reply, then the given bytes instead of M2.
    auto proof_reply = [](Bytes reply) {
        return [reply](Peer& p, ServerAccount& a) {
            if (!a.read_challenge(p)) return;
            p.write(quarnel_fixtures::logon_challenge_reply(a.reply_fields()));
            a.answer_proof(p, reply);
        };
    };
    // A list that announces one realm, whose name runs for 100000 bytes with no terminator. The
    // client must give up once the text passes 256 bytes, not read on in search of the end.
    Bytes endless_name = quarnel_fixtures::realm_list_reply({});
    endless_name.resize(endless_name.size() - 3);  // drop the empty count and the trailer
    endless_name.push_back(1);
    endless_name.insert(endless_name.end(), {0, 0, 0, 0, 0});
    endless_name.insert(endless_name.end(), 100000, 'A');

    // The cases follow the order of the exchange, and the start of each text names the step that
    // failed. B equal to N is not zero as bytes but is zero modulo N, so it needs a check of its
    // own. The silent server reads one more byte to hold the connection open: returning at once
    // would close it and give the end-of-data error in place of the timeout.
    const std::vector<Case> cases = {
        {"wrong command", challenge_with([](auto& f) { f.command = 0x03; }),
         "reading logon challenge reply: expected CMD_AUTH_LOGON_CHALLENGE (0x00), got 0x3"},
        {"empty generator", challenge_with([](auto& f) { f.generator.clear(); }),
         "reading logon challenge reply: server sent an empty generator"},
        {"short modulus", challenge_with([](auto& f) { f.large_safe_prime.resize(31); }),
         "reading logon challenge reply: large safe prime was 31 bytes, expected 32"},
        {"cut short",
         [](Peer& p, ServerAccount& a) {
             if (!a.read_challenge(p)) return;
             Bytes r = quarnel_fixtures::logon_challenge_reply(a.reply_fields());
             // Forty bytes end inside the reply. The connection closes right after them, so the
             // client sees the end of the data and not a timeout.
             r.resize(40);
             p.write(r);
         },
         "reading logon challenge reply: failed to fill whole buffer"},
        {"silent", [](Peer& p, ServerAccount& a) { a.read_challenge(p), p.read(1); },
         "reading logon challenge reply: read timed out", 200ms},
        {"zero B", challenge_with([](auto& f) { f.server_public_key = {}; }),
         "invalid server public key: public key is zero"},
        {"B is N", challenge_with([](auto& f) { f.server_public_key = quarnel_srp::kLargeSafePrime; }),
         "invalid server public key: public key is 0 mod N"},
        {"generator one", challenge_with([](auto& f) { f.generator = {1}; }),
         "computing logon proof: server's generator 1 is degenerate"},
        {"even modulus", challenge_with([](auto& f) { f.large_safe_prime[0] = 0xB6; }),
         "computing logon proof: server's large safe prime is even or not above 1"},
        {"proof wrong command", proof_reply({0x00, 0x00}),
         "reading logon proof reply: expected CMD_AUTH_LOGON_PROOF (0x01), got 0x0"},
        {"proof rejected", proof_reply({0x01, 0x04, 0x00, 0x00}),
         "reading logon proof reply: server rejected logon: result 0x04"},
        {"proof cut short", proof_reply({0x01, 0x00, 0x01}), "reading logon proof reply: failed to fill whole buffer"},
        {"realm wrong command", after_proof(quarnel_fixtures::realm_list_reply(kRealms, {}, 0x11)),
         "reading realm list: expected CMD_REALM_LIST (0x10), got 0x11"},
        {"realm list cut short", after_proof(quarnel_fixtures::realm_list_reply(kRealms, 4)),
         "reading realm list: failed to fill whole buffer"},
        {"endless realm name", after_proof(endless_name), "reading realm list: text longer than 256 bytes"},
    };
    // A new account and server for each case keep the keys and the proof result of one from
    // reaching the next.
    for (const auto& c : cases) {
        ServerAccount account("dave", "pw");
        FakeLogonServer server([&](PeerPtr& p, int) {
            c.script(*p, account);
            return false;
        });
        auto result = logon(local(server), "dave", "pw", quick(c.timeout));
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error().to_string(), c.error) << c.name;
    }
}

// A reply that asks for a PIN is read past (its u32 and 16 bytes) and still gets the proof, with no
// PIN in it: the server's verdict decides.
TEST(Logon, AReplyAskingForAPinStillGetsTheProof) {
    // 0x07 sets the PIN bit together with the two bits the first test sends as 0x06, so the PIN
    // part must be found with other flags present too.
    for (const uint8_t flags : {uint8_t(0x01), uint8_t(0x07)}) {
        ServerAccount account("erin", "pw");
        FakeLogonServer server([&](PeerPtr& p, int) {
            if (!account.read_challenge(*p)) return false;
            auto fields = account.reply_fields();
            fields.security_flags = flags;
            p->write(quarnel_fixtures::logon_challenge_reply(fields));
            if (!account.answer_proof(*p)) return false;
            answer_realm_request(*p, quarnel_fixtures::realm_list_reply({kRealms[0]}));
            return false;
        });
        auto result = logon(local(server), "erin", "pw", quick());
        ASSERT_TRUE(result) << int(flags) << ": " << result.error().to_string();
        EXPECT_TRUE(account.proof_matched) << int(flags);
        ASSERT_EQ(result->realms.size(), 1u) << int(flags);
    }
}

TEST(Logon, BadCredentialsAndUnreachableServers) {
    // The credentials are checked before any dialling: the errors speak of the name and the
    // password, not of the connection. The empty name has 0 bytes, below the minimum of 1.
    EXPECT_EQ(logon("127.0.0.1:1", "", "pw").error().to_string(), "invalid username: string must be 1..=16 bytes");
    EXPECT_EQ(logon("127.0.0.1:1", "me", "caf\xC3\xA9").error().to_string(),
              "invalid password: character not allowed: '\xC3\xA9'");

    // A port nobody listens on: take an ephemeral one and close it again.
    uint16_t port;
    {
        // The constructor binds the port, the lifetime of one millisecond ends the server's
        // thread, and the destructor at the end of the block closes the listener. The number has
        // to be copied out before that.
        FakeLogonServer closed([](PeerPtr&, int) { return false; }, false, 1ms);
        port = closed.port();
    }
    auto refused = logon(fmt::format("127.0.0.1:{}", port), "me", "pw", quick());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().to_string(),
              fmt::format("connecting: Connection refused: nothing answered at 127.0.0.1:{}", port));
    ASSERT_NE(refused.error().cause<DialFailure>(), nullptr);
    // This flag separates a host that was found but refused the connection from a name that could
    // not be resolved, as in the next case.
    EXPECT_FALSE(refused.error().cause<DialFailure>()->unresolved);

    // An empty host name is refused by the resolver without asking the network.
    auto unresolved = logon("", "me", "pw", quick());
    ASSERT_FALSE(unresolved);
    ASSERT_NE(unresolved.error().cause<DialFailure>(), nullptr);
    EXPECT_TRUE(unresolved.error().cause<DialFailure>()->unresolved);
    // Nothing stands between "resolving " and the colon because the host is empty, and the port is
    // the default 3724 because the text names none. What lies between the two ends is left
    // unchecked.
    EXPECT_TRUE(unresolved.error().to_string().starts_with("resolving : "));
    EXPECT_TRUE(unresolved.error().to_string().ends_with(": cannot find a server called :3724"));
}

// A listener whose queue of connections is full drops further connection requests, as a server
// that nothing answers at does: each attempt ends at its deadline, and a stop ends it at once.
TEST(Dial, AnUnansweredConnectEndsAtItsDeadlineOrAtTheStop) {
    const testing::UnansweredListener silent;
    ASSERT_TRUE(silent.ok());
    const uint16_t port = silent.port();

    const auto before = std::chrono::steady_clock::now();
    // No stop signal is given, so the deadline of 300 ms is what ends this attempt.
    auto unanswered = dial("127.0.0.1", port, nullptr, 300ms);
    const auto took = std::chrono::steady_clock::now() - before;
    ASSERT_FALSE(unanswered);
    EXPECT_EQ(unanswered.error().to_string(),
              fmt::format("connecting: Connection timed out: nothing answered at 127.0.0.1:{}", port));
    ASSERT_NE(unanswered.error().cause<DialFailure>(), nullptr);
    // The lower bound shows that the dial waited for its deadline instead of failing early; the
    // upper one leaves slack for a loaded machine.
    EXPECT_GE(took, 300ms);
    EXPECT_LT(took, 2s);

    // Declared before the future, so it is destroyed after it: the destructor of a future from
    // std::async waits for the task, which still uses the signal.
    transport::native::StopSignal stop;
    auto dialling = std::async(std::launch::async, [&] { return dial("127.0.0.1", port, &stop, 60s); });
    // Still dialling after 200 ms, so the stop below meets an attempt that is really waiting.
    EXPECT_EQ(dialling.wait_for(200ms), std::future_status::timeout) << "nothing answers";
    stop.stop();
    // The dial's own deadline is 60 seconds away, so being ready within two can be put down to the
    // stop.
    ASSERT_EQ(dialling.wait_for(2s), std::future_status::ready);
    auto stopped = dialling.get();
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().to_string(), fmt::format("dialling 127.0.0.1:{} was stopped", port));
}

TEST(Logon, RedialsWhileTheTopByteOfBIsZero) {
    // Find a server secret whose B has a zero most significant byte, so even the last dial's reply
    // can complete a real exchange.
    const Bytes32 salt = bytes32(0x31);
    // The salt and credentials must match those of the ServerAccount below, which normalises "eve"
    // to the same name. B depends on the verifier as well as the secret, so with another salt the
    // secret found here would give a different B.
    const auto verifier = quarnel_srp::password_verifier(*quarnel_srp::NormalizedString::create("EVE"),
                                                         *quarnel_srp::NormalizedString::create("PW"), salt);
    Bytes32 secret = bytes32(0x01);
    // Counts through the first two bytes of the secret, low byte first, until B has a zero in byte
    // 31, its most significant one: i = 300 gives 0x2C and 0x01. B lies below a 32-byte modulus,
    // so about one secret in 256 or better will do.
    for (uint16_t i = 0; GmpServer(verifier, secret).public_key[31] != 0; ++i) secret[0] = uint8_t(i), secret[1] = uint8_t(i >> 8);

    // With one zero reply the second dial gets the good B and is used. With MAX_CHALLENGE_DIALS of
    // them the client runs out of dials and must go through with the last reply, zero byte and
    // all.
    for (int zero_replies : {1, MAX_CHALLENGE_DIALS}) {
        ServerAccount account("eve", "pw", secret);
        ASSERT_EQ(account.srp.public_key[31], 0);
        ServerAccount good("eve", "pw");  // a B with a non-zero top byte
        ASSERT_NE(good.srp.public_key[31], 0);
        FakeLogonServer server([&](PeerPtr& p, int index) {
            ServerAccount& a = index < zero_replies ? account : good;
            if (!a.read_challenge(*p)) return false;
            p->write(quarnel_fixtures::logon_challenge_reply(a.reply_fields()));
            // The client hangs up on every reply before the one it uses.
            const int used = std::min(zero_replies, MAX_CHALLENGE_DIALS - 1);
            if (index < used) {
                // Keeping the peer leaves the server's end open, so the check at the end of the
                // test can tell that the client was the one to close. Returning true lets the
                // server accept the next dial.
                server.kept.push_back(std::move(p));
                return true;
            }
            if (!a.answer_proof(*p)) return false;
            answer_realm_request(*p, quarnel_fixtures::realm_list_reply(kRealms));
            p->read(1);  // until the client closes
            return false;
        });
        auto result = logon(local(server), "eve", "pw", quick());
        ASSERT_TRUE(result) << result.error().to_string();
        // The key must come from the account whose reply was used: the zero-byte one when the
        // dials ran out, otherwise the good one.
        const ServerAccount& used = zero_replies == MAX_CHALLENGE_DIALS ? account : good;
        EXPECT_EQ(result->session_key, used.key);
        EXPECT_EQ(result->realms.size(), 3u);
        // Closes the client's end, which releases the script from its last read. Without this the
        // join below would wait for that read to time out after five seconds.
        result->conn.reset();
        // The script's thread fills the kept connections, so they are looked at only once it has
        // finished.
        server.join();
        EXPECT_EQ(server.accepted(), zero_replies == MAX_CHALLENGE_DIALS ? MAX_CHALLENGE_DIALS : 2);
        // Every earlier connection was closed by the client.
        for (auto& old : server.kept) EXPECT_TRUE(old->closed_by_client());
    }
}

TEST(Logon, DialsABracketedIpv6Address) {
    ServerAccount account("frank", "pw");
    FakeLogonServer server(
        [&](PeerPtr& p, int) {
            if (!account.read_challenge(*p)) return false;
            p->write(quarnel_fixtures::logon_challenge_reply(account.reply_fields()));
            if (!account.answer_proof(*p)) return false;
            answer_realm_request(*p, quarnel_fixtures::realm_list_reply({}));
            return false;
        },
        true);
    // The server reports not ok when it cannot bind ::1, which says something about the machine
    // and not about the client.
    if (!server.ok()) GTEST_SKIP() << "no IPv6 loopback here";
    auto result = logon(fmt::format("[::1]:{}", server.port()), "frank", "pw", quick());
    ASSERT_TRUE(result) << result.error().to_string();
    // An empty realm list is a successful logon, not an error.
    EXPECT_TRUE(result->realms.empty());
    EXPECT_EQ(result->session_key, account.key);
}

// A suffix that is not a port leaves the text whole as the host, with the default port, and is not
// reported as an error. So 65535 is split off but 65536 stays, and "+3725" counts as a number
// while a lone sign does not. Without brackets, more than one colon means an IPv6 address, so
// "fe80::1:3725" keeps its last group.
TEST(HostPort, SplitsPortsAndKeepsWhatIsNotOne) {
    struct Case {
        std::string text;
        std::string host;
        uint16_t port;
    } cases[] = {
        {"logon.example:3725", "logon.example", 3725},
        {"logon.example", "logon.example", 3724},
        {"logon.example:", "logon.example:", 3724},
        {"logon.example:+", "logon.example:+", 3724},
        {"logon.example:-", "logon.example:-", 3724},
        {"logon.example:+3725", "logon.example", 3725},
        {"logon.example:65536", "logon.example:65536", 3724},
        {"logon.example:-1", "logon.example:-1", 3724},
        {"logon.example:65535", "logon.example", 65535},
        {"::1", "::1", 3724},
        {"fe80::1:3725", "fe80::1:3725", 3724},
        // the bracketed form names its port; any other bracketed text is taken whole
        {"[::1]:3725", "::1", 3725},
        {"[::1]", "::1", 3724},
        {"[::1]:65536", "[::1]:65536", 3724},
        {"[::1]:", "[::1]:", 3724},
        {"[::1]:x", "[::1]:x", 3724},
        {"[::1]3725", "[::1]3725", 3724},
        {"[::1:3725", "[::1:3725", 3724},
    };
    for (const auto& c : cases) {
        const auto [host, port] = host_port(c.text, 3724);
        EXPECT_EQ(host, c.host) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
    }
    // The address of a dial failure is the host, a colon and the port, an IPv6 host included.
    uint16_t closed_port;
    {
        FakeLogonServer closed([](PeerPtr&, int) { return false; }, false, 1ms);
        closed_port = closed.port();
    }
    auto refused = dial("::1", closed_port);
    ASSERT_FALSE(refused);
    ASSERT_NE(refused.error().cause<DialFailure>(), nullptr);
    // The address has no brackets, so it is for display: given back to host_port, a text such as
    // "::1:40000" would be taken whole as a host with the default port.
    EXPECT_EQ(refused.error().cause<DialFailure>()->address, fmt::format("::1:{}", closed_port));
}

}  // namespace
}  // namespace quarnel_protocol

// The logon messages over in-memory streams: exact bytes written, exact bytes consumed.
#include <gtest/gtest.h>

#include "quarnel_protocol/auth.hpp"
#include "quarnel_protocol/transport/memory.hpp"
#include "tests/fixtures/logon_packets.hpp"

namespace quarnel_protocol::auth {
namespace {

using Bytes = std::vector<uint8_t>;
using transport::MemoryReader;
using transport::MemoryWriter;

TEST(Auth, ChallengeReplyConsumesExactlyItsFields) {
    quarnel_fixtures::ChallengeReplyFields f;
    // Nonzero marks at different offsets make a field read from the wrong place compare unequal.
    f.server_public_key[0] = 0x42;
    f.generator = {7, 0x99};  // only the first byte counts
    f.salt[5] = 5;
    f.version_salt[15] = 0xEE;
    // A reply with a one-byte generator is 119 bytes, and the second generator byte adds 1. Flag
    // 0x01 brings 20 more bytes that the reader has to consume, while 0x06 brings none.
    struct Case {
        uint8_t flags;
        size_t size;
    } cases[] = {{0x00, 119 + 1}, {0x01, 119 + 1 + 20}, {0x06, 119 + 1}};
    for (const auto& c : cases) {
        f.security_flags = c.flags;
        Bytes bytes = quarnel_fixtures::logon_challenge_reply(f);
        ASSERT_EQ(bytes.size(), c.size);
        // A reader that took one byte too many would swallow this one, and consumed() would then
        // exceed the case's size.
        bytes.push_back(0xAA);  // the next message
        MemoryReader in(bytes);
        auto r = read_challenge_reply(in);
        ASSERT_TRUE(r) << r.error().to_string();
        EXPECT_EQ(in.consumed(), c.size);
        EXPECT_EQ(r->server_public_key, f.server_public_key);
        EXPECT_EQ(r->generator, 7);
        EXPECT_EQ(r->large_safe_prime, quarnel_srp::kLargeSafePrime);
        EXPECT_EQ(r->salt, f.salt);
        EXPECT_EQ(r->version_salt, f.version_salt);
    }
}

TEST(Auth, ChallengeReplyStopsWhereItsErrorsSay) {
    quarnel_fixtures::ChallengeReplyFields reject;
    reject.result = 0x04;
    Bytes rejected = quarnel_fixtures::logon_challenge_reply(reject);
    // With 50 spare bytes available, stopping at 3 shows that the reader quits because of the
    // result code and not for lack of input.
    rejected.insert(rejected.end(), 50, 0);
    MemoryReader a(rejected);
    auto ra = read_challenge_reply(a);
    ASSERT_FALSE(ra);
    EXPECT_EQ(ra.error().to_string(), "server rejected logon: result 0x04");
    EXPECT_EQ(a.consumed(), 3u);

    quarnel_fixtures::ChallengeReplyFields empty;
    empty.generator.clear();
    Bytes no_generator = quarnel_fixtures::logon_challenge_reply(empty);
    MemoryReader b(no_generator);
    EXPECT_EQ(read_challenge_reply(b).error().to_string(), "server sent an empty generator");
    // The count is 3 bytes of header, the 32-byte key and the generator's length byte: a length of
    // zero is refused before anything later is read.
    EXPECT_EQ(b.consumed(), 3u + 32 + 1);

    quarnel_fixtures::ChallengeReplyFields short_n;
    short_n.large_safe_prime.resize(31);
    Bytes bytes = quarnel_fixtures::logon_challenge_reply(short_n);
    MemoryReader c(bytes);
    EXPECT_EQ(read_challenge_reply(c).error().to_string(), "large safe prime was 31 bytes, expected 32");
    // 3 + 32, then 2 for the generator's length and value, 1 for the prime's length and its 31
    // bytes: 69 in all. The short prime is consumed before its size is judged.
    EXPECT_EQ(c.consumed(), 3u + 32 + 2 + 1 + 31);
}

TEST(Auth, RealmListNormalisesPopulationsAndReadsTheTrailer) {
    // 400, 200 and 600 are markers that the reader replaces, adding a flag bit for each; other
    // populations pass through unchanged. The fourth realm uses the next float above 400 to show
    // that the comparison is exact.
    const std::vector<quarnel_fixtures::RealmFields> realms = {
        {0, 0x01, "A", "a:1", 400.0f, 1, 2, 3},
        {0, 0x00, "B", "b:2", 200.0f, 0, 0, 4},
        {0, 0x02, "C", "c:3", 600.0f, 0, 0, 5},
        {0, 0x00, "D", "d:4", 400.00003f, 0, 0, 6},  // close to a marker is not a marker
        {7, 0x00, "bad \xFF name", "e:5", 1.0f, 0, 0, 7},
    };
    Bytes bytes = quarnel_fixtures::realm_list_reply(realms);
    MemoryReader in(bytes);
    auto r = read_realm_list(in);
    ASSERT_TRUE(r) << r.error().to_string();
    EXPECT_EQ(in.remaining(), 0u);
    ASSERT_EQ(r->size(), 5u);
    // The marker's bit joins the flags already sent: 0x01 with 400 gives 0x81, 0x00 with 200 gives
    // 0x40, and 0x02 with 600 gives 0x22.
    EXPECT_EQ((*r)[0].population, 8.0f);
    EXPECT_EQ((*r)[0].flags, 0x81);
    EXPECT_EQ((*r)[0].characters, 1);
    EXPECT_EQ((*r)[0].time_zone, 2);
    EXPECT_EQ((*r)[1].population, 0.001f);
    EXPECT_EQ((*r)[1].flags, 0x40);
    EXPECT_EQ((*r)[2].population, 0.0f);
    EXPECT_EQ((*r)[2].flags, 0x22);
    EXPECT_EQ((*r)[3].population, 400.00003f);
    EXPECT_EQ((*r)[3].flags, 0x00);
    // 0xFF can't occur in UTF-8, so it is replaced by U+FFFD, whose encoding is EF BF BD, and the
    // realm is kept.
    EXPECT_EQ((*r)[4].name, "bad \xEF\xBF\xBD name");
    EXPECT_EQ((*r)[4].realm_type, 7u);

    Bytes none = quarnel_fixtures::realm_list_reply({});
    MemoryReader empty(none);
    auto e = read_realm_list(empty);
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->empty());
    EXPECT_EQ(empty.remaining(), 0u);
    none.pop_back();  // the trailer is still read
    MemoryReader cut(none);
    EXPECT_EQ(read_realm_list(cut).error().to_string(), "failed to fill whole buffer");
}

TEST(Auth, RealmTextsAreCapped) {
    // The cap is inclusive: 256 bytes pass and 257 fail. The first list fills both texts and the
    // second overruns only the address, so the limit is seen to apply there too.
    const std::string at_cap(kMaxRealmText, 'x');
    Bytes ok = quarnel_fixtures::realm_list_reply({{0, 0, at_cap, at_cap, 1.0f, 0, 0, 1}});
    MemoryReader a(ok);
    auto r = read_realm_list(a);
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)[0].name, at_cap);
    Bytes too_long = quarnel_fixtures::realm_list_reply({{0, 0, "n", at_cap + "y", 1.0f, 0, 0, 1}});
    MemoryReader b(too_long);
    EXPECT_EQ(read_realm_list(b).error().to_string(), "text longer than 256 bytes");
}

TEST(Auth, ClientMessagesAreExact) {
    MemoryWriter out;
    ASSERT_TRUE(write_realm_list_request(out));
    EXPECT_EQ(out.bytes, (Bytes{0x10, 0, 0, 0, 0}));

    quarnel_srp::Bytes32 a;
    quarnel_srp::Digest m1;
    // a runs from 1 to 32 and m1 from 0x80 to 0x93, so no byte repeats and a shifted copy can't
    // match.
    for (size_t i = 0; i < 32; ++i) a[i] = uint8_t(i + 1);
    for (size_t i = 0; i < 20; ++i) m1[i] = uint8_t(0x80 + i);
    VersionSalt salt{};
    salt[0] = 0x5A;
    MemoryWriter proof;
    ASSERT_TRUE(write_logon_proof(proof, a, m1, salt));
    // The message is 1 opcode byte, 32 of a, 20 of m1 and 22 more, which stay zero for this salt.
    ASSERT_EQ(proof.bytes.size(), 75u);
    EXPECT_EQ(proof.bytes[0], 0x01);
    EXPECT_TRUE(std::equal(a.begin(), a.end(), proof.bytes.begin() + 1));
    EXPECT_TRUE(std::equal(m1.begin(), m1.end(), proof.bytes.begin() + 33));
    EXPECT_TRUE(std::all_of(proof.bytes.begin() + 53, proof.bytes.end(), [](uint8_t b) { return b == 0; }));

    // A known version salt is answered with SHA-1(A ‖ the client files digest).
    VersionIntegrity known{salt, {}};
    known.client_files_digest[3] = 0x33;
    EXPECT_EQ(version_proof(salt, a, &known), quarnel_srp::sha1({a, known.client_files_digest}));
    // Changing one byte makes the salt unknown, and the answer is then a default digest instead of
    // an error.
    VersionSalt other = salt;
    other[1] = 1;
    EXPECT_EQ(version_proof(other, a, &known), quarnel_srp::Digest{});
}

}  // namespace
}  // namespace quarnel_protocol::auth

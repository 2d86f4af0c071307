// Deterministic mutations of the logon server's messages: every truncation and a fixed-seed run of
// bit flips and byte overwrites. The parsers must fail cleanly or succeed within their bounds.
#include <gtest/gtest.h>

#include <random>

#include "quarnel_protocol/auth.hpp"
#include "quarnel_protocol/transport/memory.hpp"
#include "quarnel_protocol/wire.hpp"
#include "tests/fixtures/alloc_budget.hpp"
#include "tests/fixtures/logon_packets.hpp"

namespace quarnel_protocol::auth {
namespace {

using Bytes = std::vector<uint8_t>;
using transport::MemoryReader;

// Runs every logon parser over the bytes and checks the invariants that hold whatever the input.
void parse_all(const Bytes& bytes) {
    quarnel_fixtures::AllocationBudget budget(bytes.size());
    {
        MemoryReader in(bytes);
        (void)read_challenge_reply(in);
        EXPECT_LE(in.consumed(), bytes.size());
    }
    {
        MemoryReader in(bytes);
        (void)read_proof_reply(in);
    }
    {
        MemoryReader in(bytes);
        auto r = read_realm_list(in, 64);
        if (r) {
            EXPECT_LE(r->size(), 255u);
            for (const auto& realm : *r) {
                // a repaired byte can grow to three, never more
                EXPECT_LE(realm.name.size(), 64u * 3);
                EXPECT_LE(realm.address.size(), 64u * 3);
            }
        }
    }
    wire::ReadCursor c(bytes);
    while (!c.at_end()) {
        (void)wire::read_packed_guid(c);
        (void)wire::read_cstring(c);
        (void)wire::Vector3d::read(c);
    }
}

std::vector<Bytes> seeds() {
    quarnel_fixtures::ChallengeReplyFields plain;
    plain.server_public_key[31] = 0x80;
    quarnel_fixtures::ChallengeReplyFields pin = plain;
    pin.security_flags = 0x01;
    quarnel_srp::Digest m2{};
    m2[0] = 1;
    return {
        quarnel_fixtures::logon_challenge_reply(plain),
        quarnel_fixtures::logon_challenge_reply(pin),
        quarnel_fixtures::logon_proof_reply(m2),
        quarnel_fixtures::realm_list_reply({{1, 2, "Realm One", "127.0.0.1:8085", 1.0f, 3, 4, 5},
                                            {0, 0, "Two", "[::1]:8085", 400.0f, 0, 1, 2}}),
    };
}

TEST(LogonMutation, EveryTruncationFailsToFillTheBuffer) {
    for (const Bytes& full : seeds()) {
        for (size_t n = 0; n < full.size(); ++n) {
            const Bytes cut(full.begin(), full.begin() + long(n));
            MemoryReader a(cut);
            MemoryReader b(cut);
            MemoryReader c(cut);
            const bool any_parsed = read_challenge_reply(a).has_value() || read_proof_reply(b).has_value() ||
                                    read_realm_list(c).has_value();
            EXPECT_FALSE(any_parsed) << "prefix of " << n << " bytes";
            parse_all(cut);
        }
    }
    // The error of a cut message is the end-of-data one, as it stands.
    const Bytes realm = seeds()[3];
    const Bytes cut(realm.begin(), realm.end() - 5);
    MemoryReader in(cut);
    EXPECT_EQ(read_realm_list(in).error().to_string(), "failed to fill whole buffer");
}

TEST(LogonMutation, BitFlipsAndOverwritesWithAFixedSeed) {
    std::mt19937 rng(0x5EED);
    for (const Bytes& seed : seeds()) {
        for (int round = 0; round < 3000; ++round) {
            Bytes m = seed;
            const int edits = 1 + int(rng() % 4);
            for (int e = 0; e < edits; ++e) {
                const size_t at = rng() % m.size();
                switch (rng() % 4) {
                    case 0: m[at] ^= uint8_t(1u << (rng() % 8)); break;
                    case 1: m[at] = uint8_t(rng()); break;
                    case 2: m[at] = rng() % 2 ? 0x00 : 0xFF; break;
                    case 3: m.resize(std::max<size_t>(1, at)); break;
                }
            }
            parse_all(m);
        }
    }
}

}  // namespace
}  // namespace quarnel_protocol::auth

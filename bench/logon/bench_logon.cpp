// The costs of the logon's arithmetic and of the world header cipher: one SRP6 challenge (two or
// three 256-bit modular exponentiations), one header through each cipher half, one realm list parse.
#include <benchmark/benchmark.h>

#include "quarnel_protocol/auth.hpp"
#include "quarnel_protocol/transport/memory.hpp"
#include "quarnel_srp/client.hpp"
#include "quarnel_srp/vanilla_header.hpp"
#include "tests/fixtures/logon_packets.hpp"

namespace {

using namespace quarnel_srp;

// Names, salt and server key are prepared once outside the loop, so only the challenge's creation
// is timed.
void SrpChallenge(benchmark::State& state) {
    const auto user = *NormalizedString::create("BENCH");
    const auto pass = *NormalizedString::create("PASSWORD");
    Bytes32 salt{};
    salt[31] = 0x80;
    Bytes32 b{};
    // A fixed pattern keeps the work the same from run to run; the cast wraps it at 256, so byte
    // 20 is 261 - 256 = 5.
    for (size_t i = 0; i < 32; ++i) b[i] = uint8_t(i * 13 + 1);
    const PublicKey server = *PublicKey::from_le_bytes(b);
    for (auto _ : state) {
        auto c = SrpClientChallenge::create(user, pass, kGenerator, kLargeSafePrime, server, salt);
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(SrpChallenge);

// Both halves live across iterations, which leaves their construction from the key out of the
// timing.
void HeaderCipher(benchmark::State& state) {
    SessionKey key{};
    for (size_t i = 0; i < key.size(); ++i) key[i] = uint8_t(i * 7);
    vanilla_header::EncrypterHalf enc(key);
    vanilla_header::DecrypterHalf dec(key);
    uint16_t size = 0;
    for (auto _ : state) {
        // The size changes with each pass, and being unsigned it wraps from 65535 to 0 on long
        // runs.
        auto h = enc.encrypt_client_header(size++, 0x1DC);
        // The decrypter takes four bytes, so it gets the first four of the client header. They
        // serve as input only, and the decrypted result is not compared with anything.
        std::array<uint8_t, 4> s = {h[0], h[1], h[2], h[3]};
        benchmark::DoNotOptimize(dec.decrypt_server_header(s));
    }
}
BENCHMARK(HeaderCipher);

void RealmListParse(benchmark::State& state) {
    std::vector<quarnel_fixtures::RealmFields> realms;
    for (int i = 0; i < 50; ++i)
        realms.push_back({0, 0, "Realm number " + std::to_string(i), "realm" + std::to_string(i) + ".example:8085",
                          1.0f, 1, 1, uint8_t(i)});
    const auto bytes = quarnel_fixtures::realm_list_reply(realms);
    for (auto _ : state) {
        // Parsing advances the reader, so each pass needs a new one at the start of the same
        // reply.
        quarnel_protocol::transport::MemoryReader in(bytes);
        benchmark::DoNotOptimize(quarnel_protocol::auth::read_realm_list(in));
    }
}
BENCHMARK(RealmListParse);

}  // namespace

BENCHMARK_MAIN();

/*
 * Checks the header cipher against hand-worked bytes and against its own inverse, then the login
 * digest against a known answer. The cipher tests share a simple counting key and rely on the
 * state running on between calls, so the order of calls decides the expected bytes. The digest
 * test also checks that both cipher halves start from a fresh state.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "quarnel_srp/tests/gmp_server.hpp"
#include "quarnel_srp/vanilla_header.hpp"

namespace quarnel_srp::vanilla_header {
namespace {

// Key byte i is i + 1, which keeps the expected bytes easy to sum by hand.
SessionKey counting_key() {
    SessionKey k;
    std::iota(k.begin(), k.end(), uint8_t(1));
    return k;
}

TEST(HeaderCipher, FollowsTheKeySchedule) {
    // Worked out by hand from the schedule with key bytes 1..40.
    EncrypterHalf enc(counting_key());
    // The plain bytes are 00 04 DD 01 00 00. Each is XORed with its key byte, then the previous
    // output is added: 00^01 = 01, (04^02) + 01 = 07, (DD^03) + 07 = E5, (01^04) + E5 = EA.
    EXPECT_EQ(enc.encrypt_client_header(0x0004, 0x01DD), (std::array<uint8_t, 6>{0x01, 0x07, 0xE5, 0xEA, 0xEF, 0xF5}));
    // The same header again differs: index and previous byte have moved on.
    EXPECT_EQ(enc.encrypt_client_header(0x0004, 0x01DD), (std::array<uint8_t, 6>{0xFC, 0x08, 0xDC, 0xE7, 0xF2, 0xFE}));

    // 48 zero bytes: byte 40 is combined with key byte 0 again.
    const std::vector<uint8_t> expected = {
        0x01, 0x03, 0x06, 0x0A, 0x0F, 0x15, 0x1C, 0x24, 0x2D, 0x37, 0x42, 0x4E, 0x5B, 0x69, 0x78, 0x88,
        0x99, 0xAB, 0xBE, 0xD2, 0xE7, 0xFD, 0x14, 0x2C, 0x45, 0x5F, 0x7A, 0x96, 0xB3, 0xD1, 0xF0, 0x10,
        0x31, 0x53, 0x76, 0x9A, 0xBF, 0xE5, 0x0C, 0x34, 0x35, 0x37, 0x3A, 0x3E, 0x43, 0x49, 0x50, 0x58};
    // Zero input makes the output a running sum of the key bytes. Bytes 1 to 40 add up to 820, or
    // 0x34 modulo 256; the next byte adds key byte 0 again and gives 0x35. After 48 bytes the
    // index is 48 - 40 = 8.
    EncrypterHalf fresh(counting_key());
    std::vector<uint8_t> zeros(48, 0);
    fresh.encrypt(zeros);
    EXPECT_EQ(zeros, expected);
    EXPECT_EQ(fresh.index(), 8);
    EXPECT_EQ(fresh.previous(), 0x58);
}

TEST(HeaderCipher, RoundTripsWhateverTheGrouping) {
    const SessionKey key = counting_key();
    std::vector<uint8_t> plain(200);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = uint8_t(i * 37 + 11);
    std::vector<uint8_t> wire = plain;
    EncrypterHalf enc(key);
    // Enciphered as 6-byte client headers, deciphered as 4-byte server headers and odd pieces.
    for (size_t i = 0; i < wire.size(); i += 6) enc.encrypt(std::span(wire).subspan(i, std::min<size_t>(6, wire.size() - i)));
    EXPECT_NE(wire, plain);
    DecrypterHalf dec(key);
    size_t step = 1;
    // Pieces run 1, 2, up to 7 bytes and then start again at 1. The comma keeps the order: i moves
    // on by the piece just read before step changes.
    for (size_t i = 0; i < wire.size(); i += step, step = step % 7 + 1)
        dec.decrypt(std::span(wire).subspan(i, std::min(step, wire.size() - i)));
    EXPECT_EQ(wire, plain);
}

TEST(HeaderCipher, ServerHeaderFieldsAndLostSync) {
    const SessionKey key = counting_key();
    EncrypterHalf server(key);  // the server enciphers with the same schedule
    // Captures the server half by reference, so calling frame in sequence fixes the order on the
    // wire.
    auto frame = [&](uint16_t size, uint16_t opcode) {
        std::array<uint8_t, 4> h = {uint8_t(size >> 8), uint8_t(size), uint8_t(opcode), uint8_t(opcode >> 8)};
        server.encrypt(h);
        return h;
    };
    const auto first = frame(0x0123, 0x01EC);
    const auto second = frame(0x0008, 0x00DC);
    const auto third = frame(0x0010, 0x0042);

    DecrypterHalf in_order(key);
    auto h1 = in_order.decrypt_server_header(first);
    EXPECT_EQ(h1.size, 0x0123);
    EXPECT_EQ(h1.opcode, 0x01EC);
    auto h2 = in_order.decrypt_server_header(second);
    EXPECT_EQ(h2.size, 0x0008);
    EXPECT_EQ(h2.opcode, 0x00DC);

    // Skipping a header leaves every later one wrong; nothing detects it.
    DecrypterHalf skipped(key);
    skipped.decrypt_server_header(first);
    // This half stands at index 4 with the last byte of the first header as its previous byte,
    // while the third header was enciphered from index 8 after the second.
    auto wrong = skipped.decrypt_server_header(third);
    EXPECT_FALSE(wrong.size == 0x0010 && wrong.opcode == 0x0042);
}

TEST(WorldProof, DigestAndCaseInsensitiveNames) {
    // user ALICE_99, client seed 0x01020304, server seed 0xDEADBEEF, the known-answer session key
    const SessionKey k = {0x2D, 0x43, 0xE4, 0x5D, 0xAF, 0x2C, 0x8F, 0xF0, 0x9D, 0xCB, 0x5B, 0x54, 0x05, 0x6D,
                          0xBD, 0x18, 0x61, 0xA3, 0x50, 0x4D, 0x84, 0x60, 0xC7, 0x68, 0xFA, 0xA7, 0x01, 0x05,
                          0xDE, 0xC2, 0xAC, 0xF9, 0xE0, 0xCA, 0x6B, 0x29, 0xD7, 0xE0, 0x74, 0xE1};
    const Digest expected = {0x7B, 0x56, 0x03, 0x77, 0x4B, 0xE5, 0xBA, 0x87, 0x46, 0x81,
                             0x78, 0x57, 0x64, 0xD4, 0xA8, 0x82, 0xD3, 0x95, 0xF3, 0xD8};
    auto [lower, crypto] = ProofSeed(0x01020304).into_client_header_crypto(*NormalizedString::create("alice_99"), k,
                                                                           0xDEADBEEF);
    EXPECT_EQ(lower, expected);
    auto upper = ProofSeed(0x01020304).into_client_header_crypto(*NormalizedString::create("ALICE_99"), k, 0xDEADBEEF);
    EXPECT_EQ(upper.first, expected);
    EXPECT_EQ(crypto.encrypter.index(), 0);
    EXPECT_EQ(crypto.decrypter.previous(), 0);

    // Little-endian assembly turns bytes 04 03 02 01 into 0x01020304.
    testing::FixedRandom random({0x04, 0x03, 0x02, 0x01});
    EXPECT_EQ(ProofSeed::random(random).value(), 0x01020304u);
}

}  // namespace
}  // namespace quarnel_srp::vanilla_header

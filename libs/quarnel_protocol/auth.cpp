/*
 * Builds the three outgoing logon messages in memory, sending each with a single write_all, and
 * parses the three replies field by field from a ByteReader. Nothing is kept between calls, so the
 * caller has to run the steps in protocol order: challenge, proof, then realm list. Each reply
 * parser checks the command byte first, and the challenge and proof replies then stop at a
 * non-zero result byte with a typed AuthReject. A parser that fails leaves the stream wherever it
 * stopped, possibly in the middle of a message.
 */
#include "quarnel_protocol/auth.hpp"

#include <algorithm>
#include <bit>

#include <fmt/format.h>

#include "quarnel_formats/data_names.hpp"
#include "quarnel_protocol/wire.hpp"

namespace quarnel_protocol::auth {

using transport::IoResult;

namespace {

// Shorthand for "read a field or return its error".
#define QP_TRY(var, expr)                                    \
    auto var##_r = (expr);                                   \
    if (!var##_r) return std::unexpected(Error(var##_r.error())); \
    auto var = *var##_r

constexpr uint32_t kPop200 = 0x43480000;  // 200.0f
constexpr uint32_t kPop400 = 0x43C80000;  // 400.0f
constexpr uint32_t kPop600 = 0x44160000;  // 600.0f

// Some servers send fixed populations that stand for a state; the flag bit says which.
void normalise_population(RealmInfo& r) {
    // The comparison is on the exact bit pattern, so 200.5f passes through unchanged. For 400.0f
    // the bits are 0x43C80000: the population becomes 8.0f and 0x80 is added to the flags already
    // read.
    const uint32_t bits = std::bit_cast<uint32_t>(r.population);
    if (bits == kPop200) r.population = 0.001f, r.flags |= 0x40;
    else if (bits == kPop400) r.population = 8.0f, r.flags |= 0x80;
    else if (bits == kPop600) r.population = 0.0f, r.flags |= 0x20;
}

// Fields are read strictly in wire order, and any failure drops the whole entry. The population
// rewrite comes last because it changes both `flags` and `population`.
Result<RealmInfo> read_realm(transport::ByteReader& in, size_t max_text) {
    RealmInfo r;
    QP_TRY(type, read_u32_le(in));
    r.realm_type = type;
    QP_TRY(flags, read_u8(in));
    r.flags = flags;
    // Handled without QP_TRY, which would copy the text and the error; here both are moved.
    auto name = read_cstring(in, max_text);
    if (!name) return std::unexpected(std::move(name.error()));
    r.name = std::move(*name);
    auto address = read_cstring(in, max_text);
    if (!address) return std::unexpected(std::move(address.error()));
    r.address = std::move(*address);
    QP_TRY(population, read_u32_le(in));
    // The float travels as its 32 bits in a little-endian integer, so the bits are reinterpreted,
    // not converted.
    r.population = std::bit_cast<float>(population);
    QP_TRY(characters, read_u8(in));
    r.characters = characters;
    QP_TRY(time_zone, read_u8(in));
    r.time_zone = time_zone;
    QP_TRY(id, read_u8(in));
    r.realm_id = id;
    normalise_population(r);
    return r;
}

}  // namespace

IoResult<uint8_t> read_u8(transport::ByteReader& in) {
    auto a = read_array<1>(in);
    if (!a) return std::unexpected(a.error());
    return (*a)[0];
}
IoResult<uint16_t> read_u16_le(transport::ByteReader& in) {
    auto a = read_array<2>(in);
    if (!a) return std::unexpected(a.error());
    // Both bytes are promoted to int before the shift, so the high one is not lost: 0x34, 0x12
    // gives 0x1234.
    return uint16_t((*a)[0] | ((*a)[1] << 8));
}
IoResult<uint32_t> read_u32_le(transport::ByteReader& in) {
    auto a = read_array<4>(in);
    if (!a) return std::unexpected(a.error());
    // Each byte is widened to unsigned first; a top byte of 0x80 or more shifted by 24 as an int
    // would reach the sign bit.
    return uint32_t((*a)[0]) | (uint32_t((*a)[1]) << 8) | (uint32_t((*a)[2]) << 16) | (uint32_t((*a)[3]) << 24);
}

Result<std::string> read_cstring(transport::ByteReader& in, size_t max_bytes) {
    std::vector<uint8_t> bytes;
    for (;;) {
        QP_TRY(b, read_u8(in));
        if (b == 0) break;
        // Tested after the zero check, so a text of exactly `max_bytes` passes. With a limit of
        // 256, a non-zero 257th byte is the error.
        if (bytes.size() == max_bytes) return std::unexpected(Error(fmt::format("text longer than {} bytes", max_bytes)));
        bytes.push_back(b);
    }
    return wire::utf8_lossy(bytes);
}

IoResult<void> write_logon_challenge(transport::ByteWriter& out, const quarnel_srp::NormalizedString& account,
                                     uint16_t build) {
    const auto name = account.bytes();
    std::vector<uint8_t> m;
    m.reserve(34 + name.size());
    wire::write_u8(m, CMD_AUTH_LOGON_CHALLENGE);
    wire::write_u8(m, 3);
    // Counts the bytes after this field: 26 fixed ones written below, four for the game name and
    // the account. A five-byte account gives 35 here and 39 bytes in all, so changing any field
    // below means changing the 30 and the 34.
    wire::write_u16_le(m, uint16_t(30 + name.size()));
    for (uint8_t b : quarnel_formats::data_names::logon_game_name()) m.push_back(b);
    for (uint8_t b : {1, 12, 1}) m.push_back(b);
    wire::write_u16_le(m, build);
    for (uint8_t b : {'6', '8', 'x', '\0'}) m.push_back(b);  // "x86" reversed
    for (uint8_t b : {'n', 'i', 'W', '\0'}) m.push_back(b);  // "Win" reversed
    for (uint8_t b : {'S', 'U', 'n', 'e'}) m.push_back(b);  // "enUS" reversed
    wire::write_u32_le(m, 0);                              // time-zone bias
    for (uint8_t b : {127, 0, 0, 1}) m.push_back(b);
    // One byte holds the length, so the account must fit in 255 bytes.
    wire::write_u8(m, uint8_t(name.size()));
    m.insert(m.end(), name.begin(), name.end());
    return out.write_all(m);
}

quarnel_srp::Digest version_proof(const VersionSalt& version_salt, const quarnel_srp::Bytes32& client_public_key,
                                  const VersionIntegrity* known) {
    // A null `known` and a different salt end in the same zero digest, so the caller cannot tell
    // the two apart.
    if (known && known->version_salt == version_salt)
        return quarnel_srp::sha1({client_public_key, known->client_files_digest});
    return {};
}

IoResult<void> write_logon_proof(transport::ByteWriter& out, const quarnel_srp::Bytes32& client_public_key,
                                 const quarnel_srp::Digest& client_proof, const VersionSalt& version_salt,
                                 const VersionIntegrity* known) {
    std::vector<uint8_t> m;
    // 1 command + 32 public key + 20 client proof + 20 version proof + 2 closing bytes = 75.
    m.reserve(75);
    m.push_back(CMD_AUTH_LOGON_PROOF);
    m.insert(m.end(), client_public_key.begin(), client_public_key.end());
    m.insert(m.end(), client_proof.begin(), client_proof.end());
    const auto vp = version_proof(version_salt, client_public_key, known);
    m.insert(m.end(), vp.begin(), vp.end());
    m.push_back(0);  // number of keys
    m.push_back(0);  // security flags
    return out.write_all(m);
}

IoResult<void> write_realm_list_request(transport::ByteWriter& out) {
    static constexpr std::array<uint8_t, 5> request = {CMD_REALM_LIST, 0, 0, 0, 0};
    return out.write_all(request);
}

Result<ChallengeReply> read_challenge_reply(transport::ByteReader& in) {
    QP_TRY(command, read_u8(in));
    if (command != CMD_AUTH_LOGON_CHALLENGE)
        return std::unexpected(Error(fmt::format("expected CMD_AUTH_LOGON_CHALLENGE (0x00), got {:#x}", command)));
    QP_TRY(ignored, read_u8(in));
    (void)ignored;
    QP_TRY(result, read_u8(in));
    // Nothing after the result byte is read on a refusal.
    if (result != 0) return std::unexpected(Error::from(AuthReject{result}));

    ChallengeReply reply;
    QP_TRY(b, read_array<32>(in));
    reply.server_public_key = b;
    QP_TRY(generator_length, read_u8(in));
    // All the announced bytes are read, though one is kept, so that the modulus length is taken
    // from the right place.
    std::vector<uint8_t> generator(generator_length);
    if (auto r = in.read_exact(generator); !r) return std::unexpected(Error(r.error()));
    if (generator.empty()) return std::unexpected(Error("server sent an empty generator"));
    reply.generator = generator[0];
    QP_TRY(modulus_length, read_u8(in));
    std::vector<uint8_t> modulus(modulus_length);
    if (auto r = in.read_exact(modulus); !r) return std::unexpected(Error(r.error()));
    // The copy below writes into a 32-byte array, so any other length has to stop here.
    if (modulus.size() != 32)
        return std::unexpected(Error(fmt::format("large safe prime was {} bytes, expected 32", modulus.size())));
    std::copy(modulus.begin(), modulus.end(), reply.large_safe_prime.begin());
    QP_TRY(salt, read_array<32>(in));
    reply.salt = salt;
    QP_TRY(version_salt, read_array<16>(in));
    reply.version_salt = version_salt;
    QP_TRY(security_flags, read_u8(in));
    if (security_flags & kSecurityPin) {
        // A PIN challenge this client does not answer: read past it (the proof still goes out, with
        // no PIN in it, and the server's verdict decides). Other bits are ignored.
        QP_TRY(pin_grid, read_u32_le(in));
        (void)pin_grid;
        // With the grid seed, 20 bytes are consumed; left unread, they would be taken for the
        // start of the next reply.
        QP_TRY(pin_salt, read_array<16>(in));
        (void)pin_salt;
    }
    return reply;
}

Result<ProofReply> read_proof_reply(transport::ByteReader& in) {
    QP_TRY(command, read_u8(in));
    if (command != CMD_AUTH_LOGON_PROOF)
        return std::unexpected(Error(fmt::format("expected CMD_AUTH_LOGON_PROOF (0x01), got {:#x}", command)));
    QP_TRY(result, read_u8(in));
    if (result != 0) return std::unexpected(Error::from(AuthReject{result}));
    ProofReply reply;
    QP_TRY(m2, read_array<20>(in));
    // Handed on uncompared; checking it against the expected proof is up to the caller.
    reply.server_proof = m2;
    QP_TRY(account_flags, read_u32_le(in));
    (void)account_flags;
    return reply;
}

Result<std::vector<RealmInfo>> read_realm_list(transport::ByteReader& in, size_t max_text) {
    QP_TRY(command, read_u8(in));
    if (command != CMD_REALM_LIST)
        return std::unexpected(Error(fmt::format("expected CMD_REALM_LIST (0x10), got {:#x}", command)));
    // The announced size does not bound the parsing; the entry count and the zero bytes ending the
    // texts do.
    QP_TRY(size, read_u16_le(in));
    (void)size;
    QP_TRY(unused, read_u32_le(in));
    (void)unused;
    QP_TRY(count, read_u8(in));
    std::vector<RealmInfo> realms;
    realms.reserve(count);  // a u8 count: at most 255 entries
    for (unsigned i = 0; i < count; ++i) {
        auto realm = read_realm(in, max_text);
        // One bad entry fails the whole list, and the realms already read are dropped.
        if (!realm) return std::unexpected(std::move(realm.error()));
        realms.push_back(std::move(*realm));
    }
    QP_TRY(trailer, read_u16_le(in));
    (void)trailer;
    return realms;
}

#undef QP_TRY

}  // namespace quarnel_protocol::auth

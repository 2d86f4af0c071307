// The messages of the logon protocol: the challenge and its reply with the server's SRP6
// parameters, the proof and its reply, and the realm list. Everything is read straight from the
// stream, field by field.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "quarnel_protocol/error.hpp"
#include "quarnel_protocol/realm_info.hpp"
#include "quarnel_protocol/transport/stream.hpp"
#include "quarnel_srp/normalized_string.hpp"
#include "quarnel_srp/public_key.hpp"
#include "quarnel_srp/sha1.hpp"

namespace quarnel_protocol::auth {

inline constexpr uint8_t CMD_AUTH_LOGON_CHALLENGE = 0x00;
inline constexpr uint8_t CMD_AUTH_LOGON_PROOF = 0x01;
inline constexpr uint8_t CMD_REALM_LIST = 0x10;
// The security flag of a challenge reply whose account asks for a PIN.
inline constexpr uint8_t kSecurityPin = 0x01;

// The longest realm name or address accepted: a hostile server cannot stream one without end.
inline constexpr size_t kMaxRealmText = 256;

using VersionSalt = std::array<uint8_t, 16>;

struct ChallengeReply {
    quarnel_srp::Bytes32 server_public_key{};  // B, little-endian
    uint8_t generator = 0;                     // first byte of the server's generator
    quarnel_srp::Bytes32 large_safe_prime{};   // N, little-endian
    quarnel_srp::Bytes32 salt{};
    VersionSalt version_salt{};
};

struct ProofReply {
    quarnel_srp::Digest server_proof{};  // M2
};

// The one version salt whose integrity proof the client knows how to answer, and the digest of the
// client's files that goes with it. Without one, every version salt is answered with zeros. The
// program carries no such pair: the digest could only be taken from the served game's own client
// files, which this client neither ships nor reads, so its logon proof always ends in 20 zeros (what
// any unrecognised salt gets).
struct VersionIntegrity {
    VersionSalt version_salt{};
    quarnel_srp::Digest client_files_digest{};
};

transport::IoResult<void> write_logon_challenge(transport::ByteWriter& out, const quarnel_srp::NormalizedString& account,
                                                uint16_t build);
transport::IoResult<void> write_logon_proof(transport::ByteWriter& out, const quarnel_srp::Bytes32& client_public_key,
                                            const quarnel_srp::Digest& client_proof, const VersionSalt& version_salt,
                                            const VersionIntegrity* known = nullptr);
transport::IoResult<void> write_realm_list_request(transport::ByteWriter& out);

Result<ChallengeReply> read_challenge_reply(transport::ByteReader& in);
Result<ProofReply> read_proof_reply(transport::ByteReader& in);
// Realm names and addresses longer than `max_text` bytes are an error.
Result<std::vector<RealmInfo>> read_realm_list(transport::ByteReader& in, size_t max_text = kMaxRealmText);

// SHA-1(A ‖ the client files digest) when the version salt is the known one; 20 zeros otherwise.
quarnel_srp::Digest version_proof(const VersionSalt& version_salt, const quarnel_srp::Bytes32& client_public_key,
                                  const VersionIntegrity* known = nullptr);

// Stream readers: exactly their bytes, the stream's I/O error unchanged.
transport::IoResult<uint8_t> read_u8(transport::ByteReader& in);
transport::IoResult<uint16_t> read_u16_le(transport::ByteReader& in);
transport::IoResult<uint32_t> read_u32_le(transport::ByteReader& in);
template <size_t N>
transport::IoResult<std::array<uint8_t, N>> read_array(transport::ByteReader& in) {
    std::array<uint8_t, N> out;
    if (auto r = in.read_exact(out); !r) return std::unexpected(r.error());
    return out;
}
// Bytes up to a zero byte (consumed), decoded as UTF-8 with repairs; more than `max_bytes` before
// the zero is an error, and an error in the middle drops what was read.
Result<std::string> read_cstring(transport::ByteReader& in, size_t max_bytes);

}  // namespace quarnel_protocol::auth

// The update file "tovrin-update.txt": its signature line, its rows, and the small rules built on
// it (version keys, accepted channel addresses, staging folders). Pure text and path work.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_app/arena/skarrow/update/common.hpp"

namespace quarnel_app::skarrow::update {

struct Artifact {
    std::string platform;
    std::string kind;
    std::string kept;  // the row's third word, carried without meaning
    uint64_t size = 0;
    std::string digest;
    std::string url;
    bool operator==(const Artifact&) const = default;
};

struct Update {
    std::string name;
    std::string bundle;
    std::string version;
    std::string commit;
    std::vector<Artifact> artifacts;
    bool operator==(const Update&) const = default;
};

enum class Trust : uint8_t { Unsigned, BadRow, BadSignature };

// Why a file is refused.
struct Refused {
    enum class Kind : uint8_t { Untrusted, NotAnUpdate, TooNew, ShortRow, Field };
    Kind kind = Kind::NotAnUpdate;
    Trust trust = Trust::Unsigned;  // Untrusted
    uint8_t format = 0;             // TooNew
    std::string text;               // ShortRow: the row's key; Field: what is wrong
    bool operator==(const Refused&) const = default;
};

// Untrusted(BadSignature), NotAnUpdate, TooNew(2), ShortRow("version"), Field("artifact").
std::string printed(const Refused& refused);

// Strict Ed25519 (RFC 8032, refusing a non-canonical S, small-order points and non-canonical keys).
bool signature_verifies(std::span<const uint8_t> body, std::span<const uint8_t, 64> signature, const PublicKey& key);

// Checks the signature line against `key` (strict Ed25519), then reads the signed body.
std::expected<Update, Refused> verify_and_parse(std::string_view text, const PublicKey& key);

// The archive an update offers `platform`: its first "zip" row for it.
const Artifact* zip_artifact(const Update& update, std::string_view platform);

// 1.2 → [1, 2, 1]; 1.2-rc1 → [1, 2, 0]; none for anything that is not such a version.
std::optional<std::vector<uint64_t>> version_key(std::string_view version);

// An https:// address with a host.
bool channel_ok(std::string_view url);

// <home>/updates/<version>, for a version of digits and inner dots only.
std::optional<Path> staging_dir(const Path& home, std::string_view version);

// SHA-256 of the bytes as 64 lowercase hexadecimal digits.
std::string sha256_hex(std::span<const uint8_t> bytes);

// A file's size and SHA-256 (as sha256_hex writes it), read in pieces so that a large archive is
// never held whole.
struct FileDigest {
    uint64_t size = 0;
    std::string hex;
};
// None when the file cannot be read.
std::optional<FileDigest> sha256_of_file(const Path& path);

// The update file at `path` as UTF-8 text; none when it is larger than UPDATE_FILE_LIMIT, cannot be
// read or is not valid UTF-8.
std::optional<std::string> read_update_text(const Path& path);

// The size and digest test of a downloaded archive.
bool intact(std::span<const uint8_t> bytes, const Artifact& artifact);
bool intact(const FileDigest& file, const Artifact& artifact);

}  // namespace quarnel_app::skarrow::update

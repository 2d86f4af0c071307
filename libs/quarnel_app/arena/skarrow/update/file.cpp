/*
 * Turns the text of an update file into an Update, and holds the tests that decide whether a
 * version, a channel address or a downloaded archive is acceptable. The signature is checked over
 * the raw body before a single row is read, so row errors are reported only for text signed with
 * the given key. Before unpacking, the installer goes through read_update_text, verify_and_parse,
 * zip_artifact, sha256_of_file and intact in that order. The routines that call libsodium first
 * pass through ensure_sodium, whose once-flag is the one piece of shared state.
 */
#include "quarnel_app/arena/skarrow/update/file.hpp"

#include <sodium.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>

#include <fmt/format.h>

#include "engine/core/utf8.hpp"
#include "quarnel_app/session/local_state.hpp"

namespace quarnel_app::skarrow::update {
namespace {

constexpr std::string_view kSignatureWord = "ed25519";
constexpr std::string_view kHeaderWord = "tovrin-update";

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The words are views into the line, so the text behind it must outlive them. A run of blanks
// separates like a single one, and a line of blanks gives an empty list.
std::vector<std::string_view> words_of(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i])) ++i;
        const size_t start = i;
        while (i < line.size() && !is_blank(line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Empty text passes, which is why callers test the length as well.
bool all_hex(std::string_view text) {
    for (char c : text)
        if (hex_value(c) < 0) return false;
    return true;
}

// Unsigned decimal digits only; none on anything else or overflow.
template <class T>
std::optional<T> unsigned_number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    T value{};
    // Overflow is reported instead of wrapping: "256" read as uint8_t gives none, not 0. Leading
    // zeros are accepted.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Trust carries meaning only in this kind; the two builders below fill it with a placeholder.
Refused untrusted(Trust why) { return {Refused::Kind::Untrusted, why, 0, {}}; }
Refused short_row(std::string_view key) { return {Refused::Kind::ShortRow, Trust::Unsigned, 0, std::string(key)}; }
Refused field(std::string_view what) { return {Refused::Kind::Field, Trust::Unsigned, 0, std::string(what)}; }

void ensure_sodium() {
    // The check thread and the main thread can both arrive here; call_once makes the second wait
    // until initialisation has finished.
    static std::once_flag once;
    std::call_once(once, [] { [[maybe_unused]] const int ready = sodium_init(); });
}

// The signed body's lines, each without its line feed and one carriage return before it.
std::vector<std::string_view> lines_of(std::string_view body) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < body.size()) {
        size_t end = body.find('\n', start);
        // A last line without a line feed runs to the end of the body. "a\n\nb\n" gives "a", ""
        // and "b", with no extra empty line after the final feed.
        if (end == std::string_view::npos) end = body.size();
        std::string_view line = body.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

}  // namespace

std::string printed(const Refused& refused) {
    switch (refused.kind) {
        case Refused::Kind::Untrusted: {
            // Indexed by the enumerator's value, so the order must follow Trust.
            constexpr std::array<std::string_view, 3> names{"Unsigned", "BadRow", "BadSignature"};
            return fmt::format("Untrusted({})", names[static_cast<size_t>(refused.trust)]);
        }
        case Refused::Kind::NotAnUpdate: return "NotAnUpdate";
        case Refused::Kind::TooNew: return fmt::format("TooNew({})", refused.format);
        case Refused::Kind::ShortRow: return fmt::format("ShortRow({})", quoted_text(refused.text));
        case Refused::Kind::Field: return fmt::format("Field({})", quoted_text(refused.text));
    }
    return {};
}

bool signature_verifies(std::span<const uint8_t> body, std::span<const uint8_t, 64> signature, const PublicKey& key) {
    ensure_sodium();
    // libsodium's verification is the strict form: a non-canonical S, a small-order R and a key that
    // is small-order or not canonically encoded are all refused.
    return crypto_sign_verify_detached(signature.data(), body.data(), body.size(), key.data()) == 0;
}

std::expected<Update, Refused> verify_and_parse(std::string_view text, const PublicKey& key) {
    // One final line feed is dropped so that rfind meets the feed before the signature line. A
    // second one would leave an empty last line, refused as Unsigned.
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    std::string_view body, last = text;
    if (const size_t cut = text.rfind('\n'); cut != std::string_view::npos) {
        // The body keeps its closing line feed, so that byte is part of what was signed. With a
        // single line of text the body stays empty.
        body = text.substr(0, cut + 1);
        last = text.substr(cut + 1);
    }

    const size_t space = last.find(' ');
    if (space == std::string_view::npos || last.substr(0, space) != kSignatureWord) {
        return std::unexpected(untrusted(Trust::Unsigned));
    }
    const std::string_view hex = last.substr(space + 1);
    // Two digits for each of the 64 bytes, with nothing after them: a carriage return at the end
    // of this line makes the length 129 and the row bad. The pair "a3" becomes 10 * 16 + 3 = 163.
    if (hex.size() != 128 || !all_hex(hex)) return std::unexpected(untrusted(Trust::BadRow));
    std::array<uint8_t, 64> signature{};
    for (size_t i = 0; i < signature.size(); ++i) {
        signature[i] = static_cast<uint8_t>(hex_value(hex[2 * i]) * 16 + hex_value(hex[2 * i + 1]));
    }
    const auto* body_bytes = reinterpret_cast<const uint8_t*>(body.data());
    if (!signature_verifies({body_bytes, body.size()}, signature, key)) {
        return std::unexpected(untrusted(Trust::BadSignature));
    }

    const auto lines = lines_of(body);
    const auto header = lines.empty() ? std::vector<std::string_view>{} : words_of(lines.front());
    // A default Refused means NotAnUpdate.
    if (header.size() < 2 || header[0] != kHeaderWord) return std::unexpected(Refused{});
    // The number must fit in eight bits: 2 to 255 are refused as TooNew, while 256 does not parse
    // and counts as NotAnUpdate.
    const auto format = unsigned_number<uint8_t>(header[1]);
    if (!format) return std::unexpected(Refused{});
    if (*format > 1) return std::unexpected(Refused{Refused::Kind::TooNew, Trust::Unsigned, *format, {}});

    Update update;
    std::optional<std::string> name, bundle, version, commit;
    for (size_t i = 1; i < lines.size(); ++i) {
        const auto words = words_of(lines[i]);
        if (words.empty()) continue;
        const std::string_view row = words[0];
        std::optional<std::string>* single = row == "name"      ? &name
                                             : row == "bundle"  ? &bundle
                                             : row == "version" ? &version
                                             : row == "commit"  ? &commit
                                                                : nullptr;
        // A repeated row replaces the earlier value, and words after the second are ignored.
        if (single) {
            if (words.size() < 2) return std::unexpected(short_row(row));
            *single = std::string(words[1]);
            continue;
        }
        // Rows with an unknown key are passed over, so additional kinds of row do not make a file
        // unreadable.
        if (row != "artifact") continue;
        // The key, platform, kind, kept word, size, digest and at least one word of the address.
        if (words.size() < 7) return std::unexpected(short_row(row));
        // The size alone may carry a leading '+'; the format version may not.
        std::string_view size_word = words[4];
        if (!size_word.empty() && size_word.front() == '+') size_word.remove_prefix(1);
        const auto size = unsigned_number<uint64_t>(size_word);
        // A size that is not a number is reported in the same way as a row with too few words.
        if (!size) return std::unexpected(short_row(row));
        Artifact artifact{std::string(words[1]), std::string(words[2]), std::string(words[3]), *size,
                          std::string(words[5]), std::string(words[6])};
        // The address is the rest of the row; its words are joined again with one space each,
        // whatever blanks stood between them.
        for (size_t w = 7; w < words.size(); ++w) {
            artifact.url += ' ';
            artifact.url += words[w];
        }
        update.artifacts.push_back(std::move(artifact));
    }
    // Tested after the loop, so the rows may come in any order.
    if (!name || !bundle || !version || !commit) return std::unexpected(field("a required row"));
    // One bad artifact refuses the whole file, even when it belongs to another platform. A digest
    // in capitals passes here but cannot match later in intact.
    for (const auto& artifact : update.artifacts) {
        if (artifact.size == 0 || artifact.digest.size() != 64 || !all_hex(artifact.digest) ||
            !channel_ok(artifact.url)) {
            return std::unexpected(field("artifact"));
        }
    }
    update.name = std::move(*name);
    update.bundle = std::move(*bundle);
    update.version = std::move(*version);
    update.commit = std::move(*commit);
    return update;
}

// The result points into the update's own list and is valid only while that list lives unchanged.
const Artifact* zip_artifact(const Update& update, std::string_view platform) {
    for (const Artifact& a : update.artifacts)
        if (a.platform == platform && a.kind == "zip") return &a;
    return nullptr;
}

// The closing 1 or 0 puts a pre-release below its release when keys are compared as vectors: [1,
// 2, 0] comes before [1, 2, 1]. The text after the dash is dropped, so 1.2-rc1 and 1.2-rc2 share a
// key.
std::optional<std::vector<uint64_t>> version_key(std::string_view version) {
    if (!version.empty() && version.front() == 'v') version.remove_prefix(1);
    const size_t dash = version.find('-');
    const bool release = dash == std::string_view::npos;
    std::string_view numbers = release ? version : version.substr(0, dash);
    if (numbers.empty()) return std::nullopt;
    std::vector<uint64_t> key;
    size_t start = 0;
    while (true) {
        const size_t dot = numbers.find('.', start);
        const std::string_view piece = numbers.substr(start, dot == std::string_view::npos ? numbers.npos : dot - start);
        const auto number = unsigned_number<uint64_t>(piece);
        // An empty piece fails too, which refuses "1..2" and "1.2.".
        if (!number) return std::nullopt;
        key.push_back(*number);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    // Only the first number is bounded: 99.500 has a key, 100.0 has none. The loop has added at
    // least one number by now, so front() is valid.
    if (key.front() > 99) return std::nullopt;
    key.push_back(release ? 1 : 0);
    return key;
}

bool channel_ok(std::string_view url) {
    const size_t sep = url.find("://");
    if (sep == std::string_view::npos || url.substr(0, sep) != "https") return false;
    const std::string_view rest = url.substr(sep + 3);
    // The host ends at a port or a path. When the rest starts with either mark, end is 0 and the
    // address has no host. The scheme comparison above is case-sensitive.
    const size_t end = rest.find_first_of(":/");
    return (end == std::string_view::npos ? rest.size() : end) > 0;
}

std::optional<Path> staging_dir(const Path& home, std::string_view version) {
    // With digits and inner dots only, the version stays a single folder name and can be neither
    // ".." nor a path with a slash. A pre-release such as 1.2-rc1 has a version key but gets no
    // folder.
    if (version.empty() || version.front() == '.' || version.back() == '.') return std::nullopt;
    for (char c : version)
        if (c != '.' && (c < '0' || c > '9')) return std::nullopt;
    return home / "updates" / std::string(version);
}

namespace {

std::string lower_hex(const std::array<uint8_t, crypto_hash_sha256_BYTES>& digest) {
    std::string out;
    out.reserve(2 * digest.size());
    constexpr std::string_view kDigits = "0123456789abcdef";
    for (uint8_t b : digest) {
        // The high half of the byte comes first: 0xaf gives "a", then "f".
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 15]);
    }
    return out;
}

}  // namespace

std::string sha256_hex(std::span<const uint8_t> bytes) {
    ensure_sodium();
    std::array<uint8_t, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), bytes.data(), bytes.size());
    return lower_hex(digest);
}

std::optional<FileDigest> sha256_of_file(const Path& path) {
    ensure_sodium();
    // The owner closes the file on each return path below.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return std::nullopt;
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    std::vector<uint8_t> piece(size_t{1} << 20);
    FileDigest out;
    for (;;) {
        const size_t n = std::fread(piece.data(), 1, piece.size(), file.get());
        crypto_hash_sha256_update(&state, piece.data(), n);
        out.size += n;
        // A short read means the end or an error. A file of exactly one full piece takes a second
        // read of 0 bytes, which adds nothing to the hash.
        if (n < piece.size()) break;
    }
    // Without this test, a read that failed midway would give the digest of the part read so far
    // as though it were the whole file.
    if (std::ferror(file.get())) return std::nullopt;
    std::array<uint8_t, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256_final(&state, digest.data());
    out.hex = lower_hex(digest);
    return out;
}

std::optional<std::string> read_update_text(const Path& path) {
    // The size first, so a file grown past the limit is never read in.
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > UPDATE_FILE_LIMIT) return std::nullopt;
    const auto bytes = local_state::read(path);
    // Tested again on the bytes in hand, since the file can grow between the size query and the
    // read.
    if (!bytes || bytes->size() > UPDATE_FILE_LIMIT) return std::nullopt;
    std::string text(bytes->begin(), bytes->end());
    if (!engine::utf8::valid(text)) return std::nullopt;
    return text;
}

bool intact(std::span<const uint8_t> bytes, const Artifact& artifact) {
    // The size comparison comes first, so bytes of the wrong length are not hashed.
    return bytes.size() == artifact.size && intact(FileDigest{bytes.size(), sha256_hex(bytes)}, artifact);
}

bool intact(const FileDigest& file, const Artifact& artifact) {
    // The digest text is compared exactly: the file names it in lowercase or it does not match.
    return file.size == artifact.size && file.hex == artifact.digest;
}

}  // namespace quarnel_app::skarrow::update

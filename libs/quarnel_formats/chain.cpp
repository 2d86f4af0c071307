/*
 * Mounts a folder's archives in a fixed order, or a single archive, and answers lookups by name
 * across them. Chain::open filters the folder's file names, passes them to mount_order and opens
 * the result in that order, which archives_ then keeps. Reads, existence checks and listing go
 * through deciding, which walks that vector from the back, so its order is what makes patches
 * override base files. The UTF-8 helpers serve both the filtering of archive names and the
 * trimming of listfile entries.
 */
#include "quarnel_formats/chain.hpp"

#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_bytes/utf8_lossy.hpp"

#include <algorithm>
#include <system_error>
#include <unordered_set>

namespace quarnel_formats::chain {

namespace {

using quarnel_bytes::ascii_lower;

// Length of the UTF-8 sequence at s[i], or 0 when it is not a valid one.
size_t utf8_sequence(std::span<const uint8_t> s, size_t i) {
    const uint8_t c = s[i];
    if (c < 0x80) return 1;
    size_t len = 0;
    uint32_t min = 0;
    uint32_t cp = 0;
    if ((c & 0xE0) == 0xC0) { len = 2; min = 0x80; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { len = 3; min = 0x800; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { len = 4; min = 0x10000; cp = c & 0x07; }
    else return 0;
    // A sequence cut off by the end of the text is rejected before its continuation bytes are
    // read.
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((s[i + k] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Rejects overlong forms, values past the Unicode range and surrogates. The bytes C0 80 decode
    // to 0, below the two-byte minimum of 0x80, so they are invalid.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

std::span<const uint8_t> as_bytes(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

bool valid_utf8(std::string_view s) {
    const auto b = as_bytes(s);
    for (size_t i = 0; i < b.size();) {
        const size_t n = utf8_sequence(b, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// "patch-" + exactly one character + ".mpq", on the ASCII-lower-cased name.
bool is_lettered_patch(std::string_view lower) {
    constexpr std::string_view prefix = "patch-";
    constexpr std::string_view suffix = ".mpq";
    // Leaves at least one byte for the middle, so the lengths below cannot wrap and the sequence
    // check has a byte to read. "patch-.mpq" is exactly 6 + 4 bytes and fails here.
    if (lower.size() <= prefix.size() + suffix.size()) return false;
    if (!lower.starts_with(prefix) || !lower.ends_with(suffix)) return false;
    const std::string_view middle = lower.substr(prefix.size(), lower.size() - prefix.size() - suffix.size());
    // Counts one character, not one byte: "patch-é.mpq" in UTF-8 passes, while "patch-10.mpq"
    // fails because the sequence is 1 byte long and the middle is 2.
    return utf8_sequence(as_bytes(middle), 0) == middle.size();
}

// Unicode White_Space at the ends of a piece of valid UTF-8.
bool is_white_space(uint32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

uint32_t decode_at(std::string_view s, size_t i, size_t len) {
    const auto b = as_bytes(s);
    // ASCII needs its own case: the mask below would be 0x3F for length 1 and would turn 'A'
    // (0x41) into 0x01. For lengths 2, 3 and 4 it gives 0x1F, 0x0F and 0x07.
    if (len == 1) return b[i];
    uint32_t cp = b[i] & (0xFF >> (len + 1));
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (b[i + k] & 0x3F);
    return cp;
}

std::string_view trim_ends(std::string_view s) {
    size_t from = 0;
    while (from < s.size()) {
        const size_t n = utf8_sequence(as_bytes(s), from);
        if (n == 0 || !is_white_space(decode_at(s, from, n))) break;
        from += n;
    }
    size_t to = s.size();
    while (to > from) {
        // Steps back over continuation bytes to the start of the last character. It must then be a
        // valid sequence ending exactly at the current end, or trimming stops there.
        size_t start = to - 1;
        while (start > from && (uint8_t(s[start]) & 0xC0) == 0x80) --start;
        const size_t n = to - start;
        if (utf8_sequence(as_bytes(s), start) != n || !is_white_space(decode_at(s, start, n))) break;
        to = start;
    }
    return s.substr(from, to - from);
}

// Key for spotting repeated listfile names: spellings that differ only in ASCII case or slash
// direction share one key.
std::string list_key(std::string_view name) {
    std::string key = ascii_lower(name);
    std::replace(key.begin(), key.end(), '/', '\\');
    return key;
}

engine::Error archive_error(const quarnel_mpq::Error& e) { return engine::Error(e.message()); }

}  // namespace

std::string_view trim_white_space(std::string_view text) { return trim_ends(text); }

std::string decode_text_lossy(std::span<const uint8_t> bytes) {
    return quarnel_bytes::utf8_lossy(bytes);
}

std::vector<std::string> mount_order(std::vector<std::string> listed) {
    // Folder listings come in no particular order. Sorting by bytes settles which file wins when
    // names differ only in case: "Patch.MPQ" comes before "patch.mpq" and is the one first_named
    // takes.
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> order;
    const auto first_named = [&](std::string_view wanted) {
        const auto it = std::find_if(listed.begin(), listed.end(),
                                     [&](const std::string& n) { return quarnel_bytes::ascii_iequals(n, wanted); });
        if (it != listed.end()) order.push_back(*it);
    };
    for (std::string_view base : kBaseArchives) first_named(base);
    first_named("patch.MPQ");
    std::vector<std::string> lettered;
    for (const auto& name : listed) {
        if (is_lettered_patch(ascii_lower(name))) lettered.push_back(name);
    }
    // Later letters override earlier ones, and digits sort before letters, so patch-2 mounts
    // before patch-a. The stable sort keeps the byte order for names that are equal once
    // lower-cased.
    std::stable_sort(lettered.begin(), lettered.end(),
                     [](const std::string& a, const std::string& b) { return ascii_lower(a) < ascii_lower(b); });
    order.insert(order.end(), lettered.begin(), lettered.end());
    first_named("speech2.MPQ");
    return order;
}

engine::Result<Chain> Chain::open(const std::filesystem::path& path) {
    std::error_code ec;
    // The error code form does not throw: a path that cannot be examined counts as no folder and
    // is opened as an archive, whose error is then reported.
    if (!std::filesystem::is_directory(path, ec)) {
        auto archive = quarnel_mpq::Archive::open(path);
        if (!archive) return std::unexpected(archive_error(archive.error()).with_context("opening MPQ " + path.string()));
        return Chain({std::move(*archive)});
    }

    std::vector<std::string> listed;
    std::filesystem::directory_iterator it(path, ec);
    if (ec) return std::unexpected(engine::Error(ec.message()).with_context("listing " + path.string()));
    for (const auto end = std::filesystem::directory_iterator(); it != end; it.increment(ec)) {
        if (ec) break;  // an entry that cannot be read ends the listing; what was listed stands
        std::error_code kind_ec;
        if (!it->is_regular_file(kind_ec) || kind_ec) continue;  // follows links; folders are not searched
        std::string name = it->path().filename().string();
        // Names that are not valid UTF-8 are left out of the listing, so such a file is not
        // mounted.
        if (valid_utf8(name)) listed.push_back(std::move(name));
    }
    const std::vector<std::string> order = mount_order(std::move(listed));
    if (order.empty()) return engine::failf("no known vanilla MPQs found in {}", path.string());

    std::vector<quarnel_mpq::Archive> archives;
    for (const auto& name : order) {
        const auto archive_path = path / name;
        auto archive = quarnel_mpq::Archive::open(archive_path);
        // One broken archive fails the whole chain; the error names it and why it failed.
        if (!archive) return std::unexpected(archive_error(archive.error()).with_context("opening " + archive_path.string()));
        archives.push_back(std::move(*archive));
    }
    return Chain(std::move(archives));
}

// The pointer refers into archives_, so it must not outlive this chain.
const quarnel_mpq::Archive* Chain::deciding(std::string_view name) const {
    for (auto it = archives_.rbegin(); it != archives_.rend(); ++it) {
        // Any entry decides, a dead one (without the exists flag) too: reading it then fails in this
        // archive, and the copies below stay hidden.
        if (it->contains(name)) return &*it;
    }
    return nullptr;
}

// A name without an entry and a name hidden by a delete marker give different errors; the second
// names the archive holding the marker.
engine::Result<quarnel_mpq::Archive> Chain::archive_for(std::string_view name) const {
    const quarnel_mpq::Archive* archive = deciding(name);
    if (archive == nullptr) return engine::failf("file not in patch chain: {}", name);
    if (archive->is_delete_marker(name)) {
        return engine::failf("file deleted from patch chain: {} (tombstoned by {})", name, archive->path().string());
    }
    return *archive;
}

engine::Result<std::vector<uint8_t>> Chain::read(std::string_view name) const {
    auto archive = archive_for(name);
    if (!archive) return std::unexpected(std::move(archive.error()));
    auto bytes = archive->read_file(name);
    if (!bytes) {
        return std::unexpected(
            archive_error(bytes.error()).with_context(fmt::format("reading {} from {}", name, archive->path().string())));
    }
    return std::move(*bytes);
}

// True means that an entry exists and is no delete marker, not that reading will succeed: an entry
// without the exists flag passes here and fails in read.
bool Chain::contains(std::string_view name) const {
    const quarnel_mpq::Archive* archive = deciding(name);
    return archive != nullptr && !archive->is_delete_marker(name);
}

std::optional<std::filesystem::path> Chain::find_file_archive(std::string_view name) const {
    const quarnel_mpq::Archive* archive = deciding(name);
    if (archive == nullptr) return std::nullopt;
    return archive->path();
}

std::vector<ListEntry> Chain::list() const {
    std::vector<ListEntry> out;
    std::unordered_set<std::string> seen;
    for (const auto& archive : archives_) {
        auto listfile = archive.read_file("(listfile)");
        // An archive whose listfile cannot be read adds no names of its own, but its files can
        // still be read by name.
        if (!listfile) continue;
        const std::string text = decode_text_lossy(*listfile);
        size_t from = 0;
        // When no separator is left, the end is set to the text's size and the next start goes one
        // past it, which ends the loop. For "a;b" the pieces start at 0 and 2, and the next start
        // is 4.
        while (from <= text.size()) {
            size_t to = text.find_first_of("\n\r;", from);
            if (to == std::string::npos) to = text.size();
            const std::string_view piece = trim_ends(std::string_view(text).substr(from, to - from));
            from = to + 1;
            if (piece.empty()) continue;
            // The name is marked as seen before its archive is looked up. The lookup covers the
            // whole chain, so a repeat in a later listfile would give the same answer.
            if (!seen.insert(list_key(piece)).second) continue;
            const quarnel_mpq::Archive* deciding_archive = deciding(piece);
            if (deciding_archive == nullptr || deciding_archive->is_delete_marker(piece)) continue;
            // The size comes from the archive that serves the name, not from the one whose
            // listfile gave it; an unknown size is listed as 0.
            out.push_back({std::string(piece), deciding_archive->file_size(piece).value_or(0)});
        }
    }
    return out;
}

}  // namespace quarnel_formats::chain

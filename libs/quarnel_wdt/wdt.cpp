/*
 * Walks a WDT stream chunk by chunk from the current position, keeps the few chunks it needs and
 * skips the rest. The result is put together only after the loop, so chunks may come in any order,
 * and when one repeats the last usable one wins. A file without MAIN is an error, while a missing
 * or undersized global WMO chunk merely leaves that part out. The grid conversions share one
 * clamped computation and do not touch the reader.
 */
#include "quarnel_wdt/wdt.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "quarnel_bytes/cursor.hpp"
#include "quarnel_bytes/utf8_lossy.hpp"

namespace quarnel_wdt {

namespace {

constexpr uint64_t kMainBytes = 4096 * 8;

std::unexpected<Error> eof(const char* message) {
    return std::unexpected(Error{Error::Kind::UnexpectedEof, message});
}

// Tags are stored reversed: MAIN lies in the file as the bytes N, I, A, M.
bool tag_is(const uint8_t* stored, const char (&name)[5]) {
    return stored[0] == uint8_t(name[3]) && stored[1] == uint8_t(name[2]) && stored[2] == uint8_t(name[1]) &&
           stored[3] == uint8_t(name[0]);
}

// Truncation toward zero with saturation; negative values and NaN give 0.
uint32_t saturating_u32(float v) {
    if (!(v > 0.0f)) return 0;
    // From 2^32 up the cast would be undefined behaviour.
    if (v >= 4294967296.0f) return std::numeric_limits<uint32_t>::max();
    return uint32_t(v);
}

// The axes are crossed and run against the grid: first comes from y, second from x, and both
// shrink as the coordinate grows. With tile-sized cells x = 100 gives 16966.67 / 533.33 = 31.8, so
// second is 31.
std::pair<uint32_t, uint32_t> to_grid(float x, float y, float cell, uint32_t last) {
    const uint32_t first = saturating_u32((kGridOrigin - y) / cell);
    const uint32_t second = saturating_u32((kGridOrigin - x) / cell);
    return {std::min(first, last), std::min(second, last)};
}

}  // namespace

float f32_at(std::span<const uint8_t> bytes, uint64_t offset) {
    return quarnel_bytes::f32_at(bytes, offset).value_or(0.0f);
}

uint16_t u16_at(std::span<const uint8_t> bytes, uint64_t offset) {
    return quarnel_bytes::u16_at(bytes, offset).value_or(0);
}

std::pair<uint32_t, uint32_t> world_to_tile(float x, float y) { return to_grid(x, y, kTileSize, 63); }

std::pair<uint32_t, uint32_t> world_to_chunk(float x, float y) { return to_grid(x, y, kChunkSize, 1023); }

// Expects pos_ just past the chunk header. The size check comes before the copy because the
// iterators must not pass the end; on failure pos_ stays where it was.
std::expected<std::vector<uint8_t>, Error> WdtReader::read_payload(uint64_t size, uint64_t length) {
    const uint64_t left = pos_ < length ? length - pos_ : 0;
    if (left < size) return eof("WDT chunk runs past the end of the stream");
    std::vector<uint8_t> out(bytes_.begin() + std::ptrdiff_t(pos_), bytes_.begin() + std::ptrdiff_t(pos_ + size));
    pos_ += size;
    return out;
}

// Leaves pos_ where reading stopped, so a second call after a success finds no bytes and reports a
// missing MAIN.
std::expected<WdtFile, Error> WdtReader::read() {
    const uint64_t length = bytes_.size();
    uint32_t flags = 0;
    std::optional<std::string> wmo_name;
    std::optional<std::vector<uint8_t>> modf;
    std::optional<std::vector<bool>> tiles;

    for (;;) {
        // A skipped chunk may have carried pos_ past the end, where a plain subtraction would wrap
        // to a huge count.
        const uint64_t left = pos_ < length ? length - pos_ : 0;
        if (left == 0) break;
        if (left < 8) return eof("truncated WDT chunk header");
        const uint8_t* head = bytes_.data() + pos_;
        const uint32_t size = quarnel_bytes::load_u32(head + 4);
        pos_ += 8;
        if (tag_is(head, "MPHD") && size >= 4) {
            auto p = read_payload(size, length);
            if (!p) return std::unexpected(p.error());
            flags = quarnel_bytes::load_u32(p->data());
        } else if (tag_is(head, "MODF") && size >= 64) {
            auto p = read_payload(size, length);
            if (!p) return std::unexpected(p.error());
            modf = std::move(*p);
        } else if (tag_is(head, "MAIN")) {
            // The table is always 4096 entries whatever the declared size, and reading goes on
            // right after it.
            if (length - pos_ < kMainBytes) return eof("failed to fill whole buffer");
            std::vector<bool> t(4096);
            for (size_t i = 0; i < 4096; ++i) t[i] = (bytes_[pos_ + i * 8] & 1) != 0;
            tiles = std::move(t);
            pos_ += kMainBytes;
        } else if (tag_is(head, "MWMO") && size >= 1) {
            auto p = read_payload(size, length);
            if (!p) return std::unexpected(p.error());
            const auto nul = std::find(p->begin(), p->end(), uint8_t(0));
            // Without a zero byte nul is the end, so the whole payload becomes the name.
            wmo_name = quarnel_bytes::utf8_lossy(std::span<const uint8_t>(p->data(), size_t(nul - p->begin())));
        } else {
            if (std::numeric_limits<uint64_t>::max() - pos_ < size)
                return std::unexpected(
                    Error{Error::Kind::InvalidInput, "invalid seek to a negative or overflowing position"});
            pos_ += size;
        }
    }

    if (!tiles) return eof("WDT missing MAIN chunk");
    WdtFile out;
    out.flags = flags;
    out.tiles = std::move(*tiles);
    if ((flags & 1) && wmo_name && modf) {
        GlobalWmo g;
        g.name = std::move(*wmo_name);
        for (int i = 0; i < 3; ++i) {
            g.position[i] = f32_at(*modf, 8 + 4 * i);
            g.rotation[i] = f32_at(*modf, 20 + 4 * i);
        }
        g.doodad_set = u16_at(*modf, 58);
        g.name_set = u16_at(*modf, 60);
        out.global_wmo = std::move(g);
    }
    return out;
}

}  // namespace quarnel_wdt

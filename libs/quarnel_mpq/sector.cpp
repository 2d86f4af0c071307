#include "quarnel_mpq/sector.hpp"

#include <algorithm>
#include <climits>
#include <fmt/format.h>
#include <libdeflate.h>
#include <zlib.h>

namespace quarnel_mpq {

struct Inflater::State {
    z_stream stream{};
    bool ready = false;
    ~State() {
        if (ready) inflateEnd(&stream);
    }
};

Inflater::Inflater() = default;
Inflater::~Inflater() = default;
Inflater::Inflater(Inflater&&) noexcept = default;
Inflater& Inflater::operator=(Inflater&&) noexcept = default;

namespace {

constexpr uint8_t kZlib = 0x02;
// The output starts at a few times the input and doubles only when the stream has really filled
// it, so a sector that claims gigabytes from a few bytes allocates no more than it produces.
constexpr uint64_t kFirstRatio = 4;
constexpr uint64_t kMinStep = 64 * 1024;

// libdeflate keeps nothing between calls but its tables' room (about 11 KB), so one decoder per
// thread serves every file: an archive's small files are decoded faster than that room is
// allocated for each. Null when it could not be allocated.
libdeflate_decompressor* whole_sector_decoder() {
    struct Owned {
        libdeflate_decompressor* decoder = libdeflate_alloc_decompressor();
        ~Owned() {
            if (decoder != nullptr) libdeflate_free_decompressor(decoder);
        }
    };
    thread_local Owned owned;
    return owned.decoder;
}

std::string zlib_text(const z_stream& s, int code) {
    if (s.msg != nullptr) return s.msg;
    if (code == Z_NEED_DICT) return "need dictionary";
    return zError(code);
}

}  // namespace

Result<Inflated> decompress(uint8_t codec, std::span<const uint8_t> data, uint64_t expected, std::string_view name,
                            std::vector<uint8_t>& out, Inflater& inflater) {
    if (codec != kZlib) {
        return std::unexpected(Error::unsupported(fmt::format("{}: sector codec 0x{:02X} not yet implemented", name, codec)));
    }
    const size_t start = out.size();
    uint64_t room = std::min<uint64_t>(expected, std::max<uint64_t>(kMinStep, uint64_t(data.size()) * kFirstRatio));

    // A sector whose whole output fits the first step is decoded in one call by libdeflate (about
    // twice zlib's speed); its success means the stream ended and its checksum matched. Anything
    // but a clean decode of at most the expected length (a longer stream, damaged data) goes to
    // zlib below, whose answer and error text decide.
    if (room == expected) {
        if (libdeflate_decompressor* whole = whole_sector_decoder(); whole != nullptr) {
            out.resize(start + room);
            size_t produced = 0;
            if (libdeflate_zlib_decompress(whole, data.data(), data.size(), out.data() + start, size_t(room),
                                           &produced) == LIBDEFLATE_SUCCESS) {
                out.resize(start + produced);
                return Inflated{produced};
            }
            out.resize(start);
        }
    }

    if (!inflater.state_) inflater.state_ = std::make_unique<Inflater::State>();
    Inflater::State& st = *inflater.state_;
    z_stream& s = st.stream;
    if (!st.ready) {
        if (inflateInit(&s) != Z_OK) return std::unexpected(Error::decompress(fmt::format("{}: zlib: {}", name, zlib_text(s, Z_MEM_ERROR))));
        st.ready = true;
    } else {
        inflateReset(&s);
    }

    uint64_t produced = 0;
    size_t in_pos = 0;
    // The output grows only as far as the stream really produces.
    out.resize(start + room);
    while (true) {
        const size_t in_chunk = std::min<size_t>(data.size() - in_pos, UINT_MAX);
        const uint64_t out_chunk = std::min<uint64_t>(room - produced, UINT_MAX);
        s.next_in = const_cast<Bytef*>(data.data() + in_pos);
        s.avail_in = uInt(in_chunk);
        s.next_out = out.data() + start + produced;
        s.avail_out = uInt(out_chunk);
        // With room for the whole sector, Z_FINISH lets zlib skip keeping its sliding window.
        const int code = inflate(&s, room == expected ? Z_FINISH : Z_NO_FLUSH);
        in_pos += in_chunk - s.avail_in;
        produced += out_chunk - s.avail_out;
        if (code == Z_STREAM_END) break;
        if (code != Z_OK && code != Z_BUF_ERROR) {
            out.resize(start);
            return std::unexpected(Error::decompress(fmt::format("{}: zlib: {}", name, zlib_text(s, code))));
        }
        // Full: whatever the stream would give beyond the sector is not read.
        if (produced == expected) break;
        if (produced == room) {
            room = std::min<uint64_t>(expected, room * 2);
            out.resize(start + room);
            continue;
        }
        // No progress with room left: the input ended before the stream did (a truncated stream,
        // judged by its length like one that ends early).
        if (code == Z_BUF_ERROR) break;
    }
    out.resize(start + produced);
    return Inflated{produced};
}

}  // namespace quarnel_mpq

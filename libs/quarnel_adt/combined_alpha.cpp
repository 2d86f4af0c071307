#include "quarnel_adt/combined_alpha.hpp"

#include <algorithm>
#include <array>

namespace quarnel_adt::combined_alpha {

namespace {
constexpr uint32_t kCompressed = 0x200;
constexpr size_t kTexels = 4096;
}  // namespace

void CombinedAlphaMap::write(uint32_t r, uint32_t c, uint8_t value) {
    if (r >= 64 || c >= 64 || channel >= 4) return;
    if (fix_edges) {
        // The last column and row of a stored map are unreliable; they repeat their neighbours so
        // that adjacent chunks blend without a seam.
        if (c == 63) value = data[r * 256 + 62 * 4 + channel];
        if (r == 63) value = data[62 * 256 + c * 4 + channel];
    }
    data[r * 256 + c * 4 + channel] = value;
}

bool CombinedAlphaMap::set_next(uint8_t value) {
    write(row, col, value);
    if (++col > 63) {
        col = 0;
        ++row;
    }
    return row < 64;
}

// Decodes one layer's map into 4096 row-major values; false when its data does not fit and the
// layer writes nothing.
static bool decode_layer(const std::vector<uint8_t>& alpha, const MclyLayer& layer, bool big_alpha,
                  std::array<uint8_t, kTexels>& out) {
    const uint64_t o = layer.offset_in_mcal;
    if (layer.flags & kCompressed) {
        // Runs: a control byte's low 7 bits count; with bit 7 the next byte repeats, else that many
        // bytes follow. A control that counts 0 is the control byte alone, fill or copy: it has no
        // byte to repeat. Stops at 4096 values or at the end of the input; the rest stays zero.
        size_t n_out = 0;
        uint64_t i = o;
        out.fill(0);
        while (n_out < kTexels && i < alpha.size()) {
            const uint8_t control = alpha[i++];
            const size_t n = control & 0x7F;
            if (n == 0) continue;
            if (control & 0x80) {
                if (i >= alpha.size()) break;
                const uint8_t fill = alpha[i++];
                const size_t run = std::min(n, kTexels - n_out);
                std::fill_n(out.begin() + std::ptrdiff_t(n_out), run, fill);
                n_out += run;
            } else {
                const size_t copy = std::min<uint64_t>({n, kTexels - n_out, alpha.size() - i});
                std::copy_n(alpha.begin() + std::ptrdiff_t(i), copy, out.begin() + std::ptrdiff_t(n_out));
                n_out += copy;
                i += copy;
            }
        }
        return true;
    }
    if (big_alpha) {
        if (o + kTexels > alpha.size()) return false;
        std::copy_n(alpha.begin() + std::ptrdiff_t(o), kTexels, out.begin());
        return true;
    }
    if (o + 2048 > alpha.size()) return false;
    for (size_t b = 0; b < 2048; ++b) {
        const uint8_t v = alpha[o + b];
        out[2 * b] = uint8_t((v & 0x0F) * 17);  // low nibble first
        out[2 * b + 1] = uint8_t((v >> 4) * 17);
    }
    return true;
}

CombinedAlphaMap::CombinedAlphaMap(const McnkChunk& chunk, bool big, bool fix)
    : data(kTexels * 4), big_alpha(big), fix_edges(fix) {
    // Channels are decoded apart and interleaved once at the end.
    std::array<std::array<uint8_t, kTexels>, 4> planes;
    planes[0].fill(0);
    planes[1].fill(0);
    planes[2].fill(0);
    planes[3].fill(255);
    const size_t layer_count = chunk.layers && chunk.alpha ? chunk.layers->size() : 0;
    for (size_t k = 1; k < layer_count; ++k) {
        // A layer beyond the fourth alpha layer writes nothing; a layer whose data is missing still
        // uses up its channel.
        channel = uint32_t(std::min<size_t>(k - 1, 4));
        row = col = 0;
        if (channel >= 4) continue;
        auto& values = planes[channel];
        std::array<uint8_t, kTexels> decoded;
        if (!decode_layer(*chunk.alpha, (*chunk.layers)[k], big_alpha, decoded)) continue;
        values = decoded;
        // Every value is written in row-major order, so the edge fix (column 63 repeats the column
        // 62 just written, row 63 repeats row 62) is the same as fixing the decoded map.
        if (fix_edges) {
            for (size_t r = 0; r < 64; ++r) values[r * 64 + 63] = values[r * 64 + 62];
            std::copy_n(values.begin() + 62 * 64, 64, values.begin() + 63 * 64);
        }
    }
    uint8_t* out = data.data();
    for (size_t t = 0; t < kTexels; ++t) {
        out[4 * t] = planes[0][t];
        out[4 * t + 1] = planes[1][t];
        out[4 * t + 2] = planes[2][t];
        out[4 * t + 3] = planes[3][t];
    }
}

}  // namespace quarnel_adt::combined_alpha

#include "quarnel_adt/combined_alpha.hpp"

#include <algorithm>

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

CombinedAlphaMap::CombinedAlphaMap(const McnkChunk& chunk, bool big, bool fix)
    : data(kTexels * 4, 0), big_alpha(big), fix_edges(fix) {
    for (size_t i = 3; i < data.size(); i += 4) data[i] = 255;
    if (!chunk.layers || !chunk.alpha) return;
    const std::vector<uint8_t>& alpha = *chunk.alpha;
    const auto& layers = *chunk.layers;
    for (size_t k = 1; k < layers.size(); ++k) {
        channel = uint32_t(std::min<size_t>(k - 1, 4));
        row = col = 0;
        const uint64_t o = layers[k].offset_in_mcal;
        if (layers[k].flags & kCompressed) {
            std::vector<uint8_t> out;
            out.reserve(kTexels);
            uint64_t i = o;
            while (out.size() < kTexels && i < alpha.size()) {
                const uint8_t control = alpha[i++];
                const size_t n = control & 0x7F;
                if (control & 0x80) {
                    if (i >= alpha.size()) break;
                    const uint8_t fill = alpha[i++];
                    out.insert(out.end(), std::min(n, kTexels - out.size()), fill);
                } else {
                    const size_t copy = std::min<uint64_t>({n, kTexels - out.size(), alpha.size() - i});
                    out.insert(out.end(), alpha.begin() + std::ptrdiff_t(i), alpha.begin() + std::ptrdiff_t(i + copy));
                    i += copy;
                    if (copy < n && i >= alpha.size()) break;
                }
            }
            out.resize(kTexels, 0);
            for (size_t t = 0; t < kTexels; ++t) write(uint32_t(t / 64), uint32_t(t % 64), out[t]);
        } else if (big_alpha) {
            if (o + kTexels <= alpha.size())
                for (size_t t = 0; t < kTexels; ++t) write(uint32_t(t / 64), uint32_t(t % 64), alpha[o + t]);
        } else if (o + 2048 <= alpha.size()) {
            for (size_t b = 0; b < 2048; ++b) {
                const uint8_t v = alpha[o + b];
                if (!set_next(uint8_t((v & 0x0F) * 17))) break;
                if (!set_next(uint8_t((v >> 4) * 17))) break;
            }
        }
    }
}

}  // namespace quarnel_adt::combined_alpha

// The alpha maps of one terrain chunk's layers combined into a single 64 x 64 four-channel image:
// channel k - 1 holds layer k (the first layer has no map), decoded from compressed runs or from
// 8-bit or 4-bit uncompressed maps.
#pragma once

#include <cstdint>
#include <vector>

#include "quarnel_adt/adt.hpp"

namespace quarnel_adt::combined_alpha {

class CombinedAlphaMap {
public:
    CombinedAlphaMap(const McnkChunk& chunk, bool big_alpha, bool fix_edges);

    // Writes one value at the write position of the current channel and advances; false once the
    // row reaches 64.
    bool set_next(uint8_t value);

    // 64 rows x 64 columns x 4 channels: byte index row * 256 + column * 4 + channel.
    std::vector<uint8_t> data;
    uint32_t col = 0;
    uint32_t row = 0;
    uint32_t channel = 0;
    bool big_alpha = false;
    bool fix_edges = false;

private:
    void write(uint32_t r, uint32_t c, uint8_t value);
};

}  // namespace quarnel_adt::combined_alpha

namespace quarnel_adt {
using combined_alpha::CombinedAlphaMap;
}

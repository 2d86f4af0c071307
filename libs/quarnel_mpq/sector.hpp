// Sector codecs. The archives of the served game compress each sector with zlib (codec byte 0x02);
// every other codec, the imploded one included, is refused by name.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "quarnel_mpq/error.hpp"

namespace quarnel_mpq {

// One zlib inflate state, reset between sectors rather than rebuilt for each.
struct Inflated;

class Inflater {
public:
    Inflater();
    ~Inflater();
    Inflater(Inflater&&) noexcept;
    Inflater& operator=(Inflater&&) noexcept;

    struct State;

private:
    friend Result<Inflated> decompress(uint8_t, std::span<const uint8_t>, uint64_t, std::string_view,
                                       std::vector<uint8_t>&, Inflater&);
    std::unique_ptr<State> state_;
};

struct Inflated {
    uint64_t produced = 0;  // bytes appended
};

// Decodes `data` under `codec` and appends at most `expected` bytes to `out`, reading no further
// into a stream once it has produced them; answers how many it appended (the caller judges it).
Result<Inflated> decompress(uint8_t codec, std::span<const uint8_t> data, uint64_t expected, std::string_view name,
                            std::vector<uint8_t>& out, Inflater& inflater);

}  // namespace quarnel_mpq

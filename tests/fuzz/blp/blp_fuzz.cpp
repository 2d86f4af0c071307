// Feeds arbitrary bytes to both BLP decoders and decodes every kept DXT level again.
#include <cstddef>
#include <cstdint>

#include "quarnel_blp/decode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quarnel_blp;
    const std::span<const uint8_t> bytes(data, size);
    auto decoded = decode(bytes);
    auto native = decode_native(bytes);
    if (bool(decoded) != bool(native)) __builtin_trap();
    if (!native) return 0;
    for (const auto& level : native->levels) {
        const auto rgba = decode_level(native->format, level.width, level.height, level.data);
        if (rgba.size() != size_t(level.width) * level.height * 4) __builtin_trap();
    }
    return 0;
}

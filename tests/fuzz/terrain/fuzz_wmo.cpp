// WMO root or group bytes through the chunk reader.
#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

#include "quarnel_wmo/wmo.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    auto parsed = quarnel_wmo::parse_wmo(bytes);
    if (!parsed) return 0;
    if (auto* g = std::get_if<quarnel_wmo::WmoGroup>(&*parsed); g && g->liquid) {
        const auto& l = *g->liquid;
        if (l.heights.size() != uint64_t(l.x_verts) * l.y_verts) __builtin_trap();
    }
    return 0;
}

// Identities of the frame tree's regions, as the program's text code keys what it remembers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace quarnel_ui::widget {

// One region (a font string, say) of the frame tree; equal handles denote the same region.
struct RegionHandle {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool operator==(const RegionHandle&) const = default;
};

}  // namespace quarnel_ui::widget

template <>
struct std::hash<quarnel_ui::widget::RegionHandle> {
    size_t operator()(const quarnel_ui::widget::RegionHandle& h) const noexcept {
        return std::hash<uint64_t>{}((uint64_t(h.index) << 32) | h.generation);
    }
};

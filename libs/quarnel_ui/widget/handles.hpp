// The small copyable names of the frame tree's records: a slot index and the slot's generation.
// A handle stays a plain value; whether it still names something is the arena's question.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace quarnel_ui::widget {

// One region (a texture or a font string) of the frame tree; equal handles denote the same region.
struct RegionHandle {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool operator==(const RegionHandle&) const = default;
};

// One frame of the frame tree; equal handles denote the same frame.
struct FrameHandle {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool operator==(const FrameHandle&) const = default;
};

}  // namespace quarnel_ui::widget

template <>
struct std::hash<quarnel_ui::widget::RegionHandle> {
    size_t operator()(const quarnel_ui::widget::RegionHandle& h) const noexcept {
        return std::hash<uint64_t>{}((uint64_t(h.index) << 32) | h.generation);
    }
};

template <>
struct std::hash<quarnel_ui::widget::FrameHandle> {
    size_t operator()(const quarnel_ui::widget::FrameHandle& h) const noexcept {
        return std::hash<uint64_t>{}((uint64_t(h.index) << 32) | h.generation);
    }
};

// The shared light buffer every world shader reads (std430, 16-byte rows of four 32-bit values):
// the lighting prefix and point lights, the light probes, the per-rig tables, material-animation
// rows, water clips and bone palettes. One owner creates it cleared and hands each writer its own
// region; a write that would leave its region is refused, so one subsystem cannot overwrite
// another's rows.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/error.hpp"
#include "engine/render/gpu/device.hpp"

namespace quarnel_assets::materials {

inline constexpr uint64_t kRowBytes = 16;

// Named rows of the lighting prefix.
namespace light_row {
inline constexpr uint32_t ambient = 0, diffuse = 1, sun = 2, specular = 3, fog_color = 4, fog_params = 5, sh_c10_r = 6,
                          sh_c10_g = 7, sh_c10_b = 8, sh_c13_r = 9, sh_c13_g = 10, sh_c13_b = 11, sh_c16 = 12, water = 13,
                          grade = 17, wmo_fog_color = 18, wmo_fog_params = 19, point_count = 20, points = 21;
inline constexpr uint32_t prefix_rows = 21;
inline constexpr uint32_t max_points = 256;
}  // namespace light_row

enum class LightRegion : uint8_t { Prefix, Points, PropProbes, RigTable, RigTint, RigOrigin, MatAnim, WaterClip, Palettes };

struct RegionSpan {
    uint64_t offset = 0, size = 0;
    std::string_view name;  // the member name the shaders use
};

inline constexpr std::array<RegionSpan, 9> kLightRegions{{
    {0, 336, "light_ambient"},
    {336, 8192, "points"},
    {8528, 917504, "prop_probes"},
    {926032, 8192, "rig_table"},
    {934224, 8192, "rig_tint"},
    {942416, 32768, "rig_origin"},
    {975184, 32768, "matanim"},
    {1007952, 16384, "water_clip"},
    {1024336, 6291456, "palettes"},
}};
inline constexpr uint64_t kLightBufferBytes = 7315792;
static_assert(kLightRegions.back().offset + kLightRegions.back().size == kLightBufferBytes);

constexpr const RegionSpan& region(LightRegion r) { return kLightRegions[size_t(r)]; }

// The GPU buffer labelled "game_shared_light". Not copyable: every writer goes through the one owner.
class SharedLightBuffer {
public:
    // Makes the buffer and clears it (GL leaves a new buffer's contents undefined).
    static engine::Result<SharedLightBuffer> create(engine::gpu::Device& device);

    // Writes `bytes` at `offset` inside `r` (offset relative to the region's start).
    engine::Result<void> write(LightRegion r, uint64_t offset, std::span<const uint8_t> bytes);
    // One write from the start of `first` that may run on through the regions after it up to the
    // end of `last` (the lighting prefix and the point rows go up together).
    engine::Result<void> write_through(LightRegion first, LightRegion last, std::span<const uint8_t> bytes);
    // Rows of a region, starting at row `first` of it.
    engine::Result<void> write_rows(LightRegion r, uint32_t first, std::span<const glm::vec4> rows);

    const engine::gpu::Buffer& buffer() const { return buffer_; }

    SharedLightBuffer(SharedLightBuffer&&) = default;
    SharedLightBuffer& operator=(SharedLightBuffer&&) = default;

private:
    SharedLightBuffer(engine::gpu::Device& d, engine::gpu::Buffer b) : device_(&d), buffer_(std::move(b)) {}
    engine::gpu::Device* device_;
    engine::gpu::Buffer buffer_;
};

}  // namespace quarnel_assets::materials

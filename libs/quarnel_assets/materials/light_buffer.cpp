/*
 * Creates the shared light buffer and guards writes into it. Callers address a region by name with
 * an offset relative to its start; the table in the header turns that into a position in the
 * buffer, and a range that does not fit returns an error before anything is queued. write_rows
 * goes through write and so shares its check.
 */
#include "quarnel_assets/materials/light_buffer.hpp"

#include <vector>

namespace quarnel_assets::materials {

engine::Result<SharedLightBuffer> SharedLightBuffer::create(engine::gpu::Device& device) {
    auto b = device.buffer("game_shared_light", kLightBufferBytes, engine::gpu::Storage | engine::gpu::CopyDst);
    if (!b) {
        engine::Error e = b.error();
        e.context("shared light buffer");
        return std::unexpected(std::move(e));
    }
    // Cleared once so that regions nobody has written yet read as zero (no tint, no clip, row 0 of
    // the material animation all zero) rather than whatever the driver left there.
    const std::vector<uint8_t> zeros(kLightBufferBytes, 0);
    if (auto w = device.queue().write_buffer(*b, 0, zeros); !w) {
        engine::Error e = w.error();
        e.context("clearing the shared light buffer");
        return std::unexpected(std::move(e));
    }
    return SharedLightBuffer(device, std::move(*b));
}

engine::Result<void> SharedLightBuffer::write(LightRegion r, uint64_t offset, std::span<const uint8_t> bytes) {
    const RegionSpan& s = region(r);
    // Testing the offset first keeps the subtraction from wrapping: in the 8192-byte rig_table,
    // offset 8190 leaves 2 bytes, so 16 are refused.
    if (offset > s.size || bytes.size() > s.size - offset)
        return engine::failf("light buffer region {}: {} bytes at {} leave its {} bytes", s.name, bytes.size(), offset, s.size);
    return device_->queue().write_buffer(buffer_, s.offset + offset, bytes);
}

engine::Result<void> SharedLightBuffer::write_through(LightRegion first, LightRegion last,
                                                     std::span<const uint8_t> bytes) {
    const RegionSpan& a = region(first);
    const RegionSpan& b = region(last);
    // From Prefix to Points the limit is 336 + 8192 - 0 = 8528 bytes. The order test comes first
    // because reversed regions could wrap the subtraction.
    if (size_t(last) < size_t(first) || bytes.size() > b.offset + b.size - a.offset)
        return engine::failf("light buffer regions {}..{}: {} bytes leave them", a.name, b.name, bytes.size());
    return device_->queue().write_buffer(buffer_, a.offset, bytes);
}

engine::Result<void> SharedLightBuffer::write_rows(LightRegion r, uint32_t first, std::span<const glm::vec4> rows) {
    // Widened before multiplying so that a large row number cannot overflow 32 bits; row 2 starts
    // at byte 32.
    return write(r, uint64_t(first) * kRowBytes, {reinterpret_cast<const uint8_t*>(rows.data()), rows.size() * kRowBytes});
}

}  // namespace quarnel_assets::materials

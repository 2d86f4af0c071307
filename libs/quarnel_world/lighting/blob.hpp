// A self-contained light record for off-world model scenes (portraits, interface model tiles,
// pre-game scenes) that must not see the world's light: its own prefix rows, point lights and one
// probe, written into a buffer of the shared light buffer's size so the same shaders bind it.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/error.hpp"
#include "engine/render/gpu/device.hpp"
#include "quarnel_world/lighting/sh.hpp"

namespace quarnel_world::lighting::blob {

struct LightBlob {
    std::optional<sh::Probe> probe_rows;
    std::array<glm::vec4, 21> rows{};
    std::vector<glm::vec4> points;  // two rows per light

    // The model scene's prefix: its sun and ambient, no specular, fog off out to 10000 yards.
    static LightBlob model(glm::vec3 ambient, glm::vec3 diffuse, glm::vec3 sun_dir);
    // Adds a point light (colour clamped below at 0); past 256 lights the rest are dropped.
    static LightBlob point(LightBlob blob, glm::vec3 position, float range, glm::vec3 colour);
    static LightBlob probe(LightBlob blob, glm::vec3 ambient, std::span<const sh::LightSample> samples);
    // The probe's constant terms, black without a probe.
    static glm::vec3 probe_dc(const LightBlob& blob);

    static engine::Result<engine::gpu::Buffer> create(engine::gpu::Device& device, std::string label);
    // The rows and points at 0 in one write, the probe at slot 0 of the probe region.
    static engine::Result<void> write(const LightBlob& blob, engine::gpu::Queue& queue, const engine::gpu::Buffer& buffer);

    // The bytes `write` puts at offset 0.
    std::vector<uint8_t> head_bytes() const;
};

}  // namespace quarnel_world::lighting::blob

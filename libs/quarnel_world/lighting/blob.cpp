/*
 * Builds a light record by value and uploads it to a buffer. model starts a fresh record, so it
 * comes first; point and probe each take a record and return the extended one, which lets the
 * calls be chained. create makes the zeroed buffer that write then fills.
 */
#include "quarnel_world/lighting/blob.hpp"

#include <cstring>

#include "engine/core/log.hpp"
#include "quarnel_assets/materials/light_buffer.hpp"
#include "quarnel_world/lighting/global_light.hpp"
#include "quarnel_world/lighting/prop_probes.hpp"

namespace quarnel_world::lighting::blob {

LightBlob LightBlob::model(glm::vec3 ambient, glm::vec3 diffuse, glm::vec3 sun_dir) {
    LightBlob b;
    b.rows = global_light::pack_model_core_rows(ambient, diffuse, sun_dir);
    // The packed rows replace the whole array, so these overrides have to follow them.
    b.rows[3] = glm::vec4(0, 0, 0, 20.0f);
    b.rows[4] = glm::vec4(0);
    b.rows[5] = glm::vec4(0, 10000.0f, 0, 10000.0f);
    return b;
}

LightBlob LightBlob::point(LightBlob b, glm::vec3 position, float range, glm::vec3 colour) {
    // Each light takes two vectors, hence the doubled limit. A light past it leaves the record
    // unchanged apart from the warning.
    if (b.points.size() >= 2 * global_light::kMaxPoints) {
        engine::log::warn(engine::log::Target{"quarnel_world::lighting::blob"},
                          "light blob: over 256 point lights — dropping the rest");
        return b;
    }
    b.points.push_back(glm::vec4(position, range));
    b.points.push_back(glm::vec4(global_light::commit_raw(colour), 0.0f));
    // The light count lives in the last prefix row and must follow every push: six vectors give 3.
    b.rows[20].x = float(b.points.size() / 2);
    return b;
}

LightBlob LightBlob::probe(LightBlob b, glm::vec3 ambient, std::span<const sh::LightSample> samples) {
    b.probe_rows = sh::prop_probe_coeffs(ambient, samples);
    return b;
}

glm::vec3 LightBlob::probe_dc(const LightBlob& b) {
    if (!b.probe_rows) return glm::vec3(0);
    return {(*b.probe_rows)[0].w, (*b.probe_rows)[1].w, (*b.probe_rows)[2].w};
}

engine::Result<engine::gpu::Buffer> LightBlob::create(engine::gpu::Device& device, std::string label) {
    auto b = device.buffer(std::move(label), quarnel_assets::materials::kLightBufferBytes,
                           engine::gpu::Storage | engine::gpu::CopyDst);
    if (!b) return b;
    // GL leaves a new buffer's contents undefined; the regions a blob never writes must read zero.
    const std::vector<uint8_t> zeros(quarnel_assets::materials::kLightBufferBytes, 0);
    if (auto w = device.queue().write_buffer(*b, 0, zeros); !w) return std::unexpected(w.error());
    return b;
}

// The 21 rows take 336 bytes and each light 32 more, so two lights make 400 bytes, with the points
// starting at 336.
std::vector<uint8_t> LightBlob::head_bytes() const {
    std::vector<uint8_t> out((rows.size() + points.size()) * sizeof(glm::vec4));
    std::memcpy(out.data(), rows.data(), rows.size() * sizeof(glm::vec4));
    if (!points.empty()) std::memcpy(out.data() + rows.size() * sizeof(glm::vec4), points.data(), points.size() * sizeof(glm::vec4));
    return out;
}

engine::Result<void> LightBlob::write(const LightBlob& b, engine::gpu::Queue& queue, const engine::gpu::Buffer& buffer) {
    if (auto w = queue.write_buffer(buffer, 0, b.head_bytes()); !w) return w;
    // Without a probe the region keeps what it held: the zeros from create, or the probe of an
    // earlier write.
    if (!b.probe_rows) return {};
    const auto* p = reinterpret_cast<const uint8_t*>(b.probe_rows->data());
    return queue.write_buffer(buffer, prop_probes::kProbeRegionOffset, std::span<const uint8_t>(p, prop_probes::kProbeBytes));
}

}  // namespace quarnel_world::lighting::blob

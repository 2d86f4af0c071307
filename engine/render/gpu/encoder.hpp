// Command encoding, WebGPU-style: render passes over colour and depth attachments, with clears,
// viewport, scissor, bind groups and draws. GL runs the commands as they are encoded; a pass's end
// resolves its multisampled attachments into their resolve targets.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/error.hpp"
#include "engine/render/gpu/pipeline.hpp"
#include "engine/render/gpu/resources.hpp"

namespace engine::gpu {

struct DeviceImpl;

struct BufferBinding {
    const Buffer* buffer = nullptr;
    URange range;
    bool storage = false;  // a storage block, else a uniform block
    bool dynamic = false;  // takes the next dynamic offset of set_bind_group
};

struct BindEntry {
    uint32_t binding = 0;
    std::variant<BufferBinding, const TextureView*, const Sampler*> resource;
};

// The resources of one bind group. It must outlive the draws of the passes it is set on.
struct BindGroup {
    std::vector<BindEntry> entries;
};

struct ColorAttachment {
    const TextureView* view = nullptr;
    const TextureView* resolve = nullptr;  // multisampled view: resolved here at the pass's end
    std::optional<glm::vec4> clear;        // none: keep the contents
};

struct DepthAttachment {
    const TextureView* view = nullptr;
    std::optional<float> clear;  // reverse-Z clears to 0
    bool store = true;
};

class RenderPass {
public:
    RenderPass(RenderPass&&) noexcept;
    RenderPass& operator=(RenderPass&&) noexcept;
    ~RenderPass();

    void set_pipeline(const Pipeline& p);
    void set_bind_group(uint32_t group, const BindGroup& g, std::span<const uint32_t> dynamic_offsets = {});
    void set_vertex_buffer(uint32_t slot, const Buffer& b, uint64_t offset = 0);
    void set_index_buffer(const Buffer& b, uint64_t offset, bool u32 = true);
    // Top-left origin, in pixels of the attachments.
    void set_viewport(FRect r, float min_depth = 0, float max_depth = 1);
    void set_scissor(URect r);
    void draw(uint32_t vertices, uint32_t instances = 1, uint32_t first_vertex = 0, uint32_t first_instance = 0);
    void draw_indexed(uint32_t indices, uint32_t first_index = 0, int32_t base_vertex = 0, uint32_t instances = 1,
                      uint32_t first_instance = 0);

    uint32_t width() const { return w_; }
    uint32_t height() const { return h_; }
    // Draws dropped because no pipeline was set.
    uint32_t skipped_draws() const { return skipped_; }

private:
    friend class Encoder;
    RenderPass() = default;
    bool prepare_draw();
    void end();

    DeviceImpl* dev_ = nullptr;
    uint32_t fbo_ = 0, w_ = 0, h_ = 0;
    struct Resolve {
        const TextureView *src, *dst;
        uint32_t index;
    };
    std::vector<Resolve> resolves_;
    bool depth_store_ = true, has_depth_ = false;
    const Pipeline* pipeline_ = nullptr;
    struct GroupSlot {
        const BindGroup* group = nullptr;
        std::array<uint32_t, 8> offsets{};
        uint32_t n_offsets = 0;
    };
    std::array<GroupSlot, 8> groups_{};
    uint32_t groups_dirty_ = 0;
    struct VertexSlot {
        uint32_t buffer = 0;
        uint64_t offset = 0;
    };
    std::array<VertexSlot, 8> vertex_{};
    bool vertex_dirty_ = false;
    uint32_t index_buffer_ = 0;
    uint64_t index_offset_ = 0;
    bool index_u32_ = true;
    uint32_t skipped_ = 0;
    bool ended_ = true;
    uint32_t query_ = 0;  // GL timer query while the pass is timed
    std::string label_;
};

class Encoder {
public:
    // Fails when the attachments differ in size or sample count, or a resolve target does not fit.
    Result<RenderPass> begin_pass(std::string label, std::span<const ColorAttachment> colors,
                                  std::optional<DepthAttachment> depth = std::nullopt);
    void end_pass(RenderPass& pass);

private:
    friend class Device;
    DeviceImpl* dev_ = nullptr;
};

}  // namespace engine::gpu

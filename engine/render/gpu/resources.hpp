// RAII owners of the GL objects behind buffers, textures, texture views and samplers. Each owns one
// GL name and deletes it when dropped; the device must still be alive then (drop resources before
// the device). Move-only. The names are plain integers so that no GL header is needed here.
#pragma once

#include <cstdint>
#include <string>

#include "engine/render/gpu/types.hpp"

namespace engine::gpu {

class Device;

class Buffer {
public:
    Buffer() = default;
    Buffer(Buffer&& o) noexcept { *this = std::move(o); }
    Buffer& operator=(Buffer&& o) noexcept;
    ~Buffer();

    bool valid() const { return name_ != 0; }
    uint64_t size() const { return size_; }
    uint32_t usage() const { return usage_; }
    const std::string& label() const { return label_; }
    uint32_t gl_name() const { return name_; }
    // The CPU's view of a buffer made by Device::mapped_buffer (null for others): writes land in the
    // buffer directly, and the GPU sees them without a flush.
    uint8_t* mapped() const { return mapped_; }

private:
    friend class Device;
    uint32_t name_ = 0;
    uint64_t size_ = 0;
    uint32_t usage_ = 0;
    uint8_t* mapped_ = nullptr;
    std::string label_;
};

// A point in the GPU's command stream: signalled once the GPU has done everything before it.
class Fence {
public:
    Fence() = default;
    Fence(Fence&& o) noexcept { *this = std::move(o); }
    Fence& operator=(Fence&& o) noexcept;
    ~Fence();

    bool valid() const { return sync_ != nullptr; }
    // Waits until the GPU passed the fence (true), or gives up after `timeout_ns` (false).
    bool wait(uint64_t timeout_ns = 1'000'000'000) const;

private:
    friend class Device;
    void* sync_ = nullptr;  // GLsync
};

class Texture {
public:
    Texture() = default;
    Texture(Texture&& o) noexcept { *this = std::move(o); }
    Texture& operator=(Texture&& o) noexcept;
    ~Texture();

    bool valid() const { return name_ != 0; }
    const TextureDesc& desc() const { return desc_; }
    Format format() const { return desc_.fmt; }
    uint32_t width(uint32_t mip = 0) const;
    uint32_t height(uint32_t mip = 0) const;
    uint32_t gl_name() const { return name_; }
    uint32_t gl_target() const { return target_; }

private:
    friend class Device;
    uint32_t name_ = 0, target_ = 0;
    TextureDesc desc_;
};

// Which part of a texture a view shows, and as what.
struct ViewDesc {
    // Shows an RGBA8Srgb texture as RGBA8: reads and writes then move the stored bytes unchanged.
    bool as_unorm = false;
    uint32_t base_mip = 0, mips = 0;      // 0 mips: to the last level
    uint32_t base_layer = 0, layers = 0;  // 0 layers: to the last layer
    // Array view or not; by default an array texture seen whole is an array, one layer is 2-D.
    std::optional<bool> array;

    // The stored bytes of an sRGB texture, unconverted.
    static ViewDesc unorm() {
        ViewDesc d;
        d.as_unorm = true;
        return d;
    }
};

class TextureView {
public:
    TextureView() = default;
    TextureView(TextureView&& o) noexcept { *this = std::move(o); }
    TextureView& operator=(TextureView&& o) noexcept;
    ~TextureView();

    bool valid() const { return name_ != 0; }
    Format format() const { return fmt_; }
    uint32_t width() const { return w_; }   // of the view's first level
    uint32_t height() const { return h_; }
    uint32_t samples() const { return samples_; }
    uint32_t layers() const { return layers_; }
    uint32_t gl_name() const { return name_; }
    uint32_t gl_target() const { return target_; }

private:
    friend class Device;
    uint32_t name_ = 0, target_ = 0;
    Format fmt_ = Format::RGBA8;
    uint32_t w_ = 0, h_ = 0, samples_ = 1, layers_ = 1;
};

class Sampler {
public:
    Sampler() = default;
    Sampler(Sampler&& o) noexcept { *this = std::move(o); }
    Sampler& operator=(Sampler&& o) noexcept;
    ~Sampler();

    bool valid() const { return name_ != 0; }
    const SamplerDesc& desc() const { return desc_; }
    uint32_t gl_name() const { return name_; }

private:
    friend class Device;
    uint32_t name_ = 0;
    SamplerDesc desc_;
};

}  // namespace engine::gpu

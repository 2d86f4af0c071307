// The GPU device: an OpenGL 4.5 core context on a window, shaped like a WebGPU device. It creates
// buffers, textures, views and samplers, owns the queue (writes, copies, readback) and hands out
// encoders. Conventions: reverse-Z (depth cleared to 0, greater-or-equal test) and a top-left origin
// (rows, viewports, scissors and fragment coordinates count from the top); texel row 0 is the top
// row. Everything runs on the thread that created the device.
#pragma once

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/error.hpp"
#include "engine/render/gpu/resources.hpp"

namespace engine::platform {
class NativeWindow;
}

namespace engine::gpu {

class Encoder;
struct DeviceImpl;

struct Caps {
    // Supported sample counts of a format as a render target, ascending, 1 first.
    std::vector<uint32_t> samples(Format f) const;
    bool bc = false;                 // BC1–3 (S3TC) textures
    uint32_t max_layers = 256;       // array layers
    uint32_t max_texture_size = 2048;
    uint32_t ubo_align = 256;        // offset alignment of uniform bindings
    uint32_t ssbo_align = 256;
    uint64_t max_ubo_size = 16384, max_ssbo_size = 1u << 27;
    float max_anisotropy = 1;
    std::vector<std::vector<uint32_t>> sample_counts;  // indexed by Format
};

struct AdapterInfo {
    std::string name, backend = "Gl", driver, vendor;
    bool timestamps = false;
};

struct DeviceDesc {
    // Collects the driver's error messages (take_errors); costs a little speed.
    bool debug = false;
};

class Queue {
public:
    Result<void> write_buffer(const Buffer& b, uint64_t offset, std::span<const uint8_t> data);
    // Writes one rectangle of one level and layer. Compressed formats take whole 4 × 4 blocks: the
    // rectangle must start on a block and end on one or at the level's edge.
    Result<void> write_texture(const Texture& t, uint32_t mip, uint32_t layer, URect r, std::span<const uint8_t> data);
    // Copies `mips` levels of one layer into a layer of another texture of the same format and size.
    Result<void> copy_texture(const Texture& src, uint32_t src_layer, const Texture& dst, uint32_t dst_layer,
                              uint32_t mips = 1);
    // The bytes of one level and layer, rows top first, tightly packed (whole blocks when
    // compressed). Multisampled textures cannot be read: resolve them first.
    Result<std::vector<uint8_t>> read_texture(const Texture& t, uint32_t mip = 0, uint32_t layer = 0);
    // Hands the queued work to the driver.
    void submit();
    // Waits until the GPU has done all the work queued so far.
    void wait_idle();

private:
    friend class Device;
    DeviceImpl* dev_ = nullptr;
};

class Device;

// Data the CPU writes afresh every frame (per-draw data): one mapped buffer cut into `regions`
// parts used in turn, each fenced at the end of the frame that wrote it, so a frame writes while
// the GPU may still read the frames before it, with no copy and no stall in the driver.
class RingBuffer {
public:
    explicit RingBuffer(uint32_t regions = 3) : regions_(std::max(regions, 1u)) {}

    // The region of this frame, at least `size` bytes (holding what an earlier frame left): waits
    // until the GPU is done with its last use. Grows the buffer (a new one, the old one released) when `size` does not fit.
    Result<std::span<uint8_t>> begin_frame(Device& device, uint64_t size);
    // After the frame's commands that read the region.
    void end_frame(Device& device);

    const Buffer& buffer() const { return buffer_; }
    // Where this frame's region starts in the buffer, and its size.
    uint64_t offset() const { return uint64_t(current_) * region_size_; }
    uint64_t region_size() const { return region_size_; }

private:
    Buffer buffer_;
    std::vector<Fence> fences_;
    uint32_t regions_, current_ = 0;
    uint64_t region_size_ = 0;
    bool open_ = false;
};

class Device {
public:
    // Creates the GL context on the window (and makes it current). Fails when the driver has no
    // 4.5 core profile.
    static Result<Device> create(platform::NativeWindow& window, const DeviceDesc& desc = {});
    Device(Device&&) noexcept;
    Device& operator=(Device&&) noexcept;
    ~Device();

    const Caps& caps() const;
    const AdapterInfo& info() const;

    // Buffers start zero-filled.
    Result<Buffer> buffer(std::string label, uint64_t size, uint32_t usage);
    // A zero-filled buffer mapped for writing for its whole life (Buffer::mapped). The CPU must not
    // write a part the GPU may still be reading: fence its use (RingBuffer does).
    Result<Buffer> mapped_buffer(std::string label, uint64_t size, uint32_t usage);
    // A fence after the commands issued so far.
    Fence fence();
    // Textures start cleared (zero texels, depth 0). `levels` optionally supplies the data of each
    // mip level, level 0 first; each holds all layers of the level one after the other.
    Result<Texture> texture(const TextureDesc& desc, std::span<const std::span<const uint8_t>> levels = {});
    Result<TextureView> view(const Texture& t, const ViewDesc& desc = {});
    Sampler sampler(const SamplerDesc& desc);

    Queue& queue();
    Encoder encoder();

    // Copies the view (single-sampled, first level) to the window's back buffer, turned upright
    // for the window, and shows it. The bytes are copied unchanged.
    void present(const TextureView& output);
    // Applies the window's present mode (vertical sync or not).
    void set_vsync(bool on);

    // GPU time of every render pass (by its label) while armed; needs timer queries.
    void set_pass_timing(bool armed);
    bool pass_timing() const;
    // The pass times measured since the last call whose results have arrived, in milliseconds.
    std::vector<std::pair<std::string, double>> collect_pass_times();

    // The driver's error messages since the last call (only with DeviceDesc::debug).
    std::vector<std::string> take_errors();
    // Draw calls issued to the driver since the device was made.
    uint64_t draw_calls() const;

    DeviceImpl& impl() const { return *impl_; }

private:
    explicit Device(std::unique_ptr<DeviceImpl> impl);
    std::unique_ptr<DeviceImpl> impl_;
};

}  // namespace engine::gpu

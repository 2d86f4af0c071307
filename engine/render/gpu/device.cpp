/*
 * Opens the OpenGL 4.5 context on an SDL window and creates, fills, copies and reads GPU objects
 * through it. Device::create records limits in Caps, and later calls check requests against them
 * and return an error before GL sees a bad value. Device owns the DeviceImpl that the queue, the
 * encoders and the debug callback point to. RingBuffer adds per-frame upload memory, guarded by
 * fences between begin_frame and end_frame. GL calls act on the calling thread's current context,
 * so this one must be current there.
 */
#include "engine/render/gpu/device.hpp"

#include <algorithm>
#include <bit>
#include <limits>

#include <SDL2/SDL.h>

#include "engine/platform/native.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/gpu/encoder.hpp"
#include "engine/render/gpu/gl_impl.hpp"

namespace engine::gpu {

namespace {

// Keeps only errors and high-severity messages. user is the DeviceImpl registered in
// Device::create, and the texts wait in its errors list until take_errors.
void GLAPIENTRY on_debug_message(GLenum source, GLenum type, GLuint, GLenum severity, GLsizei, const GLchar* message,
                                 const void* user) {
    if (type != GL_DEBUG_TYPE_ERROR && severity != GL_DEBUG_SEVERITY_HIGH) return;
    // Shader build failures reach the pipeline cache through the build log.
    if (source == GL_DEBUG_SOURCE_SHADER_COMPILER) return;
    auto* dev = static_cast<DeviceImpl*>(const_cast<void*>(user));
    // A runaway stream of errors must not eat memory.
    if (dev->errors.size() < 256) dev->errors.emplace_back(message);
}

void label(GLenum kind, GLuint name, const std::string& text) {
    // GL rejects labels at or above its length limit, which is at least 256, so longer text is cut
    // to 255 bytes. The length is passed along, so no terminator is needed.
    if (!text.empty() && epoxy_has_gl_extension("GL_KHR_debug"))
        glObjectLabel(kind, name, GLsizei(std::min<size_t>(text.size(), 255)), text.data());
}

// Number of levels down to 1 x 1: for 1024 x 512 the larger side needs 11 bits, which gives 11
// levels.
uint32_t max_mips(uint32_t w, uint32_t h) { return uint32_t(std::bit_width(std::max(w, h))); }

// The zero start value is what a failed query returns.
GLint get_int(GLenum e) {
    GLint v = 0;
    glGetIntegerv(e, &v);
    return v;
}

// Must list the formats in the order of their enum values, because create pushes one sample list
// per entry and Caps::samples indexes those lists by the value.
constexpr Format all_formats[] = {Format::R8, Format::RG8, Format::RGBA8, Format::RGBA8Srgb, Format::RGBA16F,
                                  Format::Depth32F, Format::BC1, Format::BC2, Format::BC3};

// Lists the usable sample counts in ascending order, always with 1. If the driver reports 8, 4, 2
// and the limit is 4, the result is 1, 2, 4.
std::vector<uint32_t> query_samples(Format f) {
    std::vector<uint32_t> out{1};
    if (is_compressed(f)) return out;
    GLenum internal = gl_format(f).internal;
    GLint n = 0;
    // The first query asks how many counts there are, so that the second has room for all of them.
    glGetInternalformativ(GL_TEXTURE_2D_MULTISAMPLE, internal, GL_NUM_SAMPLE_COUNTS, 1, &n);
    if (n <= 0) return out;
    std::vector<GLint> counts(size_t(n), 0);
    glGetInternalformativ(GL_TEXTURE_2D_MULTISAMPLE, internal, GL_SAMPLES, n, counts.data());
    // The driver's limit for sampled textures can be lower than the counts a format reports, and
    // it differs for depth and colour.
    GLint limit = get_int(is_depth(f) ? GL_MAX_DEPTH_TEXTURE_SAMPLES : GL_MAX_COLOR_TEXTURE_SAMPLES);
    for (GLint c : counts)
        if (c > 1 && c <= limit) out.push_back(uint32_t(c));
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace

bool gl_current() { return SDL_GL_GetCurrentContext() != nullptr; }

std::vector<uint32_t> Caps::samples(Format f) const {
    auto i = size_t(f);
    // A format beyond the table counts as single-sampled only.
    return i < sample_counts.size() ? sample_counts[i] : std::vector<uint32_t>{1};
}

void DeviceImpl::drop_framebuffers() {
    for (auto& [key, fbo] : framebuffers) glDeleteFramebuffers(1, &fbo);
    framebuffers.clear();
}

// A failed creation can leave context null, and then there is nothing to delete. The GL objects go
// before the context that owns them.
DeviceImpl::~DeviceImpl() {
    if (context) {
        drop_framebuffers();
        for (auto& q : queries) glDeleteQueries(1, &q.query);
        if (empty_vao) glDeleteVertexArrays(1, &empty_vao);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
    }
}

Device::Device(std::unique_ptr<DeviceImpl> impl) : impl_(std::move(impl)) {}
// A move passes on the pointer only, so the DeviceImpl keeps its address and the raw pointers held
// by the queue, encoders and debug callback stay good.
Device::Device(Device&&) noexcept = default;
Device& Device::operator=(Device&&) noexcept = default;
Device::~Device() = default;

// The attributes must be set before the context is created, as SDL reads them at that point. The
// extension and limit queries below need the context to be current.
Result<Device> Device::create(platform::NativeWindow& window, const DeviceDesc& desc) {
    auto impl = std::make_unique<DeviceImpl>();
    impl->window = platform::sdl_window(window);
    impl->debug = desc.debug;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, desc.debug ? SDL_GL_CONTEXT_DEBUG_FLAG : 0);
    SDL_GLContext ctx = SDL_GL_CreateContext(impl->window);
    if (!ctx) return failf("gpu: no OpenGL 4.5 core context: {}", SDL_GetError());
    // Stored at once, so that each failure below frees the context through the DeviceImpl
    // destructor.
    impl->context = ctx;
    if (SDL_GL_MakeCurrent(impl->window, ctx) != 0) return failf("gpu: cannot use the OpenGL context: {}", SDL_GetError());
    // The version is ten times the major number plus the minor: 4.5 is 45, and 4.3 would be
    // refused.
    if (epoxy_gl_version() < 45) return failf("gpu: OpenGL 4.5 is needed, the driver has {}.{}", epoxy_gl_version() / 10, epoxy_gl_version() % 10);

    auto str = [](GLenum e) {
        // glGetString can return null, which becomes an empty string.
        const auto* s = reinterpret_cast<const char*>(glGetString(e));
        return std::string(s ? s : "");
    };
    impl->info.name = str(GL_RENDERER);
    impl->info.vendor = str(GL_VENDOR);
    impl->info.driver = str(GL_VERSION);
    impl->info.timestamps = epoxy_has_gl_extension("GL_ARB_timer_query");

    Caps& c = impl->caps;
    c.bc = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
    c.max_layers = uint32_t(get_int(GL_MAX_ARRAY_TEXTURE_LAYERS));
    c.max_texture_size = uint32_t(get_int(GL_MAX_TEXTURE_SIZE));
    // At least 1, so that a failed query cannot lead to a division by zero.
    c.ubo_align = uint32_t(std::max(1, get_int(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT)));
    c.ssbo_align = uint32_t(std::max(1, get_int(GL_SHADER_STORAGE_BUFFER_OFFSET_ALIGNMENT)));
    GLint64 v64 = 0;
    glGetInteger64v(GL_MAX_UNIFORM_BLOCK_SIZE, &v64);
    // A negative answer is cut to 0; converted directly, it would become a huge unsigned limit.
    c.max_ubo_size = uint64_t(std::max<GLint64>(v64, 0));
    glGetInteger64v(GL_MAX_SHADER_STORAGE_BLOCK_SIZE, &v64);
    c.max_ssbo_size = uint64_t(std::max<GLint64>(v64, 0));
    if (epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic") || epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic")) {
        GLfloat a = 1;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &a);
        c.max_anisotropy = a;
    }
    for (Format f : all_formats) c.sample_counts.push_back(query_samples(f));

    if (desc.debug && epoxy_has_gl_extension("GL_KHR_debug")) {
        glEnable(GL_DEBUG_OUTPUT);
        // Messages arrive inside the GL call that caused them and on its thread, so the errors
        // list needs no lock.
        glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
        glDebugMessageCallback(on_debug_message, impl.get());
    }

    // Upper-left origin and a 0…1 depth range: the conventions of the renderer's shaders.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    // Writes to sRGB targets are encoded, as the shaders expect of an sRGB format.
    glEnable(GL_FRAMEBUFFER_SRGB);
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    // Rows are tightly packed in both directions. The GL default of 4 would expect a row of three
    // R8 pixels to take 4 bytes instead of 3.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // A core profile cannot draw without a vertex array bound; this one has no attributes.
    glCreateVertexArrays(1, &impl->empty_vao);

    impl->queue.dev_ = impl.get();
    Device d(std::move(impl));
    // The swap interval belongs to the current context, so it is set only after that exists.
    d.set_vsync(window.desc().present == platform::PresentMode::Fifo);
    return d;
}

const Caps& Device::caps() const { return impl_->caps; }
const AdapterInfo& Device::info() const { return impl_->info; }
Queue& Device::queue() { return impl_->queue; }

// The encoder keeps a plain pointer to the DeviceImpl, so it must not outlive the device.
Encoder Device::encoder() {
    Encoder e;
    e.dev_ = impl_.get();
    return e;
}

void Device::set_vsync(bool on) {
    if (!on) {
        SDL_GL_SetSwapInterval(0);
        return;
    }
    SDL_GL_SetSwapInterval(1);
}

// Arming has no effect on a driver without timer queries. Disarming leaves queries already
// pending, and collect_pass_times still returns them.
void Device::set_pass_timing(bool armed) { impl_->timing = armed && impl_->info.timestamps; }
bool Device::pass_timing() const { return impl_->timing; }

// Returns finished times in milliseconds without waiting for the GPU: 2,500,000 ns becomes 2.5.
// Unfinished queries stay for a later call, and each result is handed out once.
std::vector<std::pair<std::string, double>> Device::collect_pass_times() {
    std::vector<std::pair<std::string, double>> out;
    std::vector<DeviceImpl::PendingQuery> waiting;
    for (auto& q : impl_->queries) {
        GLint ready = 0;
        glGetQueryObjectiv(q.query, GL_QUERY_RESULT_AVAILABLE, &ready);
        if (!ready) {
            // A result that takes many frames is given up rather than kept for ever.
            if (impl_->queries.size() < 1024) waiting.push_back(q);
            else glDeleteQueries(1, &q.query);
            continue;
        }
        GLuint64 ns = 0;
        glGetQueryObjectui64v(q.query, GL_QUERY_RESULT, &ns);
        glDeleteQueries(1, &q.query);
        out.emplace_back(std::move(q.label), double(ns) / 1e6);
    }
    impl_->queries = std::move(waiting);
    return out;
}

// Leaves the list empty, so the callback's limit of 256 starts afresh.
std::vector<std::string> Device::take_errors() { return std::exchange(impl_->errors, {}); }
uint64_t Device::draw_calls() const { return impl_->draw_calls; }

// Makes a zero-filled buffer of fixed storage. usage is only recorded in the Buffer here; GL is
// not told of it.
Result<Buffer> Device::buffer(std::string lbl, uint64_t size, uint32_t usage) {
    // GL needs a size that fits a signed pointer-sized integer; far beyond that nothing can work.
    if (size > (uint64_t(1) << 36)) return failf("gpu: buffer \"{}\" of {} bytes is too large", lbl, size);
    Buffer b;
    glCreateBuffers(1, &b.name_);
    // GL refuses empty buffers; an empty one still gets a few bytes.
    GLsizeiptr alloc = GLsizeiptr(std::max<uint64_t>(size, 4));
    // Fixed storage accepts glNamedBufferSubData only with this flag, and Queue::write_buffer
    // relies on it.
    glNamedBufferStorage(b.name_, alloc, nullptr, GL_DYNAMIC_STORAGE_BIT);
    // Null data means zeros, written one byte at a time so that any size fits.
    glClearNamedBufferData(b.name_, GL_R8, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    label(GL_BUFFER, b.name_, lbl);
    // The requested size is kept, not the allocated one: an empty buffer has 4 bytes in GL, yet
    // write_buffer accepts none.
    b.size_ = size;
    b.usage_ = usage;
    b.label_ = std::move(lbl);
    return b;
}

// Like buffer, but the memory stays mapped for as long as the buffer exists. Coherent mapping
// makes CPU writes visible without a flush, but nothing here stops the CPU from overwriting data
// the GPU still reads; RingBuffer uses fences for that.
Result<Buffer> Device::mapped_buffer(std::string lbl, uint64_t size, uint32_t usage) {
    if (size > (uint64_t(1) << 36)) return failf("gpu: buffer \"{}\" of {} bytes is too large", lbl, size);
    Buffer b;
    glCreateBuffers(1, &b.name_);
    GLsizeiptr alloc = GLsizeiptr(std::max<uint64_t>(size, 4));
    const GLbitfield flags = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
    glNamedBufferStorage(b.name_, alloc, nullptr, flags | GL_DYNAMIC_STORAGE_BIT);
    glClearNamedBufferData(b.name_, GL_R8, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    // The mapping flags must also have been given to the storage, hence the shared constant.
    b.mapped_ = static_cast<uint8_t*>(glMapNamedBufferRange(b.name_, 0, alloc, flags));
    if (!b.mapped_) {
        glDeleteBuffers(1, &b.name_);
        return failf("gpu: buffer \"{}\" of {} bytes cannot be mapped", lbl, size);
    }
    label(GL_BUFFER, b.name_, lbl);
    b.size_ = size;
    b.usage_ = usage;
    b.label_ = std::move(lbl);
    return b;
}

// Signals once the commands issued before it have finished, so it belongs after the last command
// that uses the guarded data.
Fence Device::fence() {
    Fence f;
    f.sync_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    return f;
}

// Hands out the next region of the ring for the CPU to fill. The span has the rounded size, so it
// can be longer than asked, and a reused region still holds the bytes of an earlier frame.
Result<std::span<uint8_t>> RingBuffer::begin_frame(Device& device, uint64_t size) {
    // A frame left open is closed first, so that its region still gets a fence.
    if (open_) end_frame(device);
    const uint64_t align = std::max<uint64_t>({device.caps().ssbo_align, device.caps().ubo_align, 16});
    // Rounds up to whole alignment steps, at least one: with 256, a request for 1000 gives 1024
    // and one for 0 gives 256.
    size = std::max<uint64_t>((size + align - 1) / align * align, align);
    if (!buffer_.valid() || size > region_size_) {
        // Room for growth, so that a slowly rising count does not make a new buffer every frame.
        uint64_t region = std::max(size, region_size_ * 2);
        auto b = device.mapped_buffer("frame ring", region * regions_, Storage | Uniform);
        if (!b) return std::unexpected(std::move(b.error()));
        buffer_ = std::move(*b);
        region_size_ = region;
        // The fences of the old buffer say nothing about the new one, which the GPU has not used
        // yet.
        fences_.clear();
        fences_.resize(regions_);
        current_ = 0;
    } else {
        current_ = (current_ + 1) % regions_;
    }
    Fence& f = fences_[current_];
    // The fence dates from the last use of this region; waiting keeps the CPU from overwriting
    // data the GPU is still reading.
    if (f.valid()) {
        // The GPU does not finish a frame in a second only when it is lost; the write goes ahead.
        (void)f.wait();
        f = Fence{};
    }
    open_ = true;
    return std::span<uint8_t>(buffer_.mapped() + offset(), size);
}

// Call this after issuing the commands that read the region: the fence covers only what came
// before it. A second call does nothing.
void RingBuffer::end_frame(Device& device) {
    if (!open_) return;
    open_ = false;
    fences_[current_] = device.fence();
}

// Checks the whole description first, then allocates and fills every level. levels may be shorter
// than the mip chain, and the levels without data are zeroed, so no texture starts with undefined
// content. One entry holds all layers of its level, one after another.
Result<Texture> Device::texture(const TextureDesc& d, std::span<const std::span<const uint8_t>> levels) {
    const Caps& c = impl_->caps;
    auto bad = [&](std::string_view why) { return failf("gpu: texture \"{}\": {}", d.label, why); };
    if (d.w == 0 || d.h == 0 || d.w > c.max_texture_size || d.h > c.max_texture_size) return bad(fmt::format("size {}x{} out of range", d.w, d.h));
    if (d.layers == 0 || d.layers > c.max_layers) return bad(fmt::format("{} layers out of range", d.layers));
    if (!d.array && d.layers != 1) return bad("several layers need an array texture");
    if (d.mips == 0 || d.mips > max_mips(d.w, d.h)) return bad(fmt::format("{} mip levels for {}x{}", d.mips, d.w, d.h));
    auto counts = c.samples(d.fmt);
    if (std::find(counts.begin(), counts.end(), d.samples) == counts.end())
        return bad(fmt::format("{} samples not supported for {}", d.samples, format_name(d.fmt)));
    // The GL storage call for multisampled textures takes no level count, and no array form is
    // used here.
    if (d.samples > 1 && (d.mips != 1 || d.array)) return bad("a multisampled texture has one level and no layers");
    if (is_compressed(d.fmt)) {
        if (!c.bc) return bad("block-compressed textures are not supported");
        if (d.w % 4 || d.h % 4) return bad(fmt::format("block-compressed size {}x{} is not a multiple of 4", d.w, d.h));
    }
    if (levels.size() > d.mips) return bad(fmt::format("{} levels of data for {} mip levels", levels.size(), d.mips));

    Texture t;
    t.desc_ = d;
    t.target_ = d.samples > 1 ? GL_TEXTURE_2D_MULTISAMPLE : d.array ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D;
    glCreateTextures(t.target_, 1, &t.name_);
    GlFormat gf = gl_format(d.fmt);
    // All three calls allocate immutable storage, which glTextureView in Device::view requires.
    if (d.samples > 1) glTextureStorage2DMultisample(t.name_, GLsizei(d.samples), gf.internal, GLsizei(d.w), GLsizei(d.h), GL_TRUE);
    else if (d.array) glTextureStorage3D(t.name_, GLsizei(d.mips), gf.internal, GLsizei(d.w), GLsizei(d.h), GLsizei(d.layers));
    else glTextureStorage2D(t.name_, GLsizei(d.mips), gf.internal, GLsizei(d.w), GLsizei(d.h));
    label(GL_TEXTURE, t.name_, d.label);

    for (uint32_t m = 0; m < d.mips; ++m) {
        uint32_t w = t.width(m), h = t.height(m);
        // A 4 x 4 RGBA8 level with 2 layers needs 64 * 2 = 128 bytes, and layer 1 starts at byte
        // 64.
        uint64_t level_bytes = region_bytes(d.fmt, w, h) * d.layers;
        if (m < levels.size()) {
            if (levels[m].size() != level_bytes)
                return bad(fmt::format("level {} has {} bytes, {} expected", m, levels[m].size(), level_bytes));
            for (uint32_t l = 0; l < d.layers; ++l) {
                uint64_t per = level_bytes / d.layers;
                auto r = impl_->queue.write_texture(t, m, l, URect{0, 0, w, h}, levels[m].subspan(l * per, per));
                if (!r) return std::unexpected(std::move(r.error()).with_context(fmt::format("gpu: texture \"{}\"", d.label)));
            }
        } else if (is_compressed(d.fmt)) {
            // No clear for compressed formats: all-zero blocks decode to transparent black or black.
            std::vector<uint8_t> zeros(level_bytes / d.layers, 0);
            for (uint32_t l = 0; l < d.layers; ++l) (void)impl_->queue.write_texture(t, m, l, URect{0, 0, w, h}, zeros);
        } else {
            // Null data clears to zero, which for a depth format is the far end under reverse-Z.
            glClearTexImage(t.name_, GLint(m), gf.format, gf.type, nullptr);
        }
    }
    return t;
}

Result<TextureView> Device::view(const Texture& t, const ViewDesc& vd) {
    const TextureDesc& d = t.desc();
    if (!t.valid()) return fail("gpu: view of an empty texture");
    // Zero means all the rest: with 10 levels and base 3 the view gets 7. A base past the end
    // gives 0 and is refused below.
    uint32_t mips = vd.mips ? vd.mips : (vd.base_mip < d.mips ? d.mips - vd.base_mip : 0);
    uint32_t layers = vd.layers ? vd.layers : (vd.base_layer < d.layers ? d.layers - vd.base_layer : 0);
    // The sum is taken in 64 bits, so a huge base cannot wrap round and pass.
    if (mips == 0 || uint64_t(vd.base_mip) + mips > d.mips) return failf("gpu: view of \"{}\": mip levels out of range", d.label);
    if (layers == 0 || uint64_t(vd.base_layer) + layers > d.layers)
        return failf("gpu: view of \"{}\": layers out of range", d.label);
    // By default a view of an array texture is an array too, unless exactly one layer was asked
    // for. Zero layers keeps the array form even if only one is left.
    bool array = vd.array.value_or(d.array && !(vd.layers == 1));
    if (!array && layers != 1) return failf("gpu: view of \"{}\": a 2-D view shows one layer", d.label);
    TextureView v;
    v.target_ = d.samples > 1 ? GL_TEXTURE_2D_MULTISAMPLE : array ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D;
    // The unorm form reads the same bytes without sRGB decoding; for other formats the request
    // changes nothing.
    v.fmt_ = vd.as_unorm && d.fmt == Format::RGBA8Srgb ? Format::RGBA8 : d.fmt;
    // A view needs a fresh name that was never bound: glGen, not glCreate.
    glGenTextures(1, &v.name_);
    glTextureView(v.name_, v.target_, t.gl_name(), gl_format(v.fmt_).internal, vd.base_mip, mips, vd.base_layer, layers);
    // Sizes are those of the view's first level, not of the texture.
    v.w_ = t.width(vd.base_mip);
    v.h_ = t.height(vd.base_mip);
    v.samples_ = d.samples;
    v.layers_ = layers;
    return v;
}

Sampler Device::sampler(const SamplerDesc& d) {
    Sampler s;
    s.desc_ = d;
    glCreateSamplers(1, &s.name_);
    auto addr = [](SamplerDesc::Addr a) { return GLint(a == SamplerDesc::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE); };
    glSamplerParameteri(s.name_, GL_TEXTURE_WRAP_S, addr(d.u));
    glSamplerParameteri(s.name_, GL_TEXTURE_WRAP_T, addr(d.v));
    glSamplerParameteri(s.name_, GL_TEXTURE_WRAP_R, addr(d.w));
    glSamplerParameteri(s.name_, GL_TEXTURE_MAG_FILTER, d.mag_linear ? GL_LINEAR : GL_NEAREST);
    // A mipmap filter is chosen in each case; lod_min and lod_max limit which levels it reaches.
    GLint min = d.min_linear ? (d.mip_linear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                             : (d.mip_linear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
    glSamplerParameteri(s.name_, GL_TEXTURE_MIN_FILTER, min);
    glSamplerParameterf(s.name_, GL_TEXTURE_MIN_LOD, d.lod_min);
    glSamplerParameterf(s.name_, GL_TEXTURE_MAX_LOD, d.lod_max);
    // Setting this parameter without driver support is a GL error. The wish is held between 1 and
    // the limit: 0 becomes 1, and 16 on a limit of 8 becomes 8.
    if (impl_->caps.max_anisotropy > 1)
        glSamplerParameterf(s.name_, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                            std::clamp(float(std::max<uint16_t>(d.aniso, 1)), 1.0f, impl_->caps.max_anisotropy));
    return s;
}

// Copies the picture into the window and swaps. An output that is empty or multisampled, or a
// window without area, skips the copy but still swaps.
void Device::present(const TextureView& output) {
    int w = 0, h = 0;
    // The drawable size is in physical pixels, which can exceed the window size on a high-density
    // display.
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    if (output.valid() && output.samples() == 1 && w > 0 && h > 0) {
        GLuint fbo = 0;
        glCreateFramebuffers(1, &fbo);
        // Attaching an array texture whole would make a layered framebuffer, so its first layer is
        // picked explicitly.
        if (output.layers() > 1 || output.gl_target() == GL_TEXTURE_2D_ARRAY)
            glNamedFramebufferTextureLayer(fbo, GL_COLOR_ATTACHMENT0, output.gl_name(), 0, 0);
        else
            glNamedFramebufferTexture(fbo, GL_COLOR_ATTACHMENT0, output.gl_name(), 0);
        glNamedFramebufferReadBuffer(fbo, GL_COLOR_ATTACHMENT0);
        // The window's rows run bottom-up: turn the picture over on the way. No sRGB conversion
        // either way, so the stored bytes reach the screen as they are.
        glDisable(GL_FRAMEBUFFER_SRGB);
        // The scissor also clips blits. It is not switched on again here, unlike the sRGB
        // conversion.
        glDisable(GL_SCISSOR_TEST);
        // At equal size the pixels are copied one to one; otherwise the picture is stretched with
        // linear filtering.
        bool same = uint32_t(w) == output.width() && uint32_t(h) == output.height();
        glBlitNamedFramebuffer(fbo, 0, 0, 0, GLint(output.width()), GLint(output.height()), 0, h, w, 0,
                               GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
        glEnable(GL_FRAMEBUFFER_SRGB);
        glDeleteFramebuffers(1, &fbo);
    }
    SDL_GL_SwapWindow(impl_->window);
}

// ---- queue ----

namespace {

// Shared by texture writes and reads. An empty rectangle is an error, not a no-op.
Result<void> check_rect(const Texture& t, uint32_t mip, uint32_t layer, URect r) {
    const TextureDesc& d = t.desc();
    if (mip >= d.mips) return failf("gpu: \"{}\" has no mip level {}", d.label, mip);
    if (layer >= d.layers) return failf("gpu: \"{}\" has no layer {}", d.label, layer);
    uint32_t w = t.width(mip), h = t.height(mip);
    // In 32 bits, x = 4294967295 with a width of 2 would wrap to 1 and pass; in 64 bits it fails.
    if (r.w == 0 || r.h == 0 || uint64_t(r.x) + r.w > w || uint64_t(r.y) + r.h > h)
        return failf("gpu: rectangle {},{} {}x{} outside level {} of \"{}\" ({}x{})", r.x, r.y, r.w, r.h, mip, d.label, w, h);
    if (is_compressed(d.fmt)) {
        // A size that is no multiple of 4 is accepted only at the edge of the level. On a level 6
        // wide, x 4 with width 2 is fine and x 0 with width 2 is not. Such levels arise further
        // down the chain, as 12 halves to 6.
        bool aligned = r.x % 4 == 0 && r.y % 4 == 0 && (r.w % 4 == 0 || r.x + r.w == w) && (r.h % 4 == 0 || r.y + r.h == h);
        if (!aligned) return failf("gpu: rectangle {},{} {}x{} of \"{}\" is not on 4 x 4 blocks", r.x, r.y, r.w, r.h, d.label);
    }
    return {};
}

}  // namespace

Result<void> Queue::write_buffer(const Buffer& b, uint64_t offset, std::span<const uint8_t> data) {
    if (!b.valid()) return fail("gpu: write to an empty buffer");
    // The subtraction comes after the offset test, so neither side can wrap: 20 bytes at 90 in a
    // buffer of 100 fail because only 10 are left.
    if (offset > b.size() || data.size() > b.size() - offset)
        return failf("gpu: write of {} bytes at {} past the end of \"{}\" ({} bytes)", data.size(), offset, b.label(), b.size());
    if (!data.empty()) glNamedBufferSubData(b.gl_name(), GLintptr(offset), GLsizeiptr(data.size()), data.data());
    return {};
}

// Writes one rectangle of one layer. The data must have exactly the size of the rectangle, since
// GL takes the pointer on trust and would read past a shorter span.
Result<void> Queue::write_texture(const Texture& t, uint32_t mip, uint32_t layer, URect r, std::span<const uint8_t> data) {
    if (!t.valid()) return fail("gpu: write to an empty texture");
    const TextureDesc& d = t.desc();
    if (d.samples > 1) return failf("gpu: \"{}\" is multisampled and cannot be written", d.label);
    if (auto ok = check_rect(t, mip, layer, r); !ok) return ok;
    uint64_t need = region_bytes(d.fmt, r.w, r.h);
    if (data.size() != need) return failf("gpu: {} bytes for a {}x{} {} rectangle, {} expected", data.size(), r.w, r.h, format_name(d.fmt), need);
    GlFormat gf = gl_format(d.fmt);
    if (is_compressed(d.fmt)) {
        // GL addresses array layers as depth, so the layer goes in as the z offset with a depth of
        // 1.
        if (d.array)
            glCompressedTextureSubImage3D(t.gl_name(), GLint(mip), GLint(r.x), GLint(r.y), GLint(layer), GLsizei(r.w), GLsizei(r.h), 1,
                                          gf.internal, GLsizei(need), data.data());
        else
            glCompressedTextureSubImage2D(t.gl_name(), GLint(mip), GLint(r.x), GLint(r.y), GLsizei(r.w), GLsizei(r.h), gf.internal,
                                          GLsizei(need), data.data());
    } else if (d.array) {
        glTextureSubImage3D(t.gl_name(), GLint(mip), GLint(r.x), GLint(r.y), GLint(layer), GLsizei(r.w), GLsizei(r.h), 1, gf.format,
                            gf.type, data.data());
    } else {
        glTextureSubImage2D(t.gl_name(), GLint(mip), GLint(r.x), GLint(r.y), GLsizei(r.w), GLsizei(r.h), gf.format, gf.type, data.data());
    }
    return {};
}

// Copies the first mips levels of one layer as raw bytes, on the GPU.
Result<void> Queue::copy_texture(const Texture& src, uint32_t src_layer, const Texture& dst, uint32_t dst_layer, uint32_t mips) {
    if (!src.valid() || !dst.valid()) return fail("gpu: copy with an empty texture");
    const TextureDesc &s = src.desc(), &d = dst.desc();
    auto same_class = [](Format a, Format b) {
        // RGBA8 and its sRGB form count as equal because they share a byte layout; the copy does
        // not convert the values.
        auto norm = [](Format f) { return f == Format::RGBA8Srgb ? Format::RGBA8 : f; };
        return norm(a) == norm(b);
    };
    if (!same_class(s.fmt, d.fmt)) return failf("gpu: copy from {} to {}", format_name(s.fmt), format_name(d.fmt));
    if (s.samples != d.samples) return fail("gpu: copy between different sample counts");
    if (src_layer >= s.layers || dst_layer >= d.layers) return failf("gpu: copy layer {} -> {} out of range", src_layer, dst_layer);
    if (mips == 0 || mips > s.mips || mips > d.mips) return failf("gpu: copy of {} mip levels out of range", mips);
    // Every level is compared before the first copy, so a mismatch leaves the destination
    // untouched.
    for (uint32_t m = 0; m < mips; ++m) {
        if (src.width(m) != dst.width(m) || src.height(m) != dst.height(m))
            return failf("gpu: copy of level {}: {}x{} into {}x{}", m, src.width(m), src.height(m), dst.width(m), dst.height(m));
    }
    for (uint32_t m = 0; m < mips; ++m)
        glCopyImageSubData(src.gl_name(), src.gl_target(), GLint(m), 0, 0, GLint(src_layer), dst.gl_name(), dst.gl_target(), GLint(m),
                           0, 0, GLint(dst_layer), GLsizei(src.width(m)), GLsizei(src.height(m)), 1);
    return {};
}

// Blocks until the GPU has finished the work that writes this texture, so it is costly within a
// frame. The result is one tightly packed layer.
Result<std::vector<uint8_t>> Queue::read_texture(const Texture& t, uint32_t mip, uint32_t layer) {
    if (!t.valid()) return fail("gpu: read of an empty texture");
    const TextureDesc& d = t.desc();
    if (d.samples > 1) return failf("gpu: \"{}\" is multisampled: resolve it before reading", d.label);
    uint32_t w = t.width(mip), h = t.height(mip);
    if (auto ok = check_rect(t, mip, layer, URect{0, 0, w, h}); !ok) return std::unexpected(ok.error());
    std::vector<uint8_t> out(region_bytes(d.fmt, w, h));
    GlFormat gf = gl_format(d.fmt);
    if (is_compressed(d.fmt))
        glGetCompressedTextureSubImage(t.gl_name(), GLint(mip), 0, 0, GLint(layer), GLsizei(w), GLsizei(h), 1, GLsizei(out.size()), out.data());
    else
        glGetTextureSubImage(t.gl_name(), GLint(mip), 0, 0, GLint(layer), GLsizei(w), GLsizei(h), 1, gf.format, gf.type,
                             GLsizei(out.size()), out.data());
    return out;
}

// GL takes commands as they are issued, so this only makes sure that they are sent off; wait_idle
// also blocks until they are done.
void Queue::submit() { glFlush(); }
void Queue::wait_idle() { glFinish(); }

}  // namespace engine::gpu

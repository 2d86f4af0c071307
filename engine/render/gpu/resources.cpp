/*
 * Owns and releases the GL names behind buffers, fences, textures, views and samplers. Move
 * assignment deletes the target's old name, takes the other's and zeroes it there, so one object
 * at a time owns a name. Deletion is skipped when the handle is empty or no context is current.
 * Textures and views also bump a shared counter when they free a name.
 */
#include "engine/render/gpu/resources.hpp"

#include <algorithm>
#include <atomic>
#include <utility>

#include "engine/render/gpu/gl_impl.hpp"

namespace engine::gpu {

std::atomic<uint64_t> texture_names_freed{0};

namespace {
// Relaxed order is enough, as the counter publishes no other data.
void delete_texture_name(uint32_t name) {
    glDeleteTextures(1, &name);
    // A later texture may get the same name: framebuffers made for the old one are stale.
    texture_names_freed.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

Buffer& Buffer::operator=(Buffer&& o) noexcept {
    // Without this check, self-assignment would delete the name and then keep it.
    if (this != &o) {
        if (name_ && gl_current()) glDeleteBuffers(1, &name_);
        name_ = std::exchange(o.name_, 0);
        size_ = std::exchange(o.size_, 0);
        usage_ = std::exchange(o.usage_, 0);
        mapped_ = std::exchange(o.mapped_, nullptr);
        label_ = std::move(o.label_);
    }
    return *this;
}
Buffer::~Buffer() {
    if (name_ && gl_current()) glDeleteBuffers(1, &name_);
}

Fence& Fence::operator=(Fence&& o) noexcept {
    if (this != &o) {
        if (sync_ && gl_current()) glDeleteSync(static_cast<GLsync>(sync_));
        sync_ = std::exchange(o.sync_, nullptr);
    }
    return *this;
}
Fence::~Fence() {
    if (sync_ && gl_current()) glDeleteSync(static_cast<GLsync>(sync_));
}
// An empty fence, or one without a context, counts as signalled. A timeout and a failed wait both
// return false; a timeout of 0 just polls. The flush bit submits the fence itself, which might
// otherwise never be reached.
bool Fence::wait(uint64_t timeout_ns) const {
    if (!sync_ || !gl_current()) return true;
    GLenum r = glClientWaitSync(static_cast<GLsync>(sync_), GL_SYNC_FLUSH_COMMANDS_BIT, timeout_ns);
    return r == GL_ALREADY_SIGNALED || r == GL_CONDITION_SATISFIED;
}

Texture& Texture::operator=(Texture&& o) noexcept {
    if (this != &o) {
        if (name_ && gl_current()) delete_texture_name(name_);
        name_ = std::exchange(o.name_, 0);
        target_ = std::exchange(o.target_, 0);
        desc_ = std::move(o.desc_);
    }
    return *this;
}
Texture::~Texture() {
    if (name_ && gl_current()) delete_texture_name(name_);
}
// Halves per level, rounding down, but never below 1: a width of 5 gives 2 at mip 1 and 1 at mip
// 3. Shifting 32 bits by 32 or more is undefined, hence the test.
uint32_t Texture::width(uint32_t mip) const { return std::max(1u, mip < 32 ? desc_.w >> mip : 0u); }
uint32_t Texture::height(uint32_t mip) const { return std::max(1u, mip < 32 ? desc_.h >> mip : 0u); }

TextureView& TextureView::operator=(TextureView&& o) noexcept {
    if (this != &o) {
        if (name_ && gl_current()) delete_texture_name(name_);
        // Only the name is cleared in the source; its size and format stay behind and mean nothing
        // once the name is 0.
        name_ = std::exchange(o.name_, 0);
        target_ = o.target_;
        fmt_ = o.fmt_;
        w_ = o.w_;
        h_ = o.h_;
        samples_ = o.samples_;
        layers_ = o.layers_;
    }
    return *this;
}
TextureView::~TextureView() {
    if (name_ && gl_current()) delete_texture_name(name_);
}

Sampler& Sampler::operator=(Sampler&& o) noexcept {
    if (this != &o) {
        // Samplers are not framebuffer attachments, so the counter stays untouched.
        if (name_ && gl_current()) glDeleteSamplers(1, &name_);
        name_ = std::exchange(o.name_, 0);
        desc_ = o.desc_;
    }
    return *this;
}
Sampler::~Sampler() {
    if (name_ && gl_current()) glDeleteSamplers(1, &name_);
}

}  // namespace engine::gpu

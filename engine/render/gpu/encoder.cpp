/*
 * Opens render passes on a set of attachments, records state into them and issues their draws
 * through OpenGL. begin_pass checks the attachments, takes a framebuffer from the device's cache
 * or makes one, and performs the clears; end then resolves multisampled colour and gives up the
 * framebuffer binding. In between, set_pipeline applies fixed-function state at once, while bind
 * groups and vertex and index buffers are only noted and marked dirty. prepare_draw turns the
 * dirty parts into GL bindings just before a draw, so a pipeline has to be set before anything can
 * be drawn. A pass holds plain pointers to its pipeline, bind groups and resolve views, so these
 * must stay alive while it uses them.
 */
#include "engine/render/gpu/encoder.hpp"

#include <algorithm>
#include <utility>

#include "engine/render/gpu/gl_impl.hpp"

namespace engine::gpu {

namespace {

// Attaches level 0 of the view. An array texture goes through the layer call with layer 0, because
// attaching it whole would make the framebuffer layered.
void attach(GLuint fbo, GLenum point, const TextureView& v) {
    if (v.gl_target() == GL_TEXTURE_2D_ARRAY) glNamedFramebufferTextureLayer(fbo, point, v.gl_name(), 0, 0);
    else glNamedFramebufferTexture(fbo, point, v.gl_name(), 0);
}

GLenum gl_topology(Topology t) {
    switch (t) {
        case Topology::Tris: return GL_TRIANGLES;
        case Topology::Lines: return GL_LINES;
        case Topology::LineStrip: return GL_LINE_STRIP;
    }
    return GL_TRIANGLES;
}

// RGBA8 and RGBA8Srgb count as one format here, so a multisampled attachment of either may resolve
// into the other; any other pair has to be identical.
bool same_class(Format a, Format b) {
    auto norm = [](Format f) { return f == Format::RGBA8Srgb ? Format::RGBA8 : f; };
    return norm(a) == norm(b);
}

}  // namespace

Result<RenderPass> Encoder::begin_pass(std::string label, std::span<const ColorAttachment> colors,
                                       std::optional<DepthAttachment> depth) {
    auto bad = [&](std::string_view why) { return failf("gpu: pass \"{}\": {}", label, why); };
    if (colors.size() > 8) return bad("more than 8 colour attachments");
    uint32_t w = 0, h = 0, samples = 0;
    // The first view accepted fixes the size and sample count that every later one must match.
    // samples == 0 means no view has been seen yet, which is also how a pass without attachments
    // is caught below.
    auto check = [&](const TextureView* v) -> bool {
        if (!v || !v->valid() || v->layers() != 1) return false;
        if (samples == 0) {
            w = v->width();
            h = v->height();
            samples = v->samples();
            return true;
        }
        return v->width() == w && v->height() == h && v->samples() == samples;
    };
    for (const auto& c : colors) {
        if (!check(c.view)) return bad("colour attachments differ in size or samples, or one is missing");
        if (is_depth(c.view->format()) || is_compressed(c.view->format())) return bad("colour attachment of a non-colour format");
        // A resolve needs a multisampled source and a single-sampled target of equal size: a
        // 4-sample 1280 × 720 RGBA8 view can resolve into a 1-sample 1280 × 720 RGBA8 view, but
        // not into a 640 × 360 one.
        if (c.resolve) {
            const TextureView* r = c.resolve;
            if (!r->valid() || c.view->samples() == 1 || r->samples() != 1 || r->width() != c.view->width() ||
                r->height() != c.view->height() || !same_class(r->format(), c.view->format()) || r->layers() != 1)
                return bad("resolve target does not match its multisampled attachment");
        }
    }
    if (depth) {
        if (!check(depth->view)) return bad("depth attachment differs in size or samples, or is missing");
        if (!is_depth(depth->view->format())) return bad("depth attachment of a colour format");
    }
    if (samples == 0) return bad("no attachments");

    RenderPass p;
    p.dev_ = dev_;
    p.w_ = w;
    p.h_ = h;
    std::vector<GLuint> key;
    key.reserve(colors.size() + 2);
    for (const auto& c : colors) key.push_back(c.view->gl_name());
    // The 0 separates the colour names from the depth name, so the two kinds cannot be confused:
    // colour 5 with depth 7 gives {5, 0, 7}, while colours 5 and 7 without depth give {5, 7, 0}.
    key.push_back(0);
    if (depth) key.push_back(depth->view->gl_name());
    // GL may hand a freed texture name out again, and a cached framebuffer found under that name
    // would still refer to the old texture. The whole cache is therefore dropped once the counter
    // has moved, and also when it holds more than 64 entries, which bounds its growth.
    if (dev_->framebuffers_generation != texture_names_freed.load(std::memory_order_relaxed) || dev_->framebuffers.size() > 64) {
        dev_->drop_framebuffers();
        dev_->framebuffers_generation = texture_names_freed.load(std::memory_order_relaxed);
    }
    if (auto it = dev_->framebuffers.find(key); it != dev_->framebuffers.end()) {
        p.fbo_ = it->second;
    } else {
        glCreateFramebuffers(1, &p.fbo_);
        // The label is set only on creation, so a cached framebuffer keeps the label of the first
        // pass that used it.
        if (!label.empty() && epoxy_has_gl_extension("GL_KHR_debug"))
            glObjectLabel(GL_FRAMEBUFFER, p.fbo_, GLsizei(std::min<size_t>(label.size(), 255)), label.data());
        GLenum bufs[8];
        for (size_t i = 0; i < colors.size(); ++i) {
            attach(p.fbo_, GLenum(GL_COLOR_ATTACHMENT0 + i), *colors[i].view);
            bufs[i] = GLenum(GL_COLOR_ATTACHMENT0 + i);
        }
        // A depth-only pass has no colour output, so its draw buffer is set to none.
        if (colors.empty()) glNamedFramebufferDrawBuffer(p.fbo_, GL_NONE);
        else glNamedFramebufferDrawBuffers(p.fbo_, GLsizei(colors.size()), bufs);
        if (depth) attach(p.fbo_, GL_DEPTH_ATTACHMENT, *depth->view);
        GLenum status = glCheckNamedFramebufferStatus(p.fbo_, GL_DRAW_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            // Deleted before returning, so an incomplete framebuffer never enters the cache.
            glDeleteFramebuffers(1, &p.fbo_);
            p.fbo_ = 0;
            return bad(fmt::format("attachments incomplete (0x{:x})", status));
        }
        dev_->framebuffers.emplace(std::move(key), p.fbo_);
    }
    for (size_t i = 0; i < colors.size(); ++i)
        if (colors[i].resolve) p.resolves_.push_back({colors[i].view, colors[i].resolve, uint32_t(i)});
    if (depth) {
        p.has_depth_ = true;
        p.depth_store_ = depth->store;
    }
    // Set only after the last failure exit: from here on end() has work to do, and the destructor
    // will do it if nobody calls end() first.
    p.ended_ = false;
    // The query starts before the clears, so their time is counted too. GL allows one active
    // GL_TIME_ELAPSED query at a time, so timed passes must not overlap.
    if (dev_->timing) {
        glGenQueries(1, &p.query_);
        glBeginQuery(GL_TIME_ELAPSED, p.query_);
        p.label_ = label;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, p.fbo_);
    // Clears obey the scissor test, and one left on from earlier would limit them to its
    // rectangle.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, GLsizei(w), GLsizei(h));
    glDepthRangef(0, 1);
    for (size_t i = 0; i < colors.size(); ++i) {
        if (!colors[i].clear) continue;
        // Clears also obey the colour mask, which the last pipeline may have narrowed. An
        // attachment without a clear value keeps its contents.
        glColorMaski(GLuint(i), GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        const glm::vec4& c = *colors[i].clear;
        GLfloat v[4] = {c.r, c.g, c.b, c.a};
        glClearNamedFramebufferfv(p.fbo_, GL_COLOR, GLint(i), v);
    }
    if (depth && depth->clear) {
        // With depth writes off, as a pipeline without depth leaves them, the depth clear would do
        // nothing.
        glDepthMask(GL_TRUE);
        GLfloat d = *depth->clear;
        glClearNamedFramebufferfv(p.fbo_, GL_DEPTH, 0, &d);
    }
    return p;
}

void Encoder::end_pass(RenderPass& pass) { pass.end(); }

RenderPass::RenderPass(RenderPass&& o) noexcept { *this = std::move(o); }

// Ends the pass being overwritten first, so its resolves and timing query are completed, then
// takes over the other's state. The source is left marked as ended, which makes its destructor do
// nothing.
RenderPass& RenderPass::operator=(RenderPass&& o) noexcept {
    if (this == &o) return *this;
    end();
    dev_ = o.dev_;
    fbo_ = std::exchange(o.fbo_, 0);
    w_ = o.w_;
    h_ = o.h_;
    resolves_ = std::move(o.resolves_);
    depth_store_ = o.depth_store_;
    has_depth_ = o.has_depth_;
    pipeline_ = o.pipeline_;
    groups_ = o.groups_;
    groups_dirty_ = o.groups_dirty_;
    vertex_ = o.vertex_;
    vertex_dirty_ = o.vertex_dirty_;
    index_buffer_ = o.index_buffer_;
    index_offset_ = o.index_offset_;
    index_u32_ = o.index_u32_;
    skipped_ = o.skipped_;
    query_ = std::exchange(o.query_, 0);
    label_ = std::move(o.label_);
    ended_ = std::exchange(o.ended_, true);
    return *this;
}

RenderPass::~RenderPass() { end(); }

// Safe to reach more than once: ended_ is set first, so an explicit end followed by the destructor
// does the work a single time. The resolves come before the depth contents are discarded and the
// framebuffer is unbound.
void RenderPass::end() {
    if (ended_) return;
    ended_ = true;
    if (!gl_current()) return;
    // Blits are clipped by the scissor test, so a rectangle set during the pass would cut the
    // resolve short.
    glDisable(GL_SCISSOR_TEST);
    for (const Resolve& r : resolves_) {
        GLuint dst = 0;
        glCreateFramebuffers(1, &dst);
        attach(dst, GL_COLOR_ATTACHMENT0, *r.dst);
        glNamedFramebufferDrawBuffer(dst, GL_COLOR_ATTACHMENT0);
        // Selects which colour attachment the blit reads; index is its position in the list given
        // to begin_pass, not its position among the resolves.
        glNamedFramebufferReadBuffer(fbo_, GLenum(GL_COLOR_ATTACHMENT0 + r.index));
        glBlitNamedFramebuffer(fbo_, dst, 0, 0, GLint(w_), GLint(h_), 0, 0, GLint(w_), GLint(h_), GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glDeleteFramebuffers(1, &dst);
    }
    // Depth that need not be stored is declared undefined, which spares the driver from keeping
    // it.
    if (has_depth_ && !depth_store_) {
        GLenum a = GL_DEPTH_ATTACHMENT;
        glInvalidateNamedFramebufferData(fbo_, 1, &a);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    fbo_ = 0;  // the device keeps it for the next pass on these attachments
    if (query_) {
        glEndQuery(GL_TIME_ELAPSED);
        // The query passes to the device together with the label, as its result arrives only
        // later.
        dev_->queries.push_back({std::move(label_), query_});
        query_ = 0;
    }
}

// Setting the pipeline already in use returns early. This compares addresses, so a pipeline must
// not be replaced by another at the same address during a pass.
void RenderPass::set_pipeline(const Pipeline& p) {
    if (ended_ || pipeline_ == &p) return;
    pipeline_ = &p;
    const PipelineDesc& d = p.desc;
    glUseProgram(p.program);
    glBindVertexArray(p.vao);
    if (d.cull == Cull::None) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(d.cull == Cull::Front ? GL_FRONT : GL_BACK);
    }
    glFrontFace(GL_CCW);
    if (d.depth) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(gl_compare(d.depth->cmp));
        glDepthMask(d.depth->write ? GL_TRUE : GL_FALSE);
        if (d.depth->bias != 0 || d.depth->slope != 0) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            glEnable(GL_POLYGON_OFFSET_LINE);
            // GL takes the slope factor first and the constant bias second. With reverse-Z a
            // larger depth is nearer, so positive values pull surfaces towards the viewer.
            glPolygonOffset(d.depth->slope, float(d.depth->bias));
        } else {
            glDisable(GL_POLYGON_OFFSET_FILL);
            glDisable(GL_POLYGON_OFFSET_LINE);
        }
    } else {
        glDisable(GL_DEPTH_TEST);
        // Without a depth state the attachment is neither tested nor written.
        glDepthMask(GL_FALSE);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_POLYGON_OFFSET_LINE);
    }
    for (size_t i = 0; i < d.targets.size() && i < 8; ++i) {
        const ColorTarget& t = d.targets[i];
        auto gi = GLuint(i);
        if (t.blend) {
            glEnablei(GL_BLEND, gi);
            glBlendFuncSeparatei(gi, gl_factor(t.blend->color.src), gl_factor(t.blend->color.dst), gl_factor(t.blend->alpha.src),
                                 gl_factor(t.blend->alpha.dst));
            glBlendEquationSeparatei(gi, gl_blend_op(t.blend->color.op), gl_blend_op(t.blend->alpha.op));
        } else {
            glDisablei(GL_BLEND, gi);
        }
        // Bits 0 to 3 of the mask enable red, green, blue and alpha: a mask of 7 writes the colour
        // and leaves alpha as it was.
        glColorMaski(gi, t.write_mask & 1, (t.write_mask >> 1) & 1, (t.write_mask >> 2) & 1, (t.write_mask >> 3) & 1);
    }
    // Bindings are GL-global and remapped per pipeline: set them again for the new one.
    groups_dirty_ = ~0u;
    // Vertex and index buffers are recorded in the vertex array object, and each pipeline brings
    // its own, so they must be attached again.
    vertex_dirty_ = true;
}

// Only notes the group and its dynamic offsets; the binding happens in prepare_draw. Groups are
// compared by address, so changing the entries of a group already set does not cause it to be
// bound again.
void RenderPass::set_bind_group(uint32_t group, const BindGroup& g, std::span<const uint32_t> dyn) {
    if (group >= groups_.size()) return;
    GroupSlot& s = groups_[group];
    auto n = uint32_t(std::min(dyn.size(), s.offsets.size()));
    // The same group with the same offsets again changes nothing.
    if (s.group == &g && s.n_offsets == n && std::equal(dyn.begin(), dyn.begin() + n, s.offsets.begin())) return;
    s.group = &g;
    s.n_offsets = n;
    for (uint32_t i = 0; i < n; ++i) s.offsets[i] = dyn[i];
    // One bit per group: group 2 sets the value 4.
    groups_dirty_ |= 1u << group;
}

void RenderPass::set_vertex_buffer(uint32_t slot, const Buffer& b, uint64_t offset) {
    if (slot >= vertex_.size()) return;
    if (vertex_[slot].buffer == b.gl_name() && vertex_[slot].offset == offset) return;
    vertex_[slot] = {b.gl_name(), offset};
    vertex_dirty_ = true;
}

// Shares the dirty flag with the vertex buffers, since the element buffer is part of the vertex
// array object as well.
void RenderPass::set_index_buffer(const Buffer& b, uint64_t offset, bool u32) {
    if (index_buffer_ == b.gl_name() && index_offset_ == offset && index_u32_ == u32) return;
    index_buffer_ = b.gl_name();
    index_offset_ = offset;
    index_u32_ = u32;
    vertex_dirty_ = true;
}

void RenderPass::set_viewport(FRect r, float min_depth, float max_depth) {
    if (ended_) return;
    glViewportIndexedf(0, r.x, r.y, r.w, r.h);
    glDepthRangef(min_depth, max_depth);
}

// The test stays enabled for the rest of the pass; a new pass starts with it off.
void RenderPass::set_scissor(URect r) {
    if (ended_) return;
    glEnable(GL_SCISSOR_TEST);
    glScissor(GLint(r.x), GLint(r.y), GLsizei(r.w), GLsizei(r.h));
}

// Brings GL up to date with the noted groups and buffers and returns whether a draw may go ahead.
// Without a pipeline, or after the end, it counts the draw as skipped and touches no GL state.
bool RenderPass::prepare_draw() {
    if (ended_ || !pipeline_) {
        ++skipped_;
        return false;
    }
    const Pipeline& p = *pipeline_;
    for (uint32_t gi = 0; gi < groups_.size(); ++gi) {
        if (!(groups_dirty_ & (1u << gi)) || !groups_[gi].group) continue;
        const GroupSlot& s = groups_[gi];
        uint32_t next_dyn = 0;
        for (const BindEntry& e : s.group->entries) {
            GLuint point = p.gl_binding(gi, e.binding);
            if (const auto* bb = std::get_if<BufferBinding>(&e.resource)) {
                if (!bb->buffer || !bb->buffer->valid()) continue;
                uint64_t off = bb->range.offset;
                // Dynamic offsets are consumed in the order of the group's entries, each added to
                // the fixed offset of its binding: 256 with a dynamic 512 binds at 768.
                if (bb->dynamic && next_dyn < s.n_offsets) off += s.offsets[next_dyn++];
                uint64_t total = bb->buffer->size();
                // Never bind past the end of a buffer: GL would read whatever lies beyond.
                if (off >= total) continue;
                // A size of 0 means the rest of the buffer: at offset 768 of 1024 bytes that is
                // 256. Comparing with total - off, which cannot wrap after the check above, avoids
                // the overflow that off + size could have.
                uint64_t size = bb->range.size ? bb->range.size : total - off;
                if (size > total - off) continue;
                glBindBufferRange(bb->storage ? GL_SHADER_STORAGE_BUFFER : GL_UNIFORM_BUFFER, point, bb->buffer->gl_name(),
                                  GLintptr(off), GLsizeiptr(size));
            } else if (const auto* tv = std::get_if<const TextureView*>(&e.resource)) {
                if (*tv) glBindTextureUnit(point, (*tv)->gl_name());
            } else if (const auto* sm = std::get_if<const Sampler*>(&e.resource)) {
                if (*sm) glBindSampler(point, (*sm)->gl_name());
            }
        }
    }
    groups_dirty_ = 0;
    if (vertex_dirty_) {
        for (size_t i = 0; i < p.desc.vertex.size() && i < vertex_.size(); ++i)
            if (vertex_[i].buffer)
                glVertexArrayVertexBuffer(p.vao, GLuint(i), vertex_[i].buffer, GLintptr(vertex_[i].offset), GLsizei(p.desc.vertex[i].stride));
        glVertexArrayElementBuffer(p.vao, index_buffer_);
        vertex_dirty_ = false;
    }
    return true;
}

void RenderPass::draw(uint32_t vertices, uint32_t instances, uint32_t first_vertex, uint32_t first_instance) {
    // prepare_draw runs before the counts are tested, so even an empty draw flushes the dirty
    // state; it is not added to draw_calls.
    if (!prepare_draw() || vertices == 0 || instances == 0) return;
    ++dev_->draw_calls;
    glDrawArraysInstancedBaseInstance(gl_topology(pipeline_->desc.topo), GLint(first_vertex), GLsizei(vertices), GLsizei(instances),
                                      first_instance);
}

void RenderPass::draw_indexed(uint32_t indices, uint32_t first_index, int32_t base_vertex, uint32_t instances, uint32_t first_instance) {
    if (!prepare_draw() || indices == 0 || instances == 0 || !index_buffer_) return;
    ++dev_->draw_calls;
    uint64_t isize = index_u32_ ? 4 : 2;
    // With an element buffer bound, GL reads this pointer as a byte offset: 16-bit indices at
    // offset 1024 with first_index 6 start at 1024 + 6 × 2 = 1036. The product is taken in 64 bits
    // so that a large first_index cannot wrap.
    const void* off = reinterpret_cast<const void*>(uintptr_t(index_offset_ + uint64_t(first_index) * isize));
    glDrawElementsInstancedBaseVertexBaseInstance(gl_topology(pipeline_->desc.topo), GLsizei(indices),
                                                  index_u32_ ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, off, GLsizei(instances), base_vertex,
                                                  first_instance);
}

}  // namespace engine::gpu

// Internal: the GL side of the device. Only the facade's own sources include this.
#pragma once

#include <epoxy/gl.h>

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "engine/render/gpu/device.hpp"

struct SDL_Window;

namespace engine::gpu {

struct GlFormat {
    GLenum internal, format, type;  // format/type: the client-side layout of uploads and reads
};
GlFormat gl_format(Format f);
// A GL context is current on this thread. Objects outliving their device (teardown in any order)
// are not deleted: their names went with the context.
bool gl_current();
GLenum gl_compare(Compare c);
GLenum gl_factor(Factor f);
GLenum gl_blend_op(BlendOp o);
// Bumped whenever a texture or view name is deleted (its name may come back for another texture).
extern std::atomic<uint64_t> texture_names_freed;

struct DeviceImpl {
    SDL_Window* window = nullptr;
    void* context = nullptr;  // SDL_GLContext
    Caps caps;
    AdapterInfo info;
    Queue queue;
    bool debug = false;
    std::vector<std::string> errors;
    GLuint empty_vao = 0;
    bool timing = false;
    struct PendingQuery {
        std::string label;
        GLuint query;
    };
    std::vector<PendingQuery> queries;
    uint64_t draw_calls = 0;
    // Framebuffers by their attachments (view names, colour first, then depth), kept across passes
    // and frames: a new framebuffer each pass costs the driver a validation and often a flush.
    // Dropped whenever a texture name is freed.
    std::map<std::vector<GLuint>, GLuint> framebuffers;
    uint64_t framebuffers_generation = 0;
    void drop_framebuffers();
    ~DeviceImpl();
};

}  // namespace engine::gpu

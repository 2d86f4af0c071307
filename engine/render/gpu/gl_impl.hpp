// Internal: the GL side of the device. Only the facade's own sources include this.
#pragma once

#include <epoxy/gl.h>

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
    ~DeviceImpl();
};

}  // namespace engine::gpu

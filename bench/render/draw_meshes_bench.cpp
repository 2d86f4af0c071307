// Main-thread CPU of the render world drawing a few thousand meshes of one material into an
// off-screen image on the software renderer (run with SDL_VIDEODRIVER=offscreen), waiting for the
// GPU every frame, against the limit: a minimal raw-GL loop making the same draws (per-draw data
// written into one buffer, one instanced draw of the quad with the standard shader's inputs and
// outputs, the copy to the image, the window's picture shown, the wait).
// The raw loops run first; the engine's case reports `vs_raw_gl`, its CPU per frame over the raw
// loop's of the same count in this run (the best raw repetition). A second raw loop draws one mesh
// per call, for scale. On a shared machine run with --benchmark_repetitions=5 and read the "min"
// rows.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <time.h>

#include <algorithm>
#include <map>
#include <vector>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/app/app.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/platform/native.hpp"
#include "engine/platform/platform.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/gpu/device.hpp"
#include "engine/render/material.hpp"
#include "engine/render/plugin.hpp"
#include "engine/scene/transform.hpp"

namespace {

using namespace engine;

// Side in pixels of the square image, used by the raw loop and the engine's case alike, so that
// both fill the same number of pixels.
constexpr uint32_t kTarget = 256;
// Frames per run: fixed, so that every run is a measured one (no short probe runs feed the ratio).
constexpr int kFrames = 300;

// Counts only the time the calling thread spends on a processor. Time it sleeps in a wait, and
// work done by other threads such as a driver's, is left out.
double thread_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Main-thread CPU seconds per frame of the raw loops, by mesh count, for the engine's ratio.
std::map<int, double>& raw_cpu_per_frame() {
    // Lives as long as the program, which is how a result passes from one benchmark function to
    // another. BM_RawGl writes it for its instanced runs and BM_DrawMeshesOneMaterial looks its
    // own count up in it.
    static std::map<int, double> m;
    return m;
}

// The grid of quads both sides draw.
std::vector<glm::mat4> grid(int count) {
    // Finds the smallest square that holds the count: 1000 meshes need a side of 32 (31 x 31 is
    // 961) and 3000 need 55. The last row may be partly filled.
    int side = 1;
    while (side * side < count) ++side;
    std::vector<glm::mat4> out;
    for (int i = 0; i < count; ++i) {
        // The cast comes before the division, so the quotient is a fraction. With a side of 32 the
        // positions run from -4 to 3.75 in steps of 0.25; with 55 the step is about 0.145, still
        // wider than the 0.1 quads, so they do not overlap.
        float x = (float(i % side) / side - 0.5f) * 8, y = (float(i / side) / side - 0.5f) * 8;
        out.push_back(glm::translate(glm::mat4(1), glm::vec3(x, y, 0)));
    }
    return out;
}

// Six units in front of the quads' plane. With the 1.2 radian field of view both sides use, half
// the visible height there is 6 x tan(0.6), about 4.1, which just holds the grid's edge at 4 plus
// half a quad.
const glm::mat4 kCamera = glm::translate(glm::mat4(1), glm::vec3(0, 0, 6));

// `cpu` is the sum over all iterations. The max with 1 guards the division when none ran. 3 ms a
// frame for 3000 meshes reports 1 microsecond per mesh.
void report(benchmark::State& state, int count, double cpu) {
    const double per_frame = cpu / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["meshes"] = count;
    state.counters["cpu_us_per_mesh"] = per_frame * 1e6 / count;
}

// ---- the limit: raw GL ----

const char* raw_vs = R"(#version 450 core
#extension GL_ARB_shader_draw_parameters : require
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
layout(std140, binding = 0) uniform View { mat4 clip_from_world; vec4 camera; } view;
struct MeshData { mat4 world_from_local; mat4 normal_from_local; uvec4 tag; };
layout(std430, binding = 1) readonly buffer Meshes { MeshData meshes[]; };
layout(location = 0) out vec3 v_normal;
layout(location = 1) out vec2 v_uv;
layout(location = 2) out vec4 v_color;
void main() {
    MeshData m = meshes[gl_BaseInstanceARB + gl_InstanceID];
    gl_Position = view.clip_from_world * (m.world_from_local * vec4(position, 1.0));
    v_normal = mat3(m.normal_from_local) * normal;
    v_uv = uv;
    v_color = vec4(1.0);
}
)";
// The inputs at locations 0 to 2 must match the vertex shader's outputs, and binding 2 is where
// the frame attaches the material buffer.
const char* raw_fs = R"(#version 450 core
layout(location = 0) in vec3 v_normal;
layout(location = 1) in vec2 v_uv;
layout(location = 2) in vec4 v_color;
layout(location = 0) out vec4 out_color;
layout(std140, binding = 2) uniform Material { vec4 base_color; vec4 params; } material;
void main() {
    vec4 c = material.base_color * v_color;
    float d = max(dot(normalize(v_normal), vec3(0.0, 0.0, 1.0)), 0.0);
    out_color = vec4(c.rgb * d, 1.0);
}
)";

// Does not ask for the compile status. A shader that failed to compile makes the program fail to
// link, and BM_RawGl checks that.
GLuint compile(GLenum kind, const char* src) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
}

// Makes a single-level texture of kTarget by kTarget whose size and format cannot change
// afterwards. The caller deletes it.
GLuint texture(GLenum fmt) {
    GLuint t = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &t);
    glTextureStorage2D(t, 1, fmt, kTarget, kTarget);
    return t;
}

// The first argument is the mesh count; the second chooses one instanced call or one call per
// mesh. Everything else in the frame is the same for both, so their difference is the cost of the
// calls.
void BM_RawGl(benchmark::State& state) {
    const int count = int(state.range(0));
    const bool instanced = state.range(1) != 0;
    auto platform = platform::Platform::init();
    if (!platform) return state.SkipWithError("no platform");
    platform::Window desc;
    desc.physical = {64, 64};
    desc.focused = false;
    desc.present = platform::PresentMode::AutoNoVsync;
    auto window = platform->open_window(desc);
    if (!window) return state.SkipWithError("no window");
    // Has to outlive every GL call below. The GL objects live in an inner block that ends with
    // their deletion, and only after it do the device, the window and the platform go, in that
    // order.
    auto device = gpu::Device::create(*window);  // the context, with the engine's conventions
    if (!device) return state.SkipWithError("no GL device");
    {
        GLuint program = glCreateProgram();
        GLuint vs = compile(GL_VERTEX_SHADER, raw_vs), fs = compile(GL_FRAGMENT_SHADER, raw_fs);
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked) return state.SkipWithError("raw program did not link");
        // The quad of Mesh::quad(0.1, 0.1): position, normal, uv.
        const float v[] = {-0.05f, 0.05f, 0, 0, 0, 1, 0, 0, -0.05f, -0.05f, 0, 0, 0, 1, 0, 1,
                           0.05f, -0.05f, 0, 0, 0, 1, 1, 1, 0.05f, 0.05f, 0, 0, 0, 1, 1, 0};
        // Two triangles sharing the diagonal from corner 0 to corner 2, both counter-clockwise as
        // seen from the camera. Face culling is on in the frame, so the order of the corners
        // decides whether the quads are drawn.
        const uint32_t idx[] = {0, 1, 2, 0, 2, 3};
        GLuint vb = 0, ib = 0, ubo = 0, mat = 0, ssbo = 0, vao = 0;
        glCreateBuffers(1, &vb);
        glNamedBufferStorage(vb, sizeof v, v, 0);
        glCreateBuffers(1, &ib);
        glNamedBufferStorage(ib, sizeof idx, idx, 0);
        glCreateVertexArrays(1, &vao);
        // The stride of 32 bytes is eight floats: three of position, three of normal and two of
        // uv.
        glVertexArrayVertexBuffer(vao, 0, vb, 0, 32);
        glVertexArrayElementBuffer(vao, ib);
        for (GLuint a = 0; a < 3; ++a) {
            glEnableVertexArrayAttrib(vao, a);
            // Attribute 2, the uv, has two components and the others three, which puts them at
            // byte offsets 0, 12 and 24 of each vertex.
            glVertexArrayAttribFormat(vao, a, a == 2 ? 2 : 3, GL_FLOAT, GL_FALSE, a == 0 ? 0 : a == 1 ? 12 : 24);
            glVertexArrayAttribBinding(vao, a, 0);
        }
        glm::mat4 proj = glm::perspectiveRH_ZO(1.2f, 1.0f, 0.1f, 100.0f);
        glm::mat4 view[2] = {proj * glm::inverse(kCamera), kCamera};
        glCreateBuffers(1, &ubo);
        // 80 bytes is the size of the shader's View block: 64 for the matrix and 16 for the
        // vector.
        glNamedBufferStorage(ubo, 80, view, GL_DYNAMIC_STORAGE_BIT);
        // Laid out as the Material block, two vec4s, with the same base colour as the engine's
        // material further down.
        const glm::vec4 m[2] = {{0.8f, 0.6f, 0.4f, 1}, {0.5f, 0, 0, 0}};
        glCreateBuffers(1, &mat);
        glNamedBufferStorage(mat, sizeof m, m, 0);
        // Size of one MeshData in the shader's array: two 64-byte matrices and a 16-byte tag. A
        // change to that struct has to be matched here and in the copy offsets inside the frame.
        const size_t entry = 144;
        glCreateBuffers(1, &ssbo);
        // Immutable storage, so its size is settled here: 432,000 bytes for 3000 meshes. The
        // dynamic flag is what allows glNamedBufferSubData to rewrite it every frame.
        glNamedBufferStorage(ssbo, GLsizeiptr(entry * size_t(count)), nullptr, GL_DYNAMIC_STORAGE_BIT);
        GLuint color = texture(GL_SRGB8_ALPHA8), depth = texture(GL_DEPTH_COMPONENT32F), out = texture(GL_SRGB8_ALPHA8);
        GLuint window_out = 0;
        glCreateTextures(GL_TEXTURE_2D, 1, &window_out);
        // 64 by 64 like the window, not kTarget, because it is copied to the window and not to the
        // image.
        glTextureStorage2D(window_out, 1, GL_SRGB8_ALPHA8, 64, 64);
        GLuint fbo = 0, out_fbo = 0, window_fbo = 0;
        glCreateFramebuffers(1, &window_fbo);
        glNamedFramebufferTexture(window_fbo, GL_COLOR_ATTACHMENT0, window_out, 0);
        glCreateFramebuffers(1, &fbo);
        glNamedFramebufferTexture(fbo, GL_COLOR_ATTACHMENT0, color, 0);
        glNamedFramebufferTexture(fbo, GL_DEPTH_ATTACHMENT, depth, 0);
        glCreateFramebuffers(1, &out_fbo);
        glNamedFramebufferTexture(out_fbo, GL_COLOR_ATTACHMENT0, out, 0);
        const std::vector<glm::mat4> worlds = grid(count);
        // Allocated once and overwritten by each frame, so allocation is not part of the timed
        // work.
        std::vector<uint8_t> data(entry * size_t(count));

        auto frame = [&] {
            for (size_t i = 0; i < worlds.size(); ++i) {
                // As the engine does: placing without rotation or scale keeps normals as they are.
                glm::mat4 normal = glm::mat3(worlds[i]) == glm::mat3(1.0f) ? glm::mat4(1.0f) : glm::inverseTranspose(worlds[i]);
                glm::uvec4 tag(0);
                // The three copies fill one entry at offsets 0, 64 and 128, in the order of the
                // shader's struct.
                std::memcpy(data.data() + i * entry, &worlds[i], 64);
                std::memcpy(data.data() + i * entry + 64, &normal, 64);
                std::memcpy(data.data() + i * entry + 128, &tag, 16);
            }
            // One upload for all meshes, before any draw reads the buffer.
            glNamedBufferSubData(ssbo, 0, GLsizeiptr(data.size()), data.data());
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            glViewport(0, 0, kTarget, kTarget);
            const float clear_color[4] = {0, 0, 0, 1}, clear_depth = 0;
            // Depth clears obey the write mask, so it has to be on before the clear.
            glDepthMask(GL_TRUE);
            glClearNamedFramebufferfv(fbo, GL_COLOR, 0, clear_color);
            glClearNamedFramebufferfv(fbo, GL_DEPTH, 0, &clear_depth);
            glUseProgram(program);
            glBindVertexArray(vao);
            glEnable(GL_DEPTH_TEST);
            // Goes with the clear to 0: a fragment passes when its depth is at least what is
            // stored. These quads lie near depth 0.98, so a clear to 1 would reject all of them.
            glDepthFunc(GL_GEQUAL);
            glEnable(GL_CULL_FACE);
            // The indices repeat the `binding` numbers in the shaders: uniform 0 for the view,
            // uniform 2 for the material and storage 1 for the meshes.
            glBindBufferBase(GL_UNIFORM_BUFFER, 0, ubo);
            glBindBufferBase(GL_UNIFORM_BUFFER, 2, mat);
            glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 1, ssbo);
            // The shader finds its mesh at base instance plus instance number. Here the base is 0
            // and the instance counts up; in the loop below the base is i and the instance is
            // always 0. Mesh 7 is therefore 0 + 7 or 7 + 0, and one shader serves both.
            if (instanced) {
                glDrawElementsInstancedBaseInstance(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr, GLsizei(count), 0);
            } else {
                for (int i = 0; i < count; ++i)
                    glDrawElementsInstancedBaseInstance(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr, 1, GLuint(i));
            }
            glBlitNamedFramebuffer(fbo, out_fbo, 0, 0, kTarget, kTarget, 0, 0, kTarget, kTarget, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            // The engine shows its window's picture every frame.
            glDisable(GL_FRAMEBUFFER_SRGB);
            // The destination's rows run from 64 down to 0, which turns the picture upside down on
            // its way to the window. Source and destination are the same size, so nearest
            // filtering copies texel for texel.
            glBlitNamedFramebuffer(window_fbo, 0, 0, 0, 64, 64, 0, 64, 64, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            // Switched back on for the next frame, whose draws go to an sRGB texture and need the
            // conversion.
            glEnable(GL_FRAMEBUFFER_SRGB);
            SDL_GL_SwapWindow(platform::sdl_window(*window));
            // Returns only when all the work is done, so no frame leaves any for the next one. The
            // engine's loop waits for its queue at the same point.
            glFinish();
        };
        // Three untimed frames let first-use work in the driver happen before measuring, the same
        // number the engine's case runs.
        for (int i = 0; i < 3; ++i) frame();
        double cpu = 0;
        for (auto _ : state) {
            double t0 = thread_cpu_seconds();
            frame();
            cpu += thread_cpu_seconds() - t0;
        }
        report(state, count, cpu);
        // Only instanced runs are recorded. The run with one call per mesh has the same count of
        // 3000 and would otherwise share that map entry.
        if (instanced) {
            // The best of the repetitions is the limit (the machine may be shared).
            double per_frame = cpu / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
            // emplace leaves an existing entry alone and says so through `fresh`, so later
            // repetitions go to the min below: 0.9 ms followed by 0.8 ms keeps 0.8.
            auto [it, fresh] = raw_cpu_per_frame().emplace(count, per_frame);
            if (!fresh) it->second = std::min(it->second, per_frame);
        }
        // Done while the device's context still exists, and after the loop, so the clean-up is not
        // timed.
        glDeleteFramebuffers(1, &fbo);
        glDeleteFramebuffers(1, &out_fbo);
        glDeleteFramebuffers(1, &window_fbo);
        for (GLuint t : {color, depth, out, window_out}) glDeleteTextures(1, &t);
        for (GLuint b : {vb, ib, ubo, mat, ssbo}) glDeleteBuffers(1, &b);
        glDeleteVertexArrays(1, &vao);
        glDeleteShader(vs);
        glDeleteShader(fs);
        glDeleteProgram(program);
    }
}
// Adds the "min" row over repetitions. The empty case is answered with 0 because min_element would
// return the end iterator, which must not be dereferenced.
double min_of(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }

// Registered before the engine's benchmark, and benchmarks run in that order, so the limit is
// known when the ratio is worked out. Each count the engine is run with needs an instanced row
// here.
BENCHMARK(BM_RawGl)
    ->ComputeStatistics("min", min_of)
    ->ArgNames({"meshes", "instanced"})
    ->Args({1000, 1})
    ->Args({3000, 1})
    ->Args({3000, 0})
    ->Iterations(kFrames)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---- the engine ----

void BM_DrawMeshesOneMaterial(benchmark::State& state) {
    const int count = int(state.range(0));
    App app;
    platform::WindowPlugin wp;
    // Window size, focus and present mode repeat those of BM_RawGl, so showing the window costs
    // both sides the same.
    wp.primary.physical = {64, 64};
    wp.primary.focused = false;
    wp.primary.present = platform::PresentMode::AutoNoVsync;
    app.add_plugin(std::move(wp));
    app.add_plugin(AssetPlugin{});
    app.add_plugin(render::RenderPlugin{});
    app.add_plugin(MeshRenderPlugin{});
    // One update has to run before the render capabilities are looked for. Without them there is
    // no device, and the benchmark is skipped before any scene is built.
    app.update();
    if (!app.world().res<render::RenderCaps>()) {
        state.SkipWithError("no GL device");
        return;
    }
    World& w = app.world();
    Handle<Image> target = w.res_mut<Assets<Image>>()->add(Image::render_target(kTarget, kTarget));
    // Despite the variable's name this is a flat quad, the one whose corners the raw loop writes
    // out by hand.
    Handle<Mesh> cube = w.res_mut<Assets<Mesh>>()->add(Mesh::quad(0.1f, 0.1f));
    StandardMaterial m;
    m.base_color = glm::vec4(0.8f, 0.6f, 0.4f, 1);
    // One handle given to every mesh, so that they all share a single material as the raw loop's
    // one buffer does.
    Handle<StandardMaterial> mat = w.res_mut<Assets<StandardMaterial>>()->add(m);
    Camera cam;
    cam.target = RenderTarget::to_image(target);
    // The same camera matrix and the same 1.2, 1, 0.1 and 100 as the raw projection. A change on
    // one side only would make the two draw different pictures.
    w.spawn(cam, Camera3d{}, Projection{Perspective{1.2f, 1, 0.1f, 100}}, GlobalTransform{kCamera});
    for (const glm::mat4& world : grid(count)) w.spawn(Mesh3d{cube}, MeshMaterial3d<StandardMaterial>{mat}, GlobalTransform{world});
    for (int i = 0; i < 3; ++i) app.update();  // uploads and pipelines
    double cpu = 0;
    for (auto _ : state) {
        // The span covers both the update and the wait for the queue, as the raw loop's covers its
        // glFinish.
        double t0 = thread_cpu_seconds();
        app.update();
        // Wait for the GPU so that a frame's time is its real cost.
        app.render_app()->world().res_mut<render::RenderDevice>()->device.queue().wait_idle();
        cpu += thread_cpu_seconds() - t0;
    }
    report(state, count, cpu);
    // Reported only when the raw loop of this count has run, so filtering it out on the command
    // line drops the counter and does not divide by nothing. 0.9 ms against a best raw 0.6 ms
    // gives 1.5.
    if (auto raw = raw_cpu_per_frame().find(count); raw != raw_cpu_per_frame().end() && raw->second > 0)
        state.counters["vs_raw_gl"] = cpu / double(std::max<benchmark::IterationCount>(state.iterations(), 1)) / raw->second;
}
// Uses the same fixed iterations as the raw loop, and its counts of 1000 and 3000 are the keys
// looked up in the map.
BENCHMARK(BM_DrawMeshesOneMaterial)->ComputeStatistics("min", min_of)->ArgName("meshes")->Arg(1000)->Arg(3000)->Iterations(kFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

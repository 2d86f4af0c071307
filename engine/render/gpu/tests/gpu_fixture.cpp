/*
 * Builds the shared platform, window and device on first use and hands them to every test, along
 * with helpers that create, view and read textures. A failed step leaves its reason in the
 * environment and no device, which the fixture checks before a test runs. Shader sources
 * registered by tests live in the same environment, where the resolver finds them when a pipeline
 * cache asks.
 */
#include "engine/render/gpu/tests/gpu_fixture.hpp"

#include "engine/render/shaders/shaders.hpp"

namespace engine::gpu::testing {

// The static is initialised once, so a failed start is not retried: later calls see the same
// error. Each step needs the one before it.
GpuEnv& env() {
    static GpuEnv e = [] {
        GpuEnv g;
        auto p = platform::Platform::init();
        if (!p) {
            g.error = p.error().to_string();
            return g;
        }
        g.platform.emplace(std::move(*p));
        platform::Window desc;
        desc.title = "gpu tests";
        desc.physical = {64, 64};
        desc.focused = false;
        desc.present = platform::PresentMode::AutoNoVsync;
        auto w = g.platform->open_window(desc);
        if (!w) {
            g.error = w.error().to_string();
            return g;
        }
        g.window.emplace(std::move(*w));
        auto d = Device::create(*g.window, DeviceDesc{.debug = true});
        if (!d) {
            g.error = d.error().to_string();
            return g;
        }
        g.device.emplace(std::move(*d));
        return g;
    }();
    return e;
}

Device& device() { return *env().device; }

// Test shaders are looked up before the embedded ones. An unknown path gives nullopt, which the
// cache reports as a failed pipeline.
PipelineCache::SourceResolver resolver() {
    return [](std::string_view path) -> std::optional<std::string> {
        auto& s = env().sources;
        if (auto it = s.find(path); it != s.end()) return it->second;
        if (auto e = render::shaders::find(path)) return std::string(*e);
        return std::nullopt;
    };
}

// Registering a name again replaces its source for the whole binary, so tests with different
// shaders need different names.
std::string shader(const std::string& name, std::string source) {
    std::string path = "test://" + name;
    env().sources[path] = std::move(source);
    return path;
}

// A failure is recorded without ending the test, and the caller gets an empty texture.
Texture target(uint32_t w, uint32_t h, Format fmt, uint32_t samples) {
    TextureDesc d;
    d.label = "target";
    d.w = w;
    d.h = h;
    d.fmt = fmt;
    d.samples = samples;
    d.usage = Attachment | CopySrc | Sampled;
    auto t = device().texture(d);
    EXPECT_TRUE(t) << t.error().to_string();
    return t ? std::move(*t) : Texture{};
}

TextureView view_of(const Texture& t, ViewDesc d) {
    auto v = device().view(t, d);
    EXPECT_TRUE(v) << v.error().to_string();
    return v ? std::move(*v) : TextureView{};
}

std::vector<uint8_t> read(const Texture& t, uint32_t mip, uint32_t layer) {
    auto r = device().queue().read_texture(t, mip, layer);
    EXPECT_TRUE(r) << r.error().to_string();
    return r ? *r : std::vector<uint8_t>{};
}

// A pixel outside the data, as after a failed read, comes back as transparent black.
std::array<uint8_t, 4> px(const std::vector<uint8_t>& img, uint32_t w, uint32_t x, uint32_t y) {
    size_t i = (size_t(y) * w + x) * 4;
    if (i + 4 > img.size()) return {0, 0, 0, 0};
    return {img[i], img[i + 1], img[i + 2], img[i + 3]};
}

}  // namespace engine::gpu::testing

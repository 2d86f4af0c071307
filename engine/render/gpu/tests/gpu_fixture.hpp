// One off-screen window and GL device shared by the GPU tests of this binary, and small helpers to
// build pipelines from inline GLSL.
#pragma once

// The tests name only the fields of a description that matter to them; g++ 12 warns about every
// field a designated initialiser leaves at its default.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/platform.hpp"
#include "engine/render/gpu/device.hpp"
#include "engine/render/gpu/encoder.hpp"
#include "engine/render/gpu/pipeline.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"

namespace engine::gpu::testing {

struct GpuEnv {
    std::optional<platform::Platform> platform;
    std::optional<platform::NativeWindow> window;
    std::optional<Device> device;
    std::string error;
    std::map<std::string, std::string, std::less<>> sources;  // test shaders by path
};

// Null (with the reason in error) when no device can be made.
GpuEnv& env();
Device& device();
PipelineCache::SourceResolver resolver();
// Registers a test shader under "test://<name>" and returns that path.
std::string shader(const std::string& name, std::string source);

// An attachment-and-readback RGBA8 texture.
Texture target(uint32_t w, uint32_t h, Format fmt = Format::RGBA8, uint32_t samples = 1);
TextureView view_of(const Texture& t, ViewDesc d = {});
std::vector<uint8_t> read(const Texture& t, uint32_t mip = 0, uint32_t layer = 0);

// Pixel at (x, y) of a tightly packed RGBA8 image.
std::array<uint8_t, 4> px(const std::vector<uint8_t>& img, uint32_t w, uint32_t x, uint32_t y);

class GpuTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!env().device) QUARNEL_NO_GPU(env().error);
        (void)device().take_errors();
    }
    void TearDown() override {
        if (env().device) {
            auto errors = device().take_errors();
            for (const auto& e : errors) ADD_FAILURE() << "GL error: " << e;
        }
    }
};

}  // namespace engine::gpu::testing

// What a GPU test does when no GL 4.5 device can be made. On a developer's machine without the
// driver it is skipped; where the environment says a device must exist (CI or QUARNEL_REQUIRE_GPU
// set), it fails, so that a machine that lost its driver cannot report every GPU case as passed.
// Every GPU test binary goes through this one helper.
#pragma once

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/core/env.hpp"

namespace engine::gpu::testing {

// Whether CI or QUARNEL_REQUIRE_GPU asks for a device (either set to anything but "", "0" or
// "false").
[[nodiscard]] bool gpu_required();

inline std::string no_gpu_message(std::string_view why) {
    std::string m = "no GL 4.5 device";
    if (!why.empty()) m += ": " + std::string(why);
    if (gpu_required()) m += " (CI or QUARNEL_REQUIRE_GPU asks for one)";
    return m;
}

}  // namespace engine::gpu::testing

// Ends the current test (or fixture SetUp) because no GL device could be made: a failure when one
// is required, else a skip. `why` is any text (the device error).
#define QUARNEL_NO_GPU(why)                                                              \
    do {                                                                                 \
        const std::string quarnel_no_gpu_ = ::engine::gpu::testing::no_gpu_message(why); \
        if (::engine::gpu::testing::gpu_required()) GTEST_FAIL() << quarnel_no_gpu_;     \
        GTEST_SKIP() << quarnel_no_gpu_;                                                 \
    } while (false)

// Ends the current test because the device lacks a feature the test needs: a failure where a device
// is required (CI's software driver offers every feature these tests use), else a skip.
#define QUARNEL_GPU_LACKS(feature)                                                        \
    do {                                                                                  \
        const std::string quarnel_lacks_ = std::string("the GL device lacks ") + (feature); \
        if (::engine::gpu::testing::gpu_required()) GTEST_FAIL() << quarnel_lacks_;       \
        GTEST_SKIP() << quarnel_lacks_;                                                   \
    } while (false)

// Window pictures for the app's end-to-end tests on the headless driver: the screenshot's colour
// and the comparison with a golden picture under QUARNEL_APP_GOLDEN_DIR (or, with
// QUARNEL_UPDATE_GOLDEN=1 outside CI, its rewrite), over the fixtures' golden-picture helpers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/image.hpp"
#include "tests/fixtures/golden_png.hpp"

namespace quarnel_app::testing::golden {

using quarnel_fixtures::golden::distance;
using quarnel_fixtures::golden::Picture;
using quarnel_fixtures::golden::read_png;
using quarnel_fixtures::golden::write_png;

// The window's colour as the screen shows it (a window has no alpha of its own).
inline Picture rgb_of(const engine::Image& img) {
    Picture p{img.desc.w, img.desc.h, {}};
    const size_t pixels = size_t(p.w) * p.h;
    p.rgb.resize(pixels * 3);
    for (size_t i = 0; i < pixels && i * 4 + 3 < img.data.size(); ++i)
        for (size_t k = 0; k < 3; ++k) p.rgb[i * 3 + k] = img.data[i * 4 + k];
    return p;
}

inline const uint8_t* pixel(const Picture& p, uint32_t x, uint32_t y) { return &p.rgb[(size_t(y) * p.w + x) * 3]; }

// QUARNEL_UPDATE_GOLDEN=1 asks for new golden pictures; under CI that is itself a failure.
inline bool update_requested() {
    const auto asked = quarnel_fixtures::golden::golden_update();
    if (!asked.refusal.empty()) ADD_FAILURE() << asked.refusal;
    return asked.rewrite;
}

// Compares the shot with its golden picture, or rewrites it. The shot is also left in the temporary
// folder for a look when they differ.
inline void match_golden(const Picture& got, const std::string& name, bool update) {
    const std::filesystem::path golden = std::filesystem::path(QUARNEL_APP_GOLDEN_DIR) / name;
    if (update) {
        std::filesystem::create_directories(golden.parent_path());
        EXPECT_TRUE(write_png(got, golden)) << golden;
        return;
    }
    const std::filesystem::path shot = std::filesystem::temp_directory_path() / ("quarnel-" + name);
    write_png(got, shot);
    const std::string mismatch = quarnel_fixtures::golden::golden_mismatch(got, golden, shot);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

}  // namespace quarnel_app::testing::golden

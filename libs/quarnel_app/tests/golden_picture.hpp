// Golden pictures of the window for the app's end-to-end GPU tests: a capture's colour as the screen
// shows it, PNG reading and writing, and the comparison (or, with QUARNEL_UPDATE_GOLDEN=1 outside
// CI, the rewrite) against a picture in libs/quarnel_app/tests/golden.
#pragma once

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/env.hpp"
#include "engine/core/switches.hpp"
#include "engine/render/image.hpp"
#include "quarnel_formats/exports.hpp"

namespace quarnel_app::golden_picture {

struct Picture {
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> rgb;
};

// The window's colour as the screen shows it (a window has no alpha of its own).
inline Picture rgb_of(const engine::Image& img) {
    Picture p{img.desc.w, img.desc.h, {}};
    const size_t pixels = size_t(p.w) * p.h;
    p.rgb.resize(pixels * 3);
    for (size_t i = 0; i < pixels && i * 4 + 3 < img.data.size(); ++i)
        for (size_t k = 0; k < 3; ++k) p.rgb[i * 3 + k] = img.data[i * 4 + k];
    return p;
}

inline std::optional<Picture> read_png(const std::filesystem::path& path) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return std::nullopt;
    img.format = PNG_FORMAT_RGB;
    Picture pic{img.width, img.height, {}};
    pic.rgb.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, pic.rgb.data(), 0, nullptr)) return std::nullopt;
    return pic;
}

inline bool write_png(const Picture& p, const std::filesystem::path& path) {
    auto bytes = quarnel_formats::exports::encode_png_rgb(p.rgb, p.w, p.h);
    if (!bytes) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
    return bool(out);
}

// Mean absolute difference over the channels, and the count of pixels with a channel off by more
// than `step`.
inline std::pair<double, size_t> distance(const Picture& a, const Picture& b, int step) {
    double sum = 0;
    size_t off = 0;
    const size_t pixels = size_t(a.w) * a.h;
    for (size_t i = 0; i < pixels; ++i) {
        int worst = 0;
        for (size_t k = 0; k < 3; ++k) {
            const int d = std::abs(int(a.rgb[i * 3 + k]) - int(b.rgb[i * 3 + k]));
            sum += d;
            worst = std::max(worst, d);
        }
        off += worst > step;
    }
    return {sum / double(pixels * 3), off};
}

inline const uint8_t* pixel(const Picture& p, uint32_t x, uint32_t y) { return &p.rgb[(size_t(y) * p.w + x) * 3]; }

// Whether this run rewrites the golden pictures; a failure (and false) when asked to under CI.
inline bool update_wanted() {
    if (!engine::switches::update_golden.equals("1")) return false;
    if (engine::env::flag("CI")) {
        ADD_FAILURE() << "QUARNEL_UPDATE_GOLDEN=1 under CI: the golden pictures are compared, not rewritten";
        return false;
    }
    return true;
}

// Compares the shot with its golden picture, or rewrites it when `update` is set.
inline void match_golden(const Picture& got, const std::string& name, bool update) {
    const std::filesystem::path golden = std::filesystem::path(QUARNEL_APP_GOLDEN_DIR) / name;
    if (update) {
        std::filesystem::create_directories(golden.parent_path());
        EXPECT_TRUE(write_png(got, golden)) << golden;
        return;
    }
    const std::filesystem::path shot = std::filesystem::temp_directory_path() / ("quarnel-" + name);
    write_png(got, shot);
    auto want = read_png(golden);
    if (!want) {
        ADD_FAILURE() << "no golden picture at " << golden << " (QUARNEL_UPDATE_GOLDEN=1 makes one)";
        return;
    }
    if (std::pair(want->w, want->h) != std::pair(got.w, got.h)) {
        ADD_FAILURE() << "the golden picture " << golden << " is " << want->w << "x" << want->h;
        return;
    }
    // Software rasterisers differ by a step or two at edges and in blends.
    constexpr int kStep = 8;
    const auto [mean, off] = distance(got, *want, kStep);
    const size_t max_off = size_t(got.w) * got.h * 5 / 1000;
    EXPECT_TRUE(mean <= 1.0 && off <= max_off) << "screenshot " << shot << " against " << golden << ": mean absolute difference "
                                               << mean << " (at most 1.0), " << off << " pixels off by more than " << kStep
                                               << " steps (at most " << max_off << ")";
}

}  // namespace quarnel_app::golden_picture

/*
 * Saves a render target as a PNG file for a developer once a configured delay has passed. The
 * setting's text is parsed into its fields and a number of seconds; dump_atlas waits for the delay
 * and the atlas, then shoot_target spawns a screenshot whose observer calls write_target_dump.
 * That converts half-float pixels to sRGB bytes, checks size and extension, encodes and writes.
 * Failures on the way are logged under a target chosen by the variable's name.
 */
#include "quarnel_app/game/ui_models/dump.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <fmt/format.h>

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/render/plugin.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_formats/exports.hpp"

namespace quarnel_app::ui_models {

namespace {

constexpr engine::log::Target kTileDumpLog{"quarnel_app::ui_models"};
constexpr engine::log::Target kBoothDumpLog{"quarnel_app::portrait::test_bake"};

constexpr std::string_view kTileVariable = "QUARNEL_TILE_DUMP";
constexpr std::string_view kBoothVariable = "QUARNEL_BOOTH_DUMP";

// A floating-point number and nothing else (a leading "+" allowed; "inf" and "nan" are numbers).
std::optional<double> parse_seconds(std::string_view text) {
    // from_chars takes no leading plus, so it is cut off here. A second sign is refused, or "+-2"
    // would read as -2.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both checks are needed: "5s" parses as 5 but stops before the end, and a value outside
    // double's range sets ec.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<TileDumpSetting> read_tile_dump() {
    const auto text = quarnel_app::switches::tile_dump.var();
    return text ? parse_tile_dump(*text) : std::nullopt;
}
std::optional<BoothDumpSetting> read_booth_dump() {
    const auto text = quarnel_app::switches::booth_dump.var();
    return text ? parse_booth_dump(*text) : std::nullopt;
}
// constinit rules out dynamic initialization, so the settings are not read during static start-up;
// only the readers' addresses are stored.
constinit engine::env::Once<std::optional<TileDumpSetting>> kTileDump{&read_tile_dump};
constinit engine::env::Once<std::optional<BoothDumpSetting>> kBoothDump{&read_booth_dump};

// IEEE 754 binary16 to binary32, subnormals, infinities and NaN included.
float half_to_float(uint16_t h) {
    const uint32_t sign = uint32_t(h & 0x8000u) << 16;
    const uint32_t exponent = (h >> 10) & 0x1Fu;
    uint32_t mantissa = h & 0x3FFu;
    uint32_t bits = 0;
    if (exponent == 0x1F) {
        bits = sign | 0x7F80'0000u | (mantissa << 13);
    } else if (exponent != 0) {
        // The exponent bias goes from 15 to 127, hence 112, and the mantissa gains 13 low bits:
        // 0x3C00 has exponent 15, which becomes 127, so the result is 1.0.
        bits = sign | ((exponent + 112u) << 23) | (mantissa << 13);
    } else if (mantissa != 0) {
        // Subnormal: shift the leading one into the implicit place.
        uint32_t e = 113;
        // Mantissa 0x200 takes one shift, so e is 112 and the value 2^-15; mantissa 1 takes ten,
        // giving e = 103 and 2^-24.
        while ((mantissa & 0x400u) == 0) {
            mantissa <<= 1;
            --e;
        }
        bits = sign | (e << 23) | ((mantissa & 0x3FFu) << 13);
    } else {
        bits = sign;
    }
    return std::bit_cast<float>(bits);
}

// Negative input takes the linear branch, so pow never sees a negative base; NaN fails the
// comparison and comes out as NaN.
float linear_to_srgb(float c) { return c <= 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 0.41666666f) - 0.055f; }

uint8_t to_byte(float v) {
    // clamp would hand NaN back, and converting NaN to an integer is undefined, so it becomes 0
    // first.
    if (std::isnan(v)) return 0;
    const float scaled = std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f);
    return uint8_t(std::clamp(scaled, 0.0f, 255.0f));
}

// The extension's image format: only PNG is known here.
bool is_png(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".png";
}

// Straight to the file (a developer's picture, not a user file kept across runs).
std::optional<std::string> write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return fmt::format("{}: {}", path, std::strerror(errno));
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes the buffer, so the check below also catches data that could not be written
    // at the end.
    out.close();
    if (!out) return fmt::format("{}: write failed", path);
    return std::nullopt;
}

}  // namespace

std::optional<TileDumpSetting> parse_tile_dump(std::string_view text) {
    // The last colon splits, so the path may hold colons: "C:/a.png:5" gives "C:/a.png" and 5
    // seconds.
    const size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const auto seconds = parse_seconds(text.substr(colon + 1));
    if (!seconds) return std::nullopt;
    return TileDumpSetting{std::string(text.substr(0, colon)), *seconds};
}

std::optional<BoothDumpSetting> parse_booth_dump(std::string_view text) {
    const size_t first = text.find(':');
    if (first == std::string_view::npos) return std::nullopt;
    const size_t second = text.find(':', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    // Everything past the second colon must be the number, so "a:b:2" parses while "a:b:c:2" is
    // refused over "c:2"; neither of the first two fields can hold a colon.
    const auto seconds = parse_seconds(text.substr(second + 1));
    if (!seconds) return std::nullopt;
    return BoothDumpSetting{std::string(text.substr(0, first)), std::string(text.substr(first + 1, second - first - 1)), *seconds};
}

bool delay_passed(double seconds, const engine::Option<engine::Res<engine::RealTime>>& clock) {
    // A NaN delay is not greater than any time: it has passed.
    return clock && !(seconds > (*clock)->elapsed_secs_f64());
}

// The observer may run after this call has returned, so the lambda owns its path. `variable` is
// kept only as a view: its characters must outlive the capture, as the constants in this file do.
void shoot_target(engine::Commands& commands, const engine::Handle<engine::Image>& image, std::string path,
                  std::string_view variable) {
    commands.spawn(engine::Screenshot{engine::RenderTarget::to_image(image)})
        .observe(std::string(variable) + " writer",
                 [path = std::move(path), variable](engine::Trigger<engine::ScreenshotCaptured> captured) {
                     write_target_dump(captured.event().image, path, variable);
                 });
}

std::optional<TileDumpSetting> tile_dump_setting() { return kTileDump.get(); }
std::optional<BoothDumpSetting> booth_dump_setting() { return kBoothDump.get(); }

std::optional<engine::Image> encode_target_readback(const engine::Image& captured) {
    if (captured.desc.fmt != engine::gpu::Format::RGBA16F || captured.data.empty()) return std::nullopt;
    const size_t pixels = captured.data.size() / 8;
    std::vector<uint8_t> bytes(pixels * 4);
    for (size_t p = 0; p < pixels; ++p) {
        for (size_t c = 0; c < 4; ++c) {
            const size_t at = p * 8 + c * 2;
            const uint16_t h = uint16_t(captured.data[at] | (uint16_t(captured.data[at + 1]) << 8));
            const float v = half_to_float(h);
            // Alpha skips the sRGB curve: a linear 0.5 becomes 188 in a colour channel and 128 in
            // alpha.
            bytes[p * 4 + c] = to_byte(c < 3 ? linear_to_srgb(v) : v);
        }
    }
    engine::Image out;
    out.desc.label = "render target dump";
    out.desc.w = captured.desc.w;
    out.desc.h = captured.desc.h;
    out.desc.fmt = engine::gpu::Format::RGBA8Srgb;
    out.data = std::move(bytes);
    out.keep_cpu = true;
    out.keep_gpu = true;
    return out;
}

void write_target_dump(const engine::Image& captured, const std::string& path, std::string_view variable) {
    const engine::log::Target target = variable == kBoothVariable ? kBoothDumpLog : kTileDumpLog;
    const auto image = encode_target_readback(captured);
    if (!image) {
        engine::log::error(target, "{}: unexpected target format, nothing saved", variable);
        return;
    }
    // Widened to 64 bits before multiplying, so that large sizes do not wrap at 32. A zero-sized
    // image, or pixels whose byte count differs from width times height times 4, stops here before
    // the encoder sees it.
    const uint64_t want = uint64_t(image->desc.w) * image->desc.h * 4;
    if (want == 0 || image->data.size() != want) {
        engine::log::error(target, "{}: convert failed: {} bytes of pixels for a {}x{} image", variable, image->data.size(),
                           image->desc.w, image->desc.h);
        return;
    }
    if (!is_png(path)) {
        engine::log::warn(target, "{}: save failed: {}: no image format for the extension \"{}\"", variable, path,
                          std::filesystem::path(path).extension().string());
        return;
    }
    const auto png = quarnel_formats::exports::encode_png(image->data, image->desc.w, image->desc.h);
    if (!png) {
        engine::log::warn(target, "{}: save failed: {}", variable, png.error().to_string());
        return;
    }
    if (const auto failed = write_file(path, *png)) {
        engine::log::warn(target, "{}: save failed: {}", variable, *failed);
        return;
    }
    engine::log::info(target, "{}: saved {}", variable, path);
}

void dump_atlas(engine::Commands commands, engine::Res<UiModelTiles> tiles, engine::Option<engine::Res<engine::RealTime>> clock,
                engine::Local<bool> done) {
    if (*done) return;
    const auto setting = tile_dump_setting();
    if (!setting) return;
    // Not ready yet: `done` stays false, so the next run tries again. Once set it is never
    // cleared, so a failed save is not repeated.
    if (!delay_passed(setting->seconds, clock) || !tiles->atlas) return;
    *done = true;
    engine::log::info(kTileDumpLog, "QUARNEL_TILE_DUMP: shooting the {}x{} tile atlas ({} cell(s)) -> {}", tiles->width,
                      tiles->height, tiles->cells.size(), setting->path);
    shoot_target(commands, *tiles->atlas, setting->path, kTileVariable);
}

}  // namespace quarnel_app::ui_models

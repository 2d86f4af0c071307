/*
 * Answers three questions from bytes read through the chain: the bounds of an M2, its animation
 * summary, and how much a batch's texture covers. The two model readers share one template that
 * normalises the path, reads, parses and adds error context. CoverageReader decides by blend mode
 * first and consults its per-texture cache, then the chain, just for modes 1 and 2.
 */
#include "quarnel_formats/models/m2_readers.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "quarnel_formats/blp.hpp"
#include "quarnel_formats/chain.hpp"
#include "quarnel_m2/models/model_path.hpp"

namespace quarnel_formats::models {

namespace {

template <class Parse>
auto load(const chain::Chain& chain, std::string_view path, std::string_view what, Parse&& parse)
    -> decltype(parse(std::span<const uint8_t>{})) {
    const std::string name = quarnel_m2::models::model_path(path);
    auto bytes = chain.read(name);
    if (!bytes) return std::unexpected(std::move(bytes.error()).with_context(fmt::format("reading M2 {}", name)));
    return engine::with_context(parse(std::span<const uint8_t>(*bytes)), fmt::format("{} {}", what, name));
}

}  // namespace

engine::Result<quarnel_m2::models::bounds::M2Bounds> load_m2_bounds(const chain::Chain& chain, std::string_view path) {
    return load(chain, path, "parsing M2 bounds", quarnel_m2::models::bounds::parse_m2_bounds);
}

engine::Result<quarnel_m2::models::anim_summary::M2AnimSummary> load_m2_animation_summary(const chain::Chain& chain,
                                                                                          std::string_view path) {
    return load(chain, path, "parsing M2 animation summary",
                quarnel_m2::models::anim_summary::parse_m2_animation_summary);
}

engine::Result<std::optional<Coverage>> CoverageReader::coverage(const quarnel_m2::models::types::RenderSubmesh& b) {
    // Blend mode alone settles these cases: 3 and 4 give nothing, and whatever else is not 1 or 2
    // gives full coverage.
    if (b.blend_mode == 3 || b.blend_mode == 4) return std::optional<Coverage>{};
    if (b.blend_mode != 1 && b.blend_mode != 2) return std::optional<Coverage>{Coverage{}};
    if (!b.texture) return std::optional<Coverage>{};
    if (const auto it = cache_.find(*b.texture); it != cache_.end()) return it->second;
    auto image = read_texture_rgba(chain_.get(), *b.texture);
    if (!image) return std::unexpected(std::move(image.error()));
    auto mask = std::make_shared<quarnel_m2::models::art_extent::AlphaMask>();
    mask->width = image->width;
    mask->height = image->height;
    const size_t pixels = image->pixels.size() / 4;
    mask->alpha.reserve(pixels);
    bool any_above = false, any_below = false;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t a = image->pixels[4 * i + 3];
        mask->alpha.push_back(a);
        (a > 223 ? any_above : any_below) = true;
    }
    // Alpha 224 counts as above, 223 as below. A texture with both keeps its mask; one with no
    // pixel above 223, or with no pixels, leaves the answer empty. That empty answer is cached
    // too, so the texture is not read again.
    std::optional<Coverage> answer;
    if (any_above && !any_below) answer = Coverage{};  // fully opaque textures keep no mask
    else if (any_above) answer = Coverage{std::move(mask)};
    cache_.emplace(*b.texture, answer);
    return answer;
}

}  // namespace quarnel_formats::models

// The M2 readers that take their model from the patch chain: bounds and the animation summary of
// a model named by a table, and the texture coverage of glue-scene batches.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/error.hpp"
#include "quarnel_m2/models/anim_summary.hpp"
#include "quarnel_m2/models/art_extent.hpp"
#include "quarnel_m2/models/bounds.hpp"

namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_formats::models {

// The path is normalised by model_path; a read failure gets the context "reading M2 {}", a parse
// failure "parsing M2 bounds {}" (the normalised path).
engine::Result<quarnel_m2::models::bounds::M2Bounds> load_m2_bounds(const chain::Chain& chain, std::string_view path);
// As above with "parsing M2 animation summary {}".
engine::Result<quarnel_m2::models::anim_summary::M2AnimSummary> load_m2_animation_summary(const chain::Chain& chain,
                                                                                          std::string_view path);

// What a batch covers on screen: every covered pixel (no mask) or an alpha mask shared between
// the batches that use the texture.
struct Coverage {
    std::shared_ptr<const quarnel_m2::models::art_extent::AlphaMask> mask;
    [[nodiscard]] bool full() const { return mask == nullptr; }
};

// Reads each texture's alpha once and keeps the answer for the reader's lifetime.
class CoverageReader {
public:
    explicit CoverageReader(const chain::Chain& chain) : chain_(chain) {}

    // None for a batch that covers nothing countable (additive, or alpha-tested without texture
    // or with a fully transparent one); a texture read error is returned and not cached.
    engine::Result<std::optional<Coverage>> coverage(const quarnel_m2::models::types::RenderSubmesh& batch);

private:
    std::reference_wrapper<const chain::Chain> chain_;
    std::unordered_map<std::string, std::optional<Coverage>> cache_;
};

}  // namespace quarnel_formats::models

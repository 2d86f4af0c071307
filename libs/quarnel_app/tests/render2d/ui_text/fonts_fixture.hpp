// The text engine over a chain holding the four interface fonts, at a given device scale: the
// fixture of the layout and measuring tests.
#pragma once

#include <optional>

#include "engine/assets/assets.hpp"
#include "engine/render/image.hpp"
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "tests/fixtures/installation/interface_fonts.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace ui_text_testing {

struct Fonts {
    quarnel_fixtures::MemoryChain chain;
    engine::Assets<engine::Image> images;
    std::optional<quarnel_app::ui_text::engine::gpu::UiFontAtlas> atlas;

    explicit Fonts(float scale = 1) {
        chain.archive("fonts.MPQ", quarnel_fixtures::installation::interface_font_files());
        atlas = quarnel_app::ui_text::engine::gpu::start_engine(quarnel_assets::WorldAssets(chain.shared()), scale, images);
    }
    quarnel_app::ui_text::engine::gpu::EngineGuard engine() { return atlas->lock(); }
};

}  // namespace ui_text_testing

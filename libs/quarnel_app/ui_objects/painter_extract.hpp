// The painter fed by the interface's draw extraction: the host lays its tree out and hands over
// its draw list, and each item of the list becomes interface quads (textures, backdrop pieces) or
// a text run to lay out, in draw-key order, at window pixels, cut by its clip rectangle. It stands
// beside the model-walking painter and draws only what the list says.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/ecs/fwd.hpp"
#include "engine/ecs/query.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "quarnel_app/ui_objects/headless.hpp"
#include "quarnel_app/ui_objects/painter.hpp"
#include "quarnel_app/ui_pass/quad.hpp"
#include "quarnel_app/ui_text/engine/gpu.hpp"
#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/extract.hpp"

namespace quarnel_app::ui_objects {

// A text run with the clip rectangle its glyph quads are cut by and the font file it is set in
// (none: the default face).
struct ClippedText {
    PaintedText text;
    std::optional<ui_pass::UiRect> clip;
    std::optional<std::string> font;
    bool operator==(const ClippedText&) const = default;
};

struct ExtractedPainting {
    std::vector<ui_pass::UiQuad> quads;
    std::vector<ClippedText> texts;
};

// The draw list over the interface screen `screen` turned into quads and text runs at window
// pixels (`view`); z values count up from `first_z`, one per item in ascending draw key (list
// order breaking ties). Items with an empty clip, texts without text and textures with neither
// file nor colour draw nothing; frames, model panes, minimaps and the colour picker's painted
// kinds are left to their own painters.
ExtractedPainting paint_extracted(std::span<const quarnel_ui::script::types::ExtractedQuad> items,
                                  const quarnel_ui::layout::Rect& screen, const PaintView& view,
                                  const TextureLookup& textures, uint64_t first_z);

// Update, in the quad-append set, in place of paint_object_scene: fits the interface's screen to
// the primary window, runs the host's layout with measuring, and paints its draw list into the
// overlay lane (texts through the font atlas when there is one).
void paint_extracted_scene(engine::ResMut<ui_pass::UiQuads> quads, engine::ResMut<ObjectScene> scene,
                           engine::Option<engine::ResMut<engine::AssetServer>> server,
                           engine::Option<engine::ResMut<ui_text::engine::gpu::UiFontAtlas>> atlas,
                           engine::Query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>> windows);

}  // namespace quarnel_app::ui_objects

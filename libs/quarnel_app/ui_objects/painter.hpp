// A plain painter of the script interface's frame tree for the test scenes (the programs paint
// through ui_script's extract/paint): it settles the layout, walks the draw order and turns every
// frame backdrop, texture and font string it meets into interface quads (and text runs) at the
// rectangles the layout pass resolved. It draws what the object model stores and nothing more.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/assets/handle.hpp"
#include "engine/render/image.hpp"
#include "quarnel_app/ui_pass/quad.hpp"
#include "quarnel_ui/justify.hpp"
#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/model/fwd.hpp"

namespace quarnel_app::ui_objects {

// The window the interface is drawn into, in logical pixels; the interface's screen fills it.
struct PaintView {
    float width = 0;
    float height = 0;
    // The text height, in interface units, of the lines that edit boxes and message frames keep
    // themselves, until those widgets store their fonts.
    float kind_text_height = 12;
};

// Interface units (origin bottom-left, y up) to window pixels (origin top-left, y down): the
// screen rectangle fills the view.
struct ScreenMapping {
    float left = 0, top = 0, sx = 1, sy = 1;

    ScreenMapping(const quarnel_ui::layout::Rect& screen, const PaintView& view) : left(screen.left), top(screen.top) {
        const float w = screen.right - screen.left, h = screen.top - screen.bottom;
        if (w > 0) sx = view.width / w;
        if (h > 0) sy = view.height / h;
    }
    glm::vec2 point(float x, float y) const { return {(x - left) * sx, (top - y) * sy}; }
    ui_pass::UiRect rect(const quarnel_ui::layout::Rect& r) const {
        const glm::vec2 a = point(r.left, r.top), b = point(r.right, r.bottom);
        return {a.x, a.y, b.x, b.y};
    }
};

// The image of an interface texture path ("Interface\\Tooltips\\UI-Tooltip-Background"); none
// when it cannot be had, and the piece is then drawn in its colour alone.
using TextureLookup = std::function<std::optional<engine::Handle<engine::Image>>(std::string_view path)>;

// A font string's text to lay out, in window pixels.
struct PaintedText {
    std::string text;
    ui_pass::UiRect box;
    glm::vec4 color{1, 1, 1, 1};
    quarnel_ui::justify::Justify justify{};
    float size = 12;  // window pixels
    uint64_t z = 0;
    bool operator==(const PaintedText&) const = default;
};

struct Painting {
    std::vector<ui_pass::UiQuad> quads;
    std::vector<PaintedText> texts;
};

// The archive path of an interface texture path: forward slashes, ".blp" added when it has no
// extension, under the "mpq://" source.
std::string texture_asset_path(std::string_view path);

// Paints the model's visible frames and regions in draw order (the arena's draw-order cache is
// used, hence the writable model); an edit box's text and the lines a message frame or scrolling
// message frame shows are drawn with their frame, above its backdrop. The layout is read as the
// last pass left it; z values count up from `first_z` in draw order.
Painting paint(quarnel_ui::script::model::Model& model, const PaintView& view, const TextureLookup& textures,
               uint64_t first_z);

}  // namespace quarnel_app::ui_objects

// The entry conversion: one draw entry of the interface's extraction (a texture, a backdrop piece, a
// text, a colour picker part, a model pane, the minimap's placement) turned into interface quads in
// logical window pixels, appended to a list, plus the side outputs some entries make: hyperlink spans
// for the host, the minimap's placement, booth-pane and model-tile requests. The paint converts every
// entry on its full path and only the changed ones when it splices.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/assets/assets.hpp"
#include "engine/render/image.hpp"
#include "quarnel_app/game/portrait/booths.hpp"
#include "quarnel_app/render2d/ui_pass/quad.hpp"
#include "quarnel_app/game/ui_script/extract/booth.hpp"
#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/editbox/text_region.hpp"
#include "quarnel_ui/script/extract.hpp"
#include "quarnel_ui/script/feeds.hpp"

namespace quarnel_assets {
struct WorldAssets;
}
namespace quarnel_app::ui_text::engine::gpu {
struct UiFontAtlas;
}

namespace quarnel_app::ui_script::extract {

namespace types = quarnel_ui::script::types;

// The one texture path that is resampled to its on-screen size (compared byte for byte).
inline constexpr std::string_view kPlateBorderPath = "Interface\\Tooltips\\Nameplate-Border";

// Where the minimap frame is drawn this frame.
struct MinimapOutput {
    ui_pass::UiRect rect;
    uint64_t z = 0;
    float alpha = 1;
    uint8_t zoom = 0;
    uint8_t inside_zoom = 0;
    bool operator==(const MinimapOutput&) const = default;
};

// Resamples RGBA8 pixels of w × h to to_w × to_h (the shape of WorldAssets::Resampler).
using BorderResample = std::vector<uint8_t> (*)(const std::vector<uint8_t>& pixels, uint32_t w, uint32_t h,
                                                uint32_t to_w, uint32_t to_h);

// What one conversion reads; pointers are optional neighbours.
struct ConversionContext {
    float pixel_scale = 1;   // L: logical pixels per interface unit
    float width = 0;         // W: logical window width
    float height = 0;        // H: logical window height
    float window_scale = 1;  // s: physical pixels per logical pixel
    quarnel_assets::WorldAssets* assets = nullptr;
    engine::Assets<engine::Image>* images = nullptr;  // required with `assets`
    ui_text::engine::gpu::UiFontAtlas* atlas = nullptr;
    BoothBridge booth;
    const quarnel_ui::script::editbox::EditBoxTextUi* editbox = nullptr;  // the focused edit box
    bool capture = false;  // a capture frame: the caret is drawn whatever its blink
    // The name-plate border's resampler; the crisp one of the health plates when none is given.
    BorderResample border_resample = nullptr;
};

// Where one conversion appends.
struct ConversionOutputs {
    std::vector<ui_pass::UiQuad>& quads;
    std::vector<quarnel_ui::script::feeds::LinkSpan>& links;
    std::optional<MinimapOutput>& minimap;
};

// Appends the entry's quads and side outputs; an entry without a rectangle makes nothing.
void convert_entry(const types::ExtractedQuad& entry, ConversionContext& context, ConversionOutputs out);

// The entry's rectangle in logical pixels (origin top left, each axis ordered).
ui_pass::UiRect screen_rect(const quarnel_ui::layout::Rect& rect, float pixel_scale, float height);

// The texture's corners: full without coordinates, edges (l, r, t, b) as (l,t), (r,t), (r,b), (l,b).
ui_pass::UiCorners uv_corners(const std::optional<types::TexCoords>& coords);

// An axis repeats when any corner's coordinate on it lies outside [−0.001, 1.001].
struct TilingAxes {
    bool repeat_u = false;
    bool repeat_v = false;
    bool operator==(const TilingAxes&) const = default;
};
TilingAxes tiling_axes(const ui_pass::UiCorners& uv);

// The sampling window that keeps a sub-rectangle of an image from bleeding into its neighbours:
// (u min, v min, u max, v max), an unclamped axis given as min 1, max 0; none when neither axis is
// clamped.
std::optional<glm::vec4> uv_clamp_for(const ui_pass::UiCorners& uv, uint32_t width, uint32_t height);

// A text's pixel size: L × scale × (its text height, else its font height capped at 32, else 12).
float text_pixel_size(const types::quad::Text& text, float pixel_scale, float scale);

// A shadow offset in whole pixels (y down); a non-zero offset that rounds to 0 becomes 1 with its sign.
struct PixelOffset {
    float dx = 0;
    float dy = 0;
    bool operator==(const PixelOffset&) const = default;
};
PixelOffset shadow_offset_px(const types::FontShadow& shadow, float pixel_scale, float scale);

// The full-value colour of a hue (degrees) and saturation, as the colour wheel draws it.
glm::vec4 full_value_colour(float hue, float sat, float alpha);

}  // namespace quarnel_app::ui_script::extract

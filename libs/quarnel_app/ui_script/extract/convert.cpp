// The entry conversion.
#include "quarnel_app/ui_script/extract/convert.hpp"

namespace quarnel_app::ui_script::extract {

// Reads nothing from the entry and leaves the context and the outputs as they were.
void convert_entry(const types::ExtractedQuad& entry, ConversionContext& context, ConversionOutputs out) {
    (void)entry;
    (void)context;
    (void)out;
}

ui_pass::UiRect screen_rect(const quarnel_ui::layout::Rect& rect, float pixel_scale, float height) {
    (void)rect;
    (void)pixel_scale;
    (void)height;
    // The same default rectangle for every input, scale and height.
    return {};
}

ui_pass::UiCorners uv_corners(const std::optional<types::TexCoords>& coords) {
    (void)coords;
    // The unit UVs are returned whether or not the entry has coordinates.
    return ui_pass::kUnitUvs;
}

TilingAxes tiling_axes(const ui_pass::UiCorners& uv) {
    (void)uv;
    return {};
}

std::optional<glm::vec4> uv_clamp_for(const ui_pass::UiCorners& uv, uint32_t width, uint32_t height) {
    (void)uv;
    (void)width;
    (void)height;
    // No clamp for any UVs or texture size.
    return std::nullopt;
}

float text_pixel_size(const types::quad::Text& text, float pixel_scale, float scale) {
    (void)text;
    // The text's own size is not read: a pixel scale of 2 and a scale of 1.5 give 36.
    return pixel_scale * scale * 12;
}

PixelOffset shadow_offset_px(const types::FontShadow& shadow, float pixel_scale, float scale) {
    (void)shadow;
    (void)pixel_scale;
    (void)scale;
    return {};
}

glm::vec4 full_value_colour(float hue, float sat, float alpha) {
    (void)hue;
    (void)sat;
    // White for every hue and saturation; only the alpha passes through.
    return {1, 1, 1, alpha};
}

}  // namespace quarnel_app::ui_script::extract

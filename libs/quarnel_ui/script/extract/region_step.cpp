// The region step of the draw extraction: the placements that a status bar, slider, colour picker
// or button gives its own regions, a button label's look, and the texture or text content.
#include <algorithm>
#include <optional>
#include <string_view>
#include <variant>

#include "quarnel_ui/script/clip.hpp"
#include "quarnel_ui/script/colorselect/colorselect.hpp"
#include "quarnel_ui/script/extract.hpp"
#include "quarnel_ui/script/extract/steps.hpp"
#include "quarnel_ui/script/font_object.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/nameplate/nameplate.hpp"
#include "quarnel_ui/script/region.hpp"
#include "quarnel_ui/script/slider/slider.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::script::extract_steps {

namespace {

// Additive nameplate glows are not drawn by the interface.
constexpr std::string_view region_step_glow = "Interface\\Tooltips\\Nameplate-Glow";

types::Rgba region_step_rgba(const types::Color& c) { return {c.r, c.g, c.b, c.a}; }

// Gives nothing both for a slot that holds no region and for a region without a stored rectangle,
// so callers need only one test.
std::optional<layout::Rect> region_step_rect(const model::Model& model, std::optional<widget::RegionHandle> region) {
    if (!region) return std::nullopt;
    const auto found = model.region_rects.find(*region);
    if (found == model.region_rects.end()) return std::nullopt;
    return found->second;
}

// A thumb's rectangle: its centre plus and minus half its own set size (a point without one).
layout::Rect region_step_thumb(float cx, float cy, const types::RegionData& data) {
    // With a centre of (100, 50) and a size of 20 by 10, this gives bottom 45, left 90, top 55 and
    // right 110.
    const float w = data.size ? (*data.size)[0] : 0.0f;
    const float h = data.size ? (*data.size)[1] : 0.0f;
    return layout::Rect{cy - h * 0.5f, cx - w * 0.5f, cy + h * 0.5f, cx + w * 0.5f};
}

// What the owning frame's kind decides about the region before its data are read.
struct Placement {
    bool skip = false;
    // True with an empty rect means the quad goes out with no rectangle at all; region_step then
    // doesn't turn to the region's own one.
    bool placed = false;  // the rectangle below replaces the region's own
    std::optional<layout::Rect> rect{};
    std::optional<types::TexCoords> tex_coords{};  // a status bar's cut
    std::optional<types::QuadContent> special{};   // a colour picker's wheel or value bar
    const widget::kinds::ButtonState* label_of = nullptr;  // the region is this button's text
};

// Looks at the state the owner holds and then at which of its slots the region fills. A region
// that fills none of them, such as an extra texture on a status bar, gets the default Placement
// and is drawn from its own rectangle and data.
Placement region_step_place(const model::Model& model, widget::RegionHandle region, widget::FrameHandle owner,
                            const widget::Frame& frame, const std::optional<layout::Rect>& frame_rect,
                            const types::RegionData& data) {
    Placement place;
    if (const auto* bar = std::get_if<widget::kinds::StatusBarState>(&frame.state)) {
        if (bar->bar != region) return place;
        float f = 0;
        // An empty or reversed range leaves the fraction at 0 and avoids dividing by zero. From 0
        // to 200, a value of 50 gives 0.25 and a value of 250 is clamped to 1.
        if (bar->max > bar->min) f = std::clamp((bar->value - bar->min) / (bar->max - bar->min), 0.0f, 1.0f);
        place.placed = true;
        if (frame_rect) place.rect = extract::bar_fill_rect(*frame_rect, f, bar->vertical);
        place.tex_coords = extract::bar_fill_uv(data.tex_coords, f, bar->vertical);
    } else if (const auto* slider = std::get_if<widget::kinds::SliderState>(&frame.state)) {
        if (slider->thumb != region) return place;
        // Set before the frame's rectangle is checked, so without one the thumb has no rectangle
        // rather than its own.
        place.placed = true;
        if (!frame_rect) return place;
        const auto [w, h] = region::virtual_span(model, region);
        place.rect = slider::thumb_rect(*frame_rect, *slider, w, h);
    } else if (const auto* picker = std::get_if<widget::kinds::ColorSelectState>(&frame.state)) {
        using CS = widget::kinds::ColorSelectState;
        const auto& tex = picker->textures;
        if (tex[CS::wheel] == region) {
            place.special = types::quad::ColorWheel{};
        } else if (tex[CS::value_texture] == region) {
            place.special = types::quad::ColorValue{picker->hue, picker->saturation};
        } else if (tex[CS::wheel_thumb] == region) {
            place.placed = true;
            // The thumb sits on the wheel region's rectangle, not the frame's, and has no
            // rectangle while the wheel has none.
            if (const auto wheel = region_step_rect(model, tex[CS::wheel])) {
                const auto [cx, cy] = colorselect::wheel_thumb_centre(*wheel, *picker);
                place.rect = region_step_thumb(cx, cy, data);
            }
        } else if (tex[CS::value_thumb] == region) {
            place.placed = true;
            if (const auto bar = region_step_rect(model, tex[CS::value_texture]))
                place.rect = colorselect::value_thumb_rect(*bar, region_step_rect(model, tex[CS::wheel]), data.size, *picker);
        }
    } else if (const auto* button = std::get_if<widget::kinds::ButtonState>(&frame.state)) {
        const bool hovered = model.hover == owner;
        // The button decides which of its regions show, partly by whether it is hovered; a skipped
        // region yields no quad.
        if (!button->region_visible(region, hovered)) {
            place.skip = true;
            return place;
        }
        if (button->texture_slots[widget::kinds::ButtonState::text] == region) place.label_of = button;
    }
    return place;
}

// Gives a button's text region the look of the button's current state.
void region_step_label(const model::Model& model, widget::FrameHandle owner, const widget::kinds::ButtonState& button,
                       types::RegionData& data) {
    using BS = widget::kinds::ButtonState;
    // Disabled is tested first, so a disabled button keeps that look even while hovered.
    // highlight_locked gives the highlight look without any hover.
    size_t look = BS::look_normal;
    if (button.button_state == BS::state_disabled) {
        look = BS::look_disabled;
    } else if (model.hover == owner || button.highlight_locked) {
        look = BS::look_highlight;
    }
    const widget::kinds::ButtonLook* style = &button.looks[look];
    // This swaps the whole look, so the justification and colour read further down then come from
    // the normal look too.
    if (!style->font_object) style = &button.looks[BS::look_normal];
    const font::FontObject* object = style->font_object ? model.font_object(*style->font_object) : nullptr;
    if (object != nullptr) {
        // Each field of the font object is taken only where the matching mark or color_override is
        // unset, so what is marked on the region stays.
        if (!data.font_mark && object->font) data.font = object->font;
        if (!data.font_height_mark && object->height) data.font_height = object->height;
        if (!data.outline_mark) data.outline = object->outline;
        if (!data.color_override && object->color) data.text_color = *object->color;
        if (!data.shadow_mark && object->shadow) data.shadow = types::Shadow{object->shadow->color, object->shadow->x, object->shadow->y};
        if (!data.justify_h_mark && object->justify_h) data.justify.horizontal = *object->justify_h;
        // The justification a layout file gave with this look's font goes before the font's own.
        if (!data.justify_h_mark && style->justify_h && *style->justify_h <= 2)
            data.justify.horizontal = static_cast<justify::Horizontal>(*style->justify_h);
        if (!data.justify_v_mark && object->justify_v) data.justify.vertical = *object->justify_v;
    }
    // Chosen apart from the font object: the look's own font, otherwise the normal look's. Being
    // applied later, its path, height and outline replace the ones just set, while marked fields
    // still stay.
    const widget::kinds::ButtonLook& own = style->font ? *style : button.looks[BS::look_normal];
    if (own.font) {
        if (!data.font_mark) data.font = own.font->path;
        if (!data.font_height_mark) data.font_height = own.font->height;
        if (!data.outline_mark) data.outline = types::Outline::Value(std::min<uint8_t>(own.font->outline, 2));
    }
    // Comes last and doesn't consult color_override, so a look's colour replaces both the font
    // object's and the region's.
    if (style->color) {
        const auto& c = *style->color;
        data.text_color = types::Color{c[0], c[1], c[2], c[3]};
    }
}

types::quad::Text region_step_text(const types::RegionData& data) {
    types::quad::Text text;
    text.text = data.text;
    text.color = region_step_rgba(data.text_color);
    text.font = data.font;
    text.font_height = data.font_height;
    text.text_height = data.text_height;
    // A shadow equal to the default one counts as no shadow, and the field stays unset.
    if (data.shadow != types::Shadow{})
        text.shadow = types::FontShadow{region_step_rgba(data.shadow.color), data.shadow.x, data.shadow.y};
    text.outline = data.outline;
    switch (data.justify.horizontal) {
        case justify::Horizontal::Right: text.justify_h = types::JustifyH::Right; break;
        case justify::Horizontal::Left: text.justify_h = types::JustifyH::Left; break;
        default: text.justify_h = types::JustifyH::Center; break;
    }
    switch (data.justify.vertical) {
        case justify::Vertical::Top: text.justify_v = types::JustifyV::Top; break;
        case justify::Vertical::Bottom: text.justify_v = types::JustifyV::Bottom; break;
        default: text.justify_v = types::JustifyV::Middle; break;
    }
    if (data.alpha_gradient) text.alpha_gradient = std::pair{(*data.alpha_gradient)[0], (*data.alpha_gradient)[1]};
    return text;
}

types::quad::Texture region_step_texture(const types::RegionData& data, const std::optional<types::TexCoords>& cut) {
    types::quad::Texture tex;
    tex.path = data.texture;
    std::optional<types::Color> base = data.solid_color;
    // A gradient is flattened to its midpoint and counts only when there is no solid colour.
    if (!base && data.gradient) base = data.gradient->midpoint();
    const types::Color& v = data.vertex_color;
    // Base and vertex colour are multiplied per channel: 0.8 tinted by 0.5 gives 0.4. With neither
    // a base nor a file, the colour is left at its default.
    if (base) {
        tex.color = types::Rgba{base->r * v.r, base->g * v.g, base->b * v.b, base->a * v.a};
    } else if (data.texture) {
        tex.color = region_step_rgba(v);
    }
    tex.additive = data.blend_mode == types::BlendMode::Add;
    const types::TexCoords coords = cut ? *cut : data.tex_coords;
    // Default coordinates are left out, but a bar's cut is written even if it happens to equal
    // them.
    if (cut || coords != types::TexCoords{}) tex.tex_coords = coords;
    tex.circular = data.circular;
    tex.portrait_unit = data.portrait_unit;
    tex.rotation = 0;
    // The flag is passed on only with a texture file and dropped for a plain colour.
    tex.desaturated = data.desaturated && data.texture.has_value();
    return tex;
}

}  // namespace

// Rejects what isn't drawn, lets the owner's kind place the region, then builds one quad. A region
// whose owner is gone can still be drawn, with no clip and with an alpha and scale of 1 from the
// frame's side.
void region_step(const Pass& pass, widget::RegionHandle handle, uint64_t key) {
    const model::Model& model = pass.model;
    const widget::Region* region = model.arena.region(handle);
    if (region == nullptr) return;
    const widget::FrameHandle owner = region->owner;
    const widget::Frame* frame = model.arena.frame(owner);
    // A title region is a drag handle, never drawn.
    if (region->kind == region::kind::title) return;
    if (frame != nullptr && frame->title_region == handle) return;
    // Each bit of disabled_layers turns off one layer: with the mask 4, only regions on layer 2
    // are left out. Layers from 8 up are never tested, so they aren't turned off here.
    if (frame != nullptr && region->layer < 8 && (frame->disabled_layers >> region->layer) & 1u) return;

    const std::optional<layout::Rect> clip =
        frame ? clip::effective_clip(model, pass.sources, owner.index, owner.generation) : std::nullopt;
    // Only the bar and the thumb are placed on their frame's rectangle.
    std::optional<layout::Rect> frame_rect;
    if (frame != nullptr && (std::holds_alternative<widget::kinds::StatusBarState>(frame->state) ||
                             std::holds_alternative<widget::kinds::SliderState>(frame->state))) {
        if (auto found = model.frame_rects.find(owner); found != model.frame_rects.end()) frame_rect = found->second;
    }

    // Static because stored is a reference: a region without an entry binds to this one shared
    // object, and no data are copied.
    static const types::RegionData defaults{};
    const auto found_data = model.region_data.find(handle);
    const types::RegionData& stored = found_data != model.region_data.end() ? found_data->second : defaults;

    Placement place;
    if (frame != nullptr) place = region_step_place(model, handle, owner, *frame, frame_rect, stored);
    if (place.skip) return;
    if (stored.hidden) return;
    if (stored.blend_mode == types::BlendMode::Add && stored.texture && *stored.texture == region_step_glow) return;

    types::ExtractedQuad quad;
    quad.target = handle;
    quad.z = key;
    quad.clip = clip;
    if (place.placed) {
        quad.rect = place.rect;
    } else if (auto own = model.region_rects.find(handle); own != model.region_rects.end()) {
        quad.rect = own->second;
    }
    if (region->kind == widget::region_kind::font_string) {
        if (place.label_of != nullptr) {
            // The look is laid over a copy, so the stored data keep the region's own values and
            // the next pass can apply a different look to them.
            types::RegionData copy = stored;
            region_step_label(model, owner, *place.label_of, copy);
            quad.content = region_step_text(copy);
        } else {
            quad.content = region_step_text(stored);
        }
        // A plate's texts follow their unit smoothly instead of landing on whole pixels.
        std::get<types::quad::Text>(quad.content).world_seat = nameplate::is_world_seated(model, owner);
    } else if (place.special && !stored.texture && !stored.solid_color) {
        // Reached only when the region has no file and no solid colour; otherwise those are drawn
        // instead of the wheel or value bar.
        quad.content = *place.special;
    } else {
        quad.content = region_step_texture(stored, place.tex_coords);
    }
    // The two alphas multiply: 0.5 on the frame and 0.5 on the region give 0.25. An unset region
    // alpha counts as 1.
    quad.alpha = (frame ? frame->effective_alpha : 1.0f) * stored.alpha.value_or(1.0f);
    quad.scale = frame ? frame->effective_scale : 1.0f;
    pass.out.push_back(std::move(quad));
}

}  // namespace quarnel_ui::script::extract_steps

// The draw extraction: once per frame, after the layout pass, the visible frame tree is walked in
// draw order and turned into one flat list of draw items (what, where, how transparent, at what
// scale and depth) for the game side's painter. Nothing here draws; the list owns its texts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/order.hpp"
#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/widget/handles.hpp"
#include "quarnel_ui/widget/kinds.hpp"

namespace quarnel_ui::script::types {

using Rgba = std::array<float, 4>;

enum class JustifyH : uint8_t { Left, Center, Right };
enum class JustifyV : uint8_t { Top, Middle, Bottom };

// A drawn text's drop shadow: colour, then offset.
struct FontShadow {
    Rgba color{0, 0, 0, 0};
    float x = 0;
    float y = 0;
    bool operator==(const FontShadow&) const = default;
};

namespace quad {

// A frame's own quad.
struct Frame {
    bool operator==(const Frame&) const = default;
};

struct Minimap {
    uint8_t zoom = 0;
    uint8_t inside_zoom = 0;
    bool operator==(const Minimap&) const = default;
};

struct ModelPane {
    widget::FrameHandle handle{};
    std::optional<std::string> name{};
    std::optional<std::string> model{};
    float facing = 0;
    float model_scale = 1;
    std::array<float, 3> position{0, 0, 0};
    float own_alpha = 1;  // the frame's own alpha, not its effective one
    std::optional<std::string> icon{};
    std::optional<uint32_t> camera{};
    widget::kinds::ModelLight light{};
    std::optional<widget::kinds::ModelFog> fog{};
};

struct Texture {
    std::optional<std::string> path{};
    std::optional<Rgba> color{};
    bool additive = false;
    std::optional<TexCoords> tex_coords{};
    bool circular = false;
    std::optional<std::string> portrait_unit{};
    float rotation = 0;
    bool desaturated = false;
    bool operator==(const Texture&) const = default;
};

// A colour picker's hue and saturation wheel.
struct ColorWheel {
    bool operator==(const ColorWheel&) const = default;
};

// A colour picker's value bar at its hue (degrees) and saturation.
struct ColorValue {
    float hue = 0;
    float sat = 0;
    bool operator==(const ColorValue&) const = default;
};

// One piece of a frame's backdrop; `uvs` are the texture coordinates of its four corners in the
// order top-left, top-right, bottom-right, bottom-left.
struct Backdrop {
    std::string path{};
    Rgba color{1, 1, 1, 1};
    std::array<std::array<float, 2>, 4> uvs{};
    bool tile = false;
    bool operator==(const Backdrop&) const = default;
};

struct Text {
    std::optional<std::string> text{};
    std::optional<Rgba> color{};
    JustifyH justify_h = JustifyH::Center;
    JustifyV justify_v = JustifyV::Middle;
    std::optional<std::string> font{};
    std::optional<float> font_height{};
    std::optional<float> text_height{};
    std::optional<FontShadow> shadow{};
    Outline outline{};
    std::optional<std::pair<float, float>> alpha_gradient{};  // start and length
    bool world_seat = false;  // belongs to a nameplate seated in the world
    bool operator==(const Text&) const = default;
};

}  // namespace quad

using QuadContent = std::variant<quad::Frame, quad::Minimap, quad::ModelPane, quad::Texture, quad::ColorWheel,
                                 quad::ColorValue, quad::Backdrop, quad::Text>;

// One item of the draw list.
struct ExtractedQuad {
    order::ZTarget target{};
    uint64_t z = 0;  // the target's order key with the extra bits of model panes and message lines
    std::optional<layout::Rect> rect{};  // absent: the target has no resolved rectangle
    float alpha = 1;
    QuadContent content{};
    std::optional<layout::Rect> clip{};  // absent: unclipped
    float scale = 1;
};

}  // namespace quarnel_ui::script::types

namespace quarnel_ui::script::extract {

// Depth bits ORed into the frame key: a model pane (region marker, ARTWORK, sub-level 0, bit 40) and
// a message line (region marker, ARTWORK, sub-level 0, the font-string bit 39).
inline constexpr uint64_t model_pane_bits = 0x0000'0500'0018'0000ull;
inline constexpr uint64_t message_line_bits = 0x0000'0480'0018'0000ull;

// The draw list of the model's visible frames and regions, in draw order (the arena's traversal
// cache is used, hence the writable model; nothing else is written).
std::vector<types::ExtractedQuad> extract(model::Model& model);

// The part of a status bar's rectangle its fill fraction `f` covers: vertical bars grow from the
// bottom, horizontal ones from the left.
layout::Rect bar_fill_rect(const layout::Rect& frame, float f, bool vertical);
// The texture coordinates cut the same way, in their four-edge form (0, 1, 0, 1 when none are set).
types::TexCoords bar_fill_uv(const std::optional<types::TexCoords>& coords, float f, bool vertical);

// Queries of the painter and the model-pane renderer beside the list.
std::optional<std::string> frame_name(const model::Model& model, uint32_t index, uint32_t generation);
std::optional<widget::FrameHandle> frame_parent(const model::Model& model, uint32_t index, uint32_t generation);
// Every live frame in slot order, each followed by the regions of its region list (hidden frames too).
std::vector<order::ZTarget> live_targets(const model::Model& model);
std::optional<widget::FrameHandle> target_frame(const model::Model& model, const order::ZTarget& target);
// The name of the nearest named frame at or above the target.
std::optional<std::string> target_owner_name(const model::Model& model, const order::ZTarget& target);

}  // namespace quarnel_ui::script::extract

// The plate pool's records and one plate's parts: making a plate, laying it out and retiring it.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/fatal.hpp"
#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/nameplate/nameplate.hpp"
#include "quarnel_ui/script/nameplate/plate_parts.hpp"
#include "quarnel_ui/script/nameplate/state.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::script::nameplate {

namespace plate_detail {

// Builds the frames and regions of one pool plate, sizes and anchors them for the current metrics,
// and hides a plate whose unit has left. create_plate makes the parts and enters the plate in both
// `plates` and `by_frame`; lay_out then gives them sizes and anchors, and retire clears the state
// that marks a plate as live. Plates are passed by index because adding one can move the vector's
// storage. The plate frame's own position is not set here: a new plate has no anchor until
// apply_state gives it one.
constexpr std::string_view border_path = "Interface\\Tooltips\\Nameplate-Border";
constexpr std::string_view glow_path = "Interface\\Tooltips\\Nameplate-Glow";
constexpr std::string_view skull_path = "Interface\\TargetingFrame\\UI-TargetingFrame-Skull";
constexpr std::string_view raid_icon_path = "Interface\\TargetingFrame\\UI-RaidTargetingIcons";
constexpr std::string_view bar_fill_path = "Interface\\TargetingFrame\\UI-TargetingFrame-BarFill";
constexpr std::string_view plate_font = "Fonts\\FRIZQT__.TTF";
constexpr const char* dead_plate_owner = "live plate frame";

// The thirteen metrics in their fixed order.
std::array<float, 13> metric_values(const PlateMetrics& m) {
    // same_metrics compares these lists pair by pair, so a metric left out here could change
    // without any plate being laid out again.
    return {m.plate_width,    m.plate_height,    m.bar_x,      m.bar_y,          m.bar_width,
            m.bar_height,     m.corner_inset_x,  m.corner_offset_y, m.skull_size, m.raid_icon_size,
            m.name_height,    m.level_height,    m.shadow_offset};
}

// A frame made for the pool: its layout input, its script id (the anchors name frames by it), the
// strata and the level.
FrameHandle make_plate_frame(model::Model& model, widget::FrameKind kind, FrameHandle parent, uint8_t strata,
                             uint16_t level) {
    // The scale is copied from the record once, at creation; without a record the input keeps its
    // default scale. try_emplace leaves an input that is already stored for the frame untouched.
    widget::WidgetArena& arena = model.arena;
    const FrameHandle frame = arena.create(kind, std::nullopt, parent);
    arena.set_frame_strata(frame, strata);
    arena.set_frame_level(frame, level, false);
    layout::LayoutInput input;
    if (const widget::Frame* record = arena.frame(frame)) input.scale = record->effective_scale;
    model.layout_inputs.try_emplace(frame, std::move(input));
    model.frame_id(frame);
    return frame;
}

// A region anchor from `point` of the region to `relative` of the frame with that id.
layout::Anchor plate_anchor(ids::ScriptId frame, uint8_t point, uint8_t relative, float x, float y) {
    return layout::Anchor{frame, x, y, point, relative};
}

// Each value is written together with its mark. The shadow is opaque black and its y offset is
// negated because y grows upwards: a shadow of 1 is stored as (1, -1), right of and below the
// text.
void place_text(model::Model& model, RegionHandle region, layout::Anchor anchor, float height, float shadow) {
    types::RegionData& data = model.region_data[region];
    data.anchors = {anchor};
    data.font_height = height;
    data.font_height_mark = true;
    data.shadow = types::Shadow{types::Color{0, 0, 0, 1}, shadow, -shadow};
    data.has_shadow = true;
    data.shadow_mark = true;
}

void place_square(model::Model& model, RegionHandle region, layout::Anchor anchor, float size) {
    types::RegionData& data = model.region_data[region];
    data.anchors = {anchor};
    data.size = std::array<float, 2>{size, size};
}

}  // namespace plate_detail

bool same_metrics(const PlateMetrics& a, const PlateMetrics& b) {
    const auto x = plate_detail::metric_values(a);
    const auto y = plate_detail::metric_values(b);
    // Value equality, not bit equality: a NaN is unequal to itself, so it lays out again each time.
    for (size_t i = 0; i < x.size(); ++i) {
        if (!(x[i] == y[i])) return false;
    }
    return true;
}

// Both a frame outside the pool and a vacant plate give null. The pointer leads into `plates`, so
// it must not be kept across the creation of a plate.
const Plate* NamePlates::live_plate_of(FrameHandle frame) const {
    const auto found = by_frame.find(frame);
    if (found == by_frame.end() || found->second >= plates.size()) return nullptr;
    const Plate& plate = plates[found->second];
    return plate.state ? &plate : nullptr;
}

// Setting the bit on one side clears it on the other, which keeps the two sets disjoint. With
// hide_bits 0x09, switching on 0x08 leaves show_bits 0x08 and hide_bits 0x01.
void NamePlates::switch_on(uint8_t bit) {
    show_bits = uint8_t(show_bits | bit);
    hide_bits = uint8_t(hide_bits & ~bit);
}

void NamePlates::switch_off(uint8_t bit) {
    hide_bits = uint8_t(hide_bits | bit);
    show_bits = uint8_t(show_bits & ~bit);
}

RegionHandle texture(model::Model& model, FrameHandle owner, uint8_t layer, std::string_view path,
                     types::BlendMode blend_mode) {
    // The owner must be a live frame, since a region that cannot be made ends in engine::fatal and
    // the handle is dereferenced right after.
    const std::optional<RegionHandle> made = model.arena.create_region(owner, widget::region_kind::texture, layer, 0);
    // The owner was made a moment ago by the pool itself; a dead owner is a broken invariant.
    if (!made) engine::fatal(plate_detail::dead_plate_owner);
    types::RegionData data;
    data.texture = std::string(path);
    data.blend_mode = blend_mode;
    // The record is complete before it is stored and replaces whatever was kept under this handle.
    // The path was copied into it, so the caller's view may end with the call.
    model.region_data.insert_or_assign(*made, std::move(data));
    model.region_id(*made);
    return *made;
}

RegionHandle font_string(model::Model& model, FrameHandle owner, uint8_t justify_v) {
    const std::optional<RegionHandle> made =
        model.arena.create_region(owner, widget::region_kind::font_string, widget::draw_layer::overlay, 0);
    if (!made) engine::fatal(plate_detail::dead_plate_owner);
    types::RegionData data;
    data.font = std::string(plate_detail::plate_font);
    data.font_mark = true;
    data.justify.vertical = static_cast<justify::Vertical>(justify_v);
    data.justify_v_mark = true;
    model.region_data.insert_or_assign(*made, std::move(data));
    model.region_id(*made);
    return *made;
}

// The new plate has neither a state nor a layout. sync sees the missing layout and calls lay_out,
// and apply_state sees the missing state and writes every part.
size_t create_plate(model::Model& model, FrameHandle world_frame, std::vector<FrameHandle>& visibility_changes) {
    using namespace plate_detail;
    widget::WidgetArena& arena = model.arena;
    const widget::Frame* world = arena.frame(world_frame);
    // A world handle without a record falls back to the medium strata; the bar below uses the same
    // value as the plate frame.
    const uint8_t strata = world ? world->strata : widget::strata::medium;

    Plate plate;
    plate.frame = make_plate_frame(model, widget::FrameKind::Button, world_frame, strata, 1);
    if (widget::Frame* record = arena.frame_mut(plate.frame)) {
        // Both buttons click on release, not on press.
        if (auto* button = std::get_if<widget::kinds::ButtonState>(&record->state))
            button->clicks = {"LeftButtonUp", "RightButtonUp"};
        if (model.nameplates->mouse_enabled) record->mouse_enabled = *model.nameplates->mouse_enabled;
    }

    // The order decides the regions' order within their frame and within one draw layer.
    using widget::draw_layer::artwork, widget::draw_layer::highlight, widget::draw_layer::overlay;
    plate.border = texture(model, plate.frame, artwork, border_path, types::BlendMode::Blend);
    plate.glow = texture(model, plate.frame, highlight, glow_path, types::BlendMode::Add);
    plate.name_text = font_string(model, plate.frame, static_cast<uint8_t>(justify::Vertical::Bottom));
    plate.level_text = font_string(model, plate.frame, static_cast<uint8_t>(justify::Vertical::Middle));
    plate.skull_icon = texture(model, plate.frame, overlay, skull_path, types::BlendMode::Blend);
    plate.raid_icon = texture(model, plate.frame, artwork, raid_icon_path, types::BlendMode::Blend);
    // These three depend on the unit, so they stay hidden until apply_state decides about them.
    model.region_data[plate.glow].hidden = true;
    model.region_data[plate.skull_icon].hidden = true;
    model.region_data[plate.raid_icon].hidden = true;

    // Level 0 under its parent, so the border and the texts draw over the fill.
    plate.bar = make_plate_frame(model, widget::FrameKind::StatusBar, plate.frame, strata, 0);
    plate.bar_fill = texture(model, plate.bar, artwork, bar_fill_path, types::BlendMode::Blend);
    if (widget::Frame* record = arena.frame_mut(plate.bar)) {
        if (auto* bar = std::get_if<widget::kinds::StatusBarState>(&record->state)) {
            // The bar has to know which region is its fill. The range 0 to 1 with value 0 leaves
            // it empty until the first health arrives.
            bar->bar = plate.bar_fill;
            bar->min = 0;
            bar->max = 1;
            bar->value = 0;
        }
    }

    const widget::ChangeList hidden = arena.set_shown(plate.frame, false);
    visibility_changes.insert(visibility_changes.end(), hidden.begin(), hidden.end());

    // The size before the push is the index the new plate will get. The map entry is made first
    // because the plate is moved from in the next step.
    const size_t index = model.nameplates->plates.size();
    model.nameplates->by_frame.emplace(plate.frame, index);
    model.nameplates->plates.push_back(std::move(plate));
    return index;
}

// Sets sizes and anchors from the metrics alone, so it works for live and vacant plates alike. An
// index outside the pool does nothing.
void Plate::lay_out(model::Model& model, size_t index, const PlateMetrics& m) {
    using namespace plate_detail;
    namespace pt = layout::point;
    if (index >= model.nameplates->plates.size()) return;
    Plate& plate = model.nameplates->plates[index];
    const ids::ScriptId self = model.frame_id(plate.frame);

    // The size is replaced but the anchors are left alone, so a live plate keeps its place over
    // the unit when the metrics change.
    layout::LayoutInput& frame_input = model.layout_inputs[plate.frame];
    frame_input.width = m.plate_width;
    frame_input.height = m.plate_height;

    // Two opposite corners pinned to the plate stretch each region over the whole frame, so
    // neither needs a size of its own.
    for (const RegionHandle edge : {plate.border, plate.glow}) {
        model.region_data[edge].anchors = {plate_anchor(self, pt::TopLeft, pt::TopLeft, 0, 0),
                                           plate_anchor(self, pt::BottomRight, pt::BottomRight, 0, 0)};
    }

    layout::LayoutInput& bar_input = model.layout_inputs[plate.bar];
    bar_input.anchors = {layout::Anchor{self, m.bar_x, m.bar_y, pt::BottomLeft, pt::BottomLeft}};
    bar_input.width = m.bar_width;
    bar_input.height = m.bar_height;

    // The name's bottom edge sits on the plate's centre, so the text grows upwards from there.
    place_text(model, plate.name_text, plate_anchor(self, pt::Bottom, pt::Center, 0, 0), m.name_height,
               m.shadow_offset);
    // The inset is negated because it counts leftwards from the right edge: an inset of 10 and an
    // offset of 8 give the anchor offset (-10, 8). The skull below uses the same spot, which works
    // because set_plate_level shows at most one of the two.
    place_text(model, plate.level_text,
               plate_anchor(self, pt::Center, pt::BottomRight, -m.corner_inset_x, m.corner_offset_y), m.level_height,
               m.shadow_offset);
    place_square(model, plate.skull_icon,
                 plate_anchor(self, pt::Center, pt::BottomRight, -m.corner_inset_x, m.corner_offset_y), m.skull_size);
    // The icon's right edge meets the plate's left edge, which puts it outside the plate.
    place_square(model, plate.raid_icon, plate_anchor(self, pt::Right, pt::Left, 0, 0), m.raid_icon_size);

    // The font heights were just written, so earlier measurements of both texts no longer hold.
    model.touch_measure(plate.name_text);
    model.touch_measure(plate.level_text);
    // Every part moved at once: one full resolve is cheaper than naming each changed anchor.
    model.give_up_naming();
    model.bump_layout_epoch();
    // sync compares this record with the incoming metrics and skips the plate while they agree.
    plate.laid_out_with = m;
}

// Frames, regions, anchors and the recorded layout all survive, so the plate can serve another
// unit. Clearing the state makes apply_state rewrite every part then, and nothing of the old unit
// remains.
void Plate::retire(model::Model& model, size_t index, std::vector<FrameHandle>& visibility_changes) {
    if (index >= model.nameplates->plates.size()) return;
    Plate& plate = model.nameplates->plates[index];
    if (!plate.state) return;
    const widget::ChangeList hidden = model.arena.set_shown(plate.frame, false);
    visibility_changes.insert(visibility_changes.end(), hidden.begin(), hidden.end());
    plate.state.reset();
}

// Plates are entered at creation and retire does not remove them, so a vacant plate still counts.
bool is_world_seated(const model::Model& model, FrameHandle frame) {
    return model.nameplates->by_frame.contains(frame);
}

bool vetoes(const model::Model& model, FrameHandle frame) {
    return model.nameplate_hit_veto && is_world_seated(model, frame);
}

}  // namespace quarnel_ui::script::nameplate

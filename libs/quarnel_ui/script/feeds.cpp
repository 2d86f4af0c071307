/*
 * Carries values from the host into the script model and answers the host's questions about it.
 * Setters write either to fields of the model or into the state of the widgets concerned, where
 * frame_step picks up such values as the minimap zoom and the model facing for its quads. Queries
 * go by name or by draw target and give an empty or false result when nothing fits. Functions that
 * walk the arena's minimaps list skip handles that don't lead to a frame with the expected state.
 * A change of screen size also renews the implicit rectangles.
 */
#include "quarnel_ui/script/feeds.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <variant>

#include "quarnel_ui/script/collect.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object/frame_state.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds.hpp"

namespace quarnel_ui::script::feeds {

namespace feeds_detail {

constexpr uint8_t minimap_zoom_limit = 5;

template <class F>
void for_each_minimap(model::Model& model, F&& act) {
    for (const widget::FrameHandle frame : model.arena.minimaps) {
        widget::Frame* record = model.arena.frame_mut(frame);
        if (auto* state = record ? std::get_if<widget::kinds::MinimapState>(&record->state) : nullptr) act(*state);
    }
}

// The first live, visible frame with exactly that name, walking the slots in order.
const widget::Frame* first_visible_named(const model::Model& model, std::string_view name) {
    // A hidden namesake doesn't end the search, so a later visible frame with that name is still
    // found.
    for (const auto& [handle, frame] : model.arena.iter_frames())
        if (frame.visible && frame.name && *frame.name == name) return &frame;
    return nullptr;
}

}  // namespace feeds_detail

bool set_screen_size(model::Model& model, float width, float height) {
    // The layout ledger gives up naming and the epoch moves inside; the frames anchored to the
    // screen take their rectangle from it on the next full pass.
    if (!model.set_screen_size(width, height)) return false;
    // Must come after the model has accepted the size, so that the rectangles are applied with the
    // new size in place; an unaccepted size leaves them alone.
    reapply_implicit_rects(model);
    return true;
}

void reapply_implicit_rects(model::Model& model) {
    for (const widget::FrameHandle frame : model.implicit_rect_frames()) model.apply_implicit_rect(frame);
}

void set_minimap_ping(model::Model& model, float x, float y) { model.minimap_ping = {x, y}; }

// Hands each request out once: the exchange empties the field, so a second call gives nothing
// until a new request is stored.
std::optional<std::pair<float, float>> take_minimap_ping_request(model::Model& model) {
    return std::exchange(model.minimap_ping_request, std::nullopt);
}

bool has_framexml_template(const model::Model& model, std::string_view name) {
    return model.find_template(name) != nullptr;
}

// Each value is limited to 5 by itself, so 3 and 9 are stored as 3 and 5.
void set_minimap_zoom(model::Model& model, uint8_t zoom_a, uint8_t zoom_b) {
    feeds_detail::for_each_minimap(model, [&](widget::kinds::MinimapState& state) {
        state.zoom = {std::min(zoom_a, feeds_detail::minimap_zoom_limit),
                      std::min(zoom_b, feeds_detail::minimap_zoom_limit)};
    });
}

void set_minimap_inside(model::Model& model, bool inside) {
    feeds_detail::for_each_minimap(model, [&](widget::kinds::MinimapState& state) { state.inside = inside; });
}

void set_minimap_player_facing(model::Model& model, float facing) {
    for (const widget::FrameHandle arrow : collect::minimap_arrow_frames(model)) {
        widget::Frame* record = model.arena.frame_mut(arrow);
        if (auto* state = record ? std::get_if<widget::kinds::ModelState>(&record->state) : nullptr)
            state->facing = facing;
    }
}

// With several minimaps, the first in the arena's list that has a mask decides.
std::optional<std::string> minimap_mask_texture(const model::Model& model) {
    for (const widget::FrameHandle frame : model.arena.minimaps) {
        const widget::Frame* record = model.arena.frame(frame);
        const auto* state = record ? std::get_if<widget::kinds::MinimapState>(&record->state) : nullptr;
        if (state && state->mask_texture) return state->mask_texture;
    }
    return std::nullopt;
}

uint64_t minimap_widgets_created(const model::Model& model) { return model.arena.minimaps_created; }

// Replaces the whole set, so an empty input removes every link. Spans of the same frame gather
// under one key in the order given.
void set_link_spans(model::Model& model, std::span<const LinkSpan> spans) {
    model.link_spans.clear();
    for (const LinkSpan& span : spans) model.link_spans[span.frame].emplace_back(span.rect, span.link, span.text);
}

// Only a frame holding ScrollingMessageState takes the message; an unknown name or a plain message
// frame gives false and changes nothing.
bool add_chat_message(model::Model& model, std::string_view frame_name, std::string_view text, float red,
                      float green, float blue) {
    const std::optional<widget::FrameHandle> frame = model.arena.lookup(frame_name);
    widget::Frame* record = frame ? model.arena.frame_mut(*frame) : nullptr;
    auto* state = record ? std::get_if<widget::kinds::ScrollingMessageState>(&record->state) : nullptr;
    if (!state) return false;
    state->add_with_id(std::string(text), red, green, blue, 0);
    return true;
}

// Frames come before regions, so a frame hides a region of the same name. If the name leads to a
// frame whose record is gone, the result is empty and the regions aren't tried.
std::optional<std::string_view> widget_kind(const model::Model& model, std::string_view name) {
    if (const std::optional<widget::FrameHandle> frame = model.arena.lookup(name)) {
        const widget::Frame* record = model.arena.frame(*frame);
        if (!record) return std::nullopt;
        // The most specific type name; the world frame answers as a plain frame.
        return object::frame_state::type_chain(record->kind).front();
    }
    const auto named = model.region_names.find(std::string(name));
    if (named == model.region_names.end()) return std::nullopt;
    // The name leads to an id and the id to a handle, and any step up to the arena may come up
    // empty.
    const std::optional<widget::RegionHandle> region = model.regions_by_id.get(named->second);
    const widget::Region* record = region ? model.arena.region(*region) : nullptr;
    if (!record) return std::nullopt;
    if (record->kind == widget::region_kind::texture) return "Texture";
    if (record->kind == widget::region_kind::font_string) return "FontString";
    return "Region";
}

bool frame_visible(const model::Model& model, std::string_view name) {
    return feeds_detail::first_visible_named(model, name) != nullptr;
}

// Hidden frames count as missing here, so an empty result doesn't prove that the name is unknown.
std::optional<float> frame_effective_alpha(const model::Model& model, std::string_view name) {
    if (const widget::Frame* frame = feeds_detail::first_visible_named(model, name)) return frame->effective_alpha;
    return std::nullopt;
}

std::optional<std::string> quad_owner_name(const model::Model& model, const order::ZTarget& target) {
    std::optional<widget::FrameHandle> owner;
    if (const auto* frame = std::get_if<widget::FrameHandle>(&target)) owner = *frame;
    else if (const widget::Region* region = model.arena.region(std::get<widget::RegionHandle>(target)))
        owner = region->owner;
    const widget::Frame* record = owner ? model.arena.frame(*owner) : nullptr;
    // An unnamed owner gives nothing; its parents aren't searched for a name.
    if (!record || !record->name) return std::nullopt;
    return record->name;
}

}  // namespace quarnel_ui::script::feeds

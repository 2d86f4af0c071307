// What the game side feeds the script host besides the API snapshots (the screen size, the
// minimap's state, hyperlink spans of rendered text, chat lines), and the small questions it asks
// about frames by global name. No Lua runs here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/order.hpp"
#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/widget/handles.hpp"

namespace quarnel_ui::script::feeds {

// One hyperlink span of rendered text: the frame it was drawn in, its rectangle and the two texts
// the game side keeps with it.
struct LinkSpan {
    widget::FrameHandle frame{};
    layout::Rect rect{};
    std::string link{};
    std::string text{};
};

// The screen becomes width x height; false, and nothing changes, when it is that already.
// Otherwise the frames whose implicit rectangle follows the screen take it again.
bool set_screen_size(model::Model& model, float width, float height);
// The model frames that follow the screen take their implicit rectangle again, in ticking order.
void reapply_implicit_rects(model::Model& model);

// The ping position the minimap shows, and the ping a script asked for (taken once).
void set_minimap_ping(model::Model& model, float x, float y);
std::optional<std::pair<float, float>> take_minimap_ping_request(model::Model& model);

// Every live minimap takes the two zoom levels (each at most 5).
void set_minimap_zoom(model::Model& model, uint8_t zoom_a, uint8_t zoom_b);
void set_minimap_inside(model::Model& model, bool inside);
// The facing goes to the player-arrow model frame of each live minimap that has one.
void set_minimap_player_facing(model::Model& model, float facing);
// The mask texture of the first minimap that has one.
std::optional<std::string> minimap_mask_texture(const model::Model& model);
uint64_t minimap_widgets_created(const model::Model& model);

// Replaces every span: grouped by frame, input order kept within a frame.
void set_link_spans(model::Model& model, std::span<const LinkSpan> spans);

// Appends the text as the newest line of the named scrolling message frame (message id 0); false
// when the name is not a live scrolling message frame. No handler runs.
bool add_chat_message(model::Model& model, std::string_view frame_name, std::string_view text, float red,
                      float green, float blue);

// Whether a FrameXML template of that name is registered: exactly, or else ignoring ASCII case.
bool has_framexml_template(const model::Model& model, std::string_view name);

// The kind name of the frame (or else the named region) with that global name.
std::optional<std::string_view> widget_kind(const model::Model& model, std::string_view name);
// Whether any live frame with exactly that name is effectively visible.
bool frame_visible(const model::Model& model, std::string_view name);
// The effective alpha of the first live, visible frame with that name.
std::optional<float> frame_effective_alpha(const model::Model& model, std::string_view name);
// The global name of the frame that owns the draw target, when it is live and named.
std::optional<std::string> quad_owner_name(const model::Model& model, const order::ZTarget& target);

}  // namespace quarnel_ui::script::feeds

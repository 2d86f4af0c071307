// The gathering steps of the host's per-frame work: which frames, regions or records an operation
// works on, with dead handles skipped (and pruned from the lists that may hold them), hidden
// frames left out where visibility matters, and the rest put into the operation's fixed order.
// No Lua runs here; callers hold the model for the gathering only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script/handler_prof.hpp"
#include "quarnel_ui/script/ids.hpp"
#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/widget/handles.hpp"

namespace quarnel_ui::widget {
struct WidgetArena;
}  // namespace quarnel_ui::widget

namespace quarnel_ui::script::collect {

// One frame to visit in the update pass: run its "OnUpdate" handler, its edit box update, or both.
struct UpdateEntry {
    ids::ScriptId id = 0;
    bool on_update = false;
    std::optional<widget::FrameHandle> edit_box{};
    bool operator==(const UpdateEntry&) const = default;
};

// One line of the handler profile; times in microseconds.
using HandlerRow = handler_prof::HandlerRow;

// Drops the dead handles of the list, keeping the order; the list is rebuilt only when it holds
// one. Answers whether anything was dropped.
bool prune_dead(const widget::WidgetArena& arena, std::vector<widget::FrameHandle>& frames);

// The update pass: the live, visible frames of `update_frames` (for "OnUpdate"), then the live,
// visible edit boxes, each given its script id; `update_frames` loses its dead handles. The
// entries come sorted by script id, one per frame, marks merged.
std::vector<UpdateEntry> update_entries(model::Model& model);

// The model pass: `update_model_frames` loses its dead handles; the script ids of its live,
// visible model frames that have a model file, ascending.
std::vector<ids::ScriptId> model_update_ids(model::Model& model);

// The finished-animation pass: the live, visible model frames of the ticking list whose current
// sequence has run its full duration by their facts, each marked reported; their ids ascending.
std::vector<ids::ScriptId> finished_animation_ids(model::Model& model);

// Adds the milliseconds to the clock of every live, visible model frame of the ticking list.
void advance_model_clocks(model::Model& model, uint64_t millis);

// The player-arrow frames of the live minimaps that have one, in minimap order.
std::vector<widget::FrameHandle> minimap_arrow_frames(const model::Model& model);

// Sorts profile rows: self time descending (total order of doubles), then label, then handler,
// both by bytes; stable.
void sort_handler_rows(std::vector<HandlerRow>& rows);

}  // namespace quarnel_ui::script::collect

namespace quarnel_ui::script::tick::vossel_listener {

// Where the handle sits in the list: the hint when it holds the handle there, else the first index
// holding it; none when absent.
std::optional<size_t> position(std::span<const widget::FrameHandle> frames, widget::FrameHandle frame,
                               size_t hint);

}  // namespace quarnel_ui::script::tick::vossel_listener

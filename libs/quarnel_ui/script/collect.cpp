/*
 * Turns the frame lists held by the model and its arena into the work lists for script updates,
 * model animations and minimap arrows, and orders the handler rows. Listed handles may have died,
 * so they are looked up in the arena before their frames are used. The update, model and animation
 * lists come out in script id order, whatever order the frames were listed in.
 * advance_model_clocks and finished_animation_ids work on the same ModelState records: one moves
 * the clock, the other marks a finished run so that it is reported once.
 */
#include "quarnel_ui/script/collect.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>
#include <variant>

#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds.hpp"

namespace quarnel_ui::script::collect {

namespace collect_detail {

bool live_and_visible(const widget::WidgetArena& arena, widget::FrameHandle frame) {
    const widget::Frame* record = arena.frame(frame);
    return record && record->visible;
}

// Accepts a null record, so the result of an arena lookup can be passed straight in; a dead frame
// and a frame of another kind both give null.
const widget::kinds::ModelState* model_state_of(const widget::Frame* record) {
    return record ? std::get_if<widget::kinds::ModelState>(&record->state) : nullptr;
}

// A model frame whose sequence ran its full duration and was reported: neither playing (no
// second report) nor stopped (its play head stays where it ended) until it is armed again.
constexpr uint8_t playback_reported = 1;
static_assert(playback_reported != widget::kinds::ModelState::playing &&
              playback_reported != widget::kinds::ModelState::stopped);

}  // namespace collect_detail

// Returns whether anything was removed. The list is left untouched when all its frames live, and
// the survivors keep their order.
bool prune_dead(const widget::WidgetArena& arena, std::vector<widget::FrameHandle>& frames) {
    const bool any_dead =
        std::ranges::any_of(frames, [&](widget::FrameHandle frame) { return !arena.is_live(frame); });
    if (!any_dead) return false;
    std::erase_if(frames, [&](widget::FrameHandle frame) { return !arena.is_live(frame); });
    return true;
}

// Gives one entry for each visible frame that has an update handler, is an edit box, or both.
// Hidden frames are left out of the result but stay in update_frames; only dead ones are dropped
// from it.
std::vector<UpdateEntry> update_entries(model::Model& model) {
    std::vector<UpdateEntry> updates;
    updates.reserve(model.update_frames.size());
    for (const widget::FrameHandle frame : model.update_frames)
        if (collect_detail::live_and_visible(model.arena, frame))
            updates.push_back({.id = model.frame_id(frame), .on_update = true});
    std::vector<UpdateEntry> boxes;
    for (const widget::FrameHandle frame : model.arena.edit_boxes)
        if (collect_detail::live_and_visible(model.arena, frame))
            boxes.push_back({.id = model.frame_id(frame), .on_update = false, .edit_box = frame});
    prune_dead(model.arena, model.update_frames);
    // Both lists mostly come in id order already (ids are handed out as frames are made), so each
    // is sorted only when it is not; the merge then keeps an id's update entry before its edit
    // box, as one stable sort of both lists would.
    for (std::vector<UpdateEntry>* list : {&updates, &boxes})
        if (!std::ranges::is_sorted(*list, {}, &UpdateEntry::id)) std::ranges::stable_sort(*list, {}, &UpdateEntry::id);

    std::vector<UpdateEntry> merged;
    merged.reserve(updates.size() + boxes.size());
    // Folds an entry into the previous one when the ids match, which works because the merge
    // delivers equal ids next to each other. A frame with id 7 in both lists ends as one entry
    // with on_update true and edit_box set.
    const auto take = [&merged](const UpdateEntry& entry) {
        if (!merged.empty() && merged.back().id == entry.id) {
            UpdateEntry& first = merged.back();
            first.on_update = first.on_update || entry.on_update;
            if (!first.edit_box) first.edit_box = entry.edit_box;
            return;
        }
        merged.push_back(entry);
    };
    size_t u = 0, b = 0;
    while (u < updates.size() || b < boxes.size()) {
        // The end of boxes is tested first so that boxes[b] is never read past it. On equal ids
        // the <= takes the update entry first.
        if (b == boxes.size() || (u < updates.size() && updates[u].id <= boxes[b].id)) {
            take(updates[u++]);
        } else {
            take(boxes[b++]);
        }
    }
    return merged;
}

std::vector<ids::ScriptId> model_update_ids(model::Model& model) {
    prune_dead(model.arena, model.model_update_frames);
    std::vector<ids::ScriptId> frame_ids;
    for (const widget::FrameHandle frame : model.model_update_frames) {
        const widget::Frame* record = model.arena.frame(frame);
        const auto* state = collect_detail::model_state_of(record);
        // A hidden model frame, or one with no file, is skipped but stays in model_update_frames,
        // so it is reported again once it is shown with a file.
        if (state && record->visible && state->file) frame_ids.push_back(model.frame_id(frame));
    }
    std::ranges::sort(frame_ids);
    return frame_ids;
}

void advance_model_clocks(model::Model& model, uint64_t millis) {
    // The model clock is signed; a count past its range pins it at the largest time.
    for (const widget::FrameHandle frame : model.arena.ticking) {
        widget::Frame* record = model.arena.frame_mut(frame);
        // The clock of a hidden model stands still and goes on from the same time when the frame
        // is shown again.
        if (!record || !record->visible) continue;
        auto* state = std::get_if<widget::kinds::ModelState>(&record->state);
        if (!state) continue;
        constexpr int64_t largest = std::numeric_limits<int64_t>::max();
        // The time left before the clock would overflow. For a negative clock the subtraction
        // itself would overflow, so the full range is used: -100 plus 250 gives 150. A clock 5
        // below the largest value has room 5, so a step of 10 pins it there.
        const uint64_t room = state->now >= 0 ? uint64_t(largest - state->now) : uint64_t(largest);
        state->now = millis > room ? largest : state->now + int64_t(millis);
    }
}

std::vector<ids::ScriptId> finished_animation_ids(model::Model& model) {
    std::vector<widget::FrameHandle> noted;
    for (const widget::FrameHandle frame : model.arena.ticking) {
        const widget::Frame* record = model.arena.frame(frame);
        const auto* state = collect_detail::model_state_of(record);
        if (!state || !record->visible || !state->file) continue;
        const auto facts = model.model_facts.find(widget::kinds::model_key(*state->file));
        // A model whose facts have not been found, or whose entry holds none, cannot be judged and
        // is skipped; its playback state is unchanged.
        if (facts == model.model_facts.end() || !facts->second) continue;
        if (state->completion_due(*facts->second)) noted.push_back(frame);
    }
    std::vector<ids::ScriptId> frame_ids;
    // Marking is a second pass, so the first only reads. The record is looked up again for
    // writing, and a sequence above max_sequence is neither marked nor reported.
    for (const widget::FrameHandle frame : noted) {
        widget::Frame* record = model.arena.frame_mut(frame);
        auto* state = record ? std::get_if<widget::kinds::ModelState>(&record->state) : nullptr;
        if (!state || state->sequence > widget::kinds::ModelState::max_sequence) continue;
        // Between playing and stopped: the play head stays, the same run is not reported again.
        state->playback = collect_detail::playback_reported;
        frame_ids.push_back(model.frame_id(frame));
    }
    std::ranges::sort(frame_ids);
    return frame_ids;
}

// Follows the order of the arena's minimap list. A minimap without a model child adds nothing, and
// visibility is not considered.
std::vector<widget::FrameHandle> minimap_arrow_frames(const model::Model& model) {
    std::vector<widget::FrameHandle> arrows;
    for (const widget::FrameHandle frame : model.arena.minimaps) {
        const widget::Frame* record = model.arena.frame(frame);
        const auto* state = record ? std::get_if<widget::kinds::MinimapState>(&record->state) : nullptr;
        if (state && state->model_child) arrows.push_back(*state->model_child);
    }
    return arrows;
}

void sort_handler_rows(std::vector<HandlerRow>& rows) {
    std::ranges::stable_sort(rows, [](const HandlerRow& a, const HandlerRow& b) {
        // The operands are swapped to put the largest self_us first: 15, 40, 20 becomes 40, 20,
        // 15. std::strong_order is a total order even for floating-point values, NaN included,
        // which the sort needs. Ties go by label, then by handler, both ascending.
        if (const auto by_self = std::strong_order(b.self_us, a.self_us); by_self != 0) return by_self < 0;
        if (a.label != b.label) return a.label < b.label;
        return a.handler < b.handler;
    });
}

}  // namespace quarnel_ui::script::collect

namespace quarnel_ui::script::tick::vossel_listener {

std::optional<size_t> position(std::span<const widget::FrameHandle> frames, widget::FrameHandle frame,
                               size_t hint) {
    // The hint is only a shortcut: it is range-checked and compared before use, so an outdated one
    // costs a search but gives no wrong position. If the frame has moved from 3 to 2, hint 3 fails
    // and the search returns 2.
    if (hint < frames.size() && frames[hint] == frame) return hint;
    const auto found = std::ranges::find(frames, frame);
    if (found == frames.end()) return std::nullopt;
    return size_t(found - frames.begin());
}

}  // namespace quarnel_ui::script::tick::vossel_listener

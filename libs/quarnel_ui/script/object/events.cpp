// Event registration of frames and the drag buttons: the frame methods and the model books behind
// them. Event delivery reads `event_frames` in list order, so the lists keep registration order.
#include "quarnel_ui/script/object/events.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include <fmt/format.h>
#include <lua.hpp>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script::object::events_regions {

namespace events_detail {

// The receiver; a frame that no longer lives makes every method here do nothing.
std::optional<widget::FrameHandle> live_receiver(lua_State* L) {
    // check_frame raises for a receiver that is no frame at all, so the empty result means only
    // that the handle resolved but the arena no longer counts it as live.
    const widget::FrameHandle frame = check_frame(L, 1);
    if (!model::borrow(L)->arena.is_live(frame)) return std::nullopt;
    return frame;
}

int lua_register_event(lua_State* L) {
    // Tested before the event name, so a receiver that is not a table is reported ahead of a bad
    // name. Whether the table is a frame comes later, in live_receiver, so a bad name is reported
    // before a missing identity.
    if (lua_type(L, 1) != LUA_TTABLE) raise(L, table_expected(L, 1));
    const std::string event = text_argument(L, 2);
    // live_receiver has given back its shared borrow by the time it returns, so the mutable borrow
    // does not overlap it; that one ends with the statement.
    if (auto frame = live_receiver(L)) register_event(*model::borrow_mut(L), *frame, event);
    return 0;
}

int lua_unregister_event(lua_State* L) {
    if (lua_type(L, 1) != LUA_TTABLE) raise(L, table_expected(L, 1));
    const std::string event = text_argument(L, 2);
    // Unregistering an event the frame never registered is no error and changes nothing.
    if (auto frame = live_receiver(L)) unregister_event(*model::borrow_mut(L), *frame, event);
    return 0;
}

int lua_register_all_events(lua_State* L) {
    if (auto frame = live_receiver(L)) register_all_events(*model::borrow_mut(L), *frame);
    return 0;
}

int lua_unregister_all_events(lua_State* L) {
    if (auto frame = live_receiver(L)) unregister_all_events(*model::borrow_mut(L), *frame);
    return 0;
}

// Arguments that are not strings, numbers included, are skipped, and repeats collapse in the set:
// ("LeftButton", 5, "LeftButton") stores one button. The texts are checked even for a dead frame,
// but then nothing is stored.
int lua_register_for_drag(lua_State* L) {
    const auto frame = live_receiver(L);
    std::set<std::string> buttons;
    const int top = lua_gettop(L);
    for (int index = 2; index <= top; ++index) {
        if (lua_type(L, index) != LUA_TSTRING) continue;
        size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        std::string button(text, length);
        if (!binding_abi::is_utf8(button)) raise(L, fmt::format("bad argument #{} (invalid UTF-8 text)", index));
        buttons.insert(std::move(button));
    }
    if (frame) set_drag_buttons(*model::borrow_mut(L), *frame, std::move(buttons));
    return 0;
}

}  // namespace events_detail

// Keeps two books that must agree: event_frames lists the frames of an event in order, and
// frame_events holds the event names of a frame so that unregister_all_events can find them.
void register_event(model::Model& model, widget::FrameHandle frame, std::string_view event) {
    std::vector<widget::FrameHandle>& list = model.event_frames[std::string(event)];
    // A repeated registration keeps the frame's first place in the list and does not add it twice,
    // which would deliver the event twice.
    if (std::find(list.begin(), list.end(), frame) == list.end()) list.push_back(frame);
    model.frame_events[frame].emplace(event);
}

// Uses find instead of operator[], so an unknown event or frame adds no empty entry. A frame in
// all_event_frames stays there; only unregister_all_events takes it out.
void unregister_event(model::Model& model, widget::FrameHandle frame, std::string_view event) {
    const std::string name(event);
    if (auto list = model.event_frames.find(name); list != model.event_frames.end()) std::erase(list->second, frame);
    if (auto names = model.frame_events.find(frame); names != model.frame_events.end()) names->second.erase(name);
}

// This list is separate from the named registrations: no event name is added to frame_events, and
// names registered before remain.
void register_all_events(model::Model& model, widget::FrameHandle frame) {
    auto& list = model.all_event_frames;
    if (std::find(list.begin(), list.end(), frame) == list.end()) list.push_back(frame);
}

void unregister_all_events(model::Model& model, widget::FrameHandle frame) {
    if (auto names = model.frame_events.find(frame); names != model.frame_events.end()) {
        // The set is moved out before its entry is erased, because the erase would destroy the
        // names the loop still needs. With two registered events only those two lists are
        // searched, not every list in event_frames.
        const std::set<std::string> events = std::move(names->second);
        model.frame_events.erase(names);
        for (const std::string& event : events) {
            if (auto list = model.event_frames.find(event); list != model.event_frames.end()) {
                std::erase(list->second, frame);
            }
        }
    }
    // Runs even when the frame had no named events, since it may have registered for all events
    // only.
    std::erase(model.all_event_frames, frame);
}

void set_drag_buttons(model::Model& model, widget::FrameHandle frame, std::set<std::string> buttons) {
    // Replaces the whole earlier set rather than adding to it, so a call without buttons leaves
    // the frame with an empty set.
    model.drag_frames[frame] = std::move(buttons);
}

Step install_event_methods(lua_State* L, int methods) {
    static constexpr Method event_methods[]{
        {"RegisterEvent", &events_detail::lua_register_event},
        {"UnregisterEvent", &events_detail::lua_unregister_event},
        {"RegisterAllEvents", &events_detail::lua_register_all_events},
        {"UnregisterAllEvents", &events_detail::lua_unregister_all_events},
    };
    // The entries are plain C functions without upvalues; each finds its model through the Lua
    // state it is called with.
    set_methods(L, methods, event_methods);
    return {};
}

Step install_drag_methods(lua_State* L, int methods) {
    static constexpr Method drag_methods[]{
        {"RegisterForDrag", &events_detail::lua_register_for_drag},
    };
    // Kept apart from the event methods, so the caller can choose when this entry goes into the
    // table.
    set_methods(L, methods, drag_methods);
    return {};
}

}  // namespace quarnel_ui::script::object::events_regions

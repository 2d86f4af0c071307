/*
 * Looks up an edit box's state through the arena on each call, so a handle that has gone stale
 * yields null instead of a dangling pointer, and passes handler calls on to the event module.
 */
#include "quarnel_ui/script/editbox/access.hpp"

#include <array>
#include <string>

#include "quarnel_ui/script/event.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_ui::script::editbox {

EditBoxState* state_in(model::Model& model, widget::FrameHandle box) {
    widget::Frame* frame = model.arena.frame_mut(box);
    if (frame == nullptr) return nullptr;
    return std::get_if<EditBoxState>(&frame->state);
}

const EditBoxState* state_in(const model::Model& model, widget::FrameHandle box) {
    const widget::Frame* frame = model.arena.frame(box);
    if (frame == nullptr) return nullptr;
    return std::get_if<EditBoxState>(&frame->state);
}

ids::ScriptId frame_id_of(lua_State* L, widget::FrameHandle box) { return model::borrow_mut(L)->frame_id(box); }

void fire_script(lua_State* L, ids::ScriptId frame_id, std::string_view handler) {
    const Step fired = event::fire_widget_handler(L, frame_id, handler, std::span<const types::ScriptValue>{});
    // The model is borrowed only here, once the handler has returned, since a handler may call
    // methods that borrow it too.
    if (!fired) model::borrow_mut(L)->record_script_error(fired.error().message);
}

}  // namespace quarnel_ui::script::editbox

// The one way into an edit box's state. Every edit box operation borrows the script model only for
// its own state step and releases it before any script runs, so the scripts it fires may call edit
// box methods again; the steps here never run Lua.
#pragma once

#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "quarnel_ui/script/ids.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/handles.hpp"
#include "quarnel_ui/widget/kinds.hpp"
#include "quarnel_ui/widget/kinds/editbox.hpp"

struct lua_State;

namespace quarnel_ui::script::editbox {

using widget::kinds::EditBoxState;

// The state of a live edit box on a borrowed model, or null (empty or reused slot, other kind).
EditBoxState* state_in(model::Model& model, widget::FrameHandle box);
const EditBoxState* state_in(const model::Model& model, widget::FrameHandle box);

// Runs `step` on the live edit box's state under a short exclusive borrow and returns its result
// (none for a void step that ran); none when the handle is not a live edit box.
template <class Step>
auto with_eb(lua_State* L, widget::FrameHandle box, Step&& step) {
    using Result = std::invoke_result_t<Step, EditBoxState&>;
    auto m = model::borrow_mut(L);
    EditBoxState* state = state_in(*m, box);
    if constexpr (std::is_void_v<Result>) {
        if (state == nullptr) return false;
        std::forward<Step>(step)(*state);
        return true;
    } else {
        if (state == nullptr) return std::optional<Result>{};
        return std::optional<Result>{std::forward<Step>(step)(*state)};
    }
}

// `Model::frame_id` of the box under a short borrow.
ids::ScriptId frame_id_of(lua_State* L, widget::FrameHandle box);

// Fires one handler of the frame with no arguments; an error is recorded as a script error.
void fire_script(lua_State* L, ids::ScriptId frame_id, std::string_view handler);

}  // namespace quarnel_ui::script::editbox

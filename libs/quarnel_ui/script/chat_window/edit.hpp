// How the chat window setters change a window: the window number is checked first (its error
// raised), then one exclusive borrow of the model applies the edit to the stored look and marks the
// window when the look differs afterwards in any field. The model must be free when it is called.
#pragma once

#include <cstdint>
#include <cstddef>
#include <utility>

#include "quarnel_ui/script/chat_window/chat_window.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::chat_window {

// The 0-based index of window `number`, or its out-of-range error raised in Lua.
size_t checked_index(lua_State* L, int64_t number);

template <class Edit>
void with_look(lua_State* L, int64_t number, Edit&& edit) {
    const size_t index = checked_index(L, number);
    const model::ModelMut model = model::borrow_mut(L);
    ChatWindowLook& look = model->chat_windows[index];
    const ChatWindowLook before = look;
    std::forward<Edit>(edit)(look);
    if (look != before) model->changed_chat_windows.insert(index);
}

}  // namespace quarnel_ui::script::chat_window

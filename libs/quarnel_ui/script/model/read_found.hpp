// One read of a record the model holds, for Lua functions that answer a field of a looked-up row:
// the look-up and the read run under one shared borrow, and only the copied field leaves it, so
// nothing is pushed to Lua while the model is borrowed.
#pragma once

#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/model/slot_name.hpp"

namespace quarnel_ui::script::model {

// `read` applied to the record `find` points at (none when it answers null). `slot_name` is what a
// broken borrow stops with (slot_name.hpp).
template <class Find, class Read>
auto read_found(lua_State* L, Find&& find, Read&& read, std::string_view slot_name = kLuaSlotName)
    -> std::optional<std::decay_t<std::invoke_result_t<Read&, decltype(*find(std::declval<const Model&>()))>>> {
    const ModelRef model = borrow(L, slot_name);
    if (const auto* found = find(*model)) return read(*found);
    return std::nullopt;
}

}  // namespace quarnel_ui::script::model

// One read of a record the model holds, for Lua functions that answer a field of a looked-up row:
// the look-up and the read run under one shared borrow, and only the copied field leaves it, so
// nothing is pushed to Lua while the model is borrowed.
#pragma once

#include <optional>
#include <type_traits>
#include <utility>

#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::model {

// `read` applied to the record `find` points at (none when it answers null).
template <class Find, class Read>
auto read_found(lua_State* L, Find&& find, Read&& read)
    -> std::optional<std::decay_t<std::invoke_result_t<Read&, decltype(*find(std::declval<const Model&>()))>>> {
    const ModelRef model = borrow(L);
    if (const auto* found = find(*model)) return read(*found);
    return std::nullopt;
}

}  // namespace quarnel_ui::script::model

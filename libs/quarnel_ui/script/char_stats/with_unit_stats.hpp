// The one way the unit-argument statistics functions read a record: the model is borrowed for
// reading only while the reader runs.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "quarnel_ui/script/char_stats/char_stats.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::char_stats {

template <class Reader>
decltype(auto) with_unit_stats(lua_State* L, std::optional<std::string_view> unit, Reader&& reader) {
    const model::ModelRef model = model::borrow(L);
    return std::forward<Reader>(reader)(unit_stats(*model, unit));
}

}  // namespace quarnel_ui::script::char_stats

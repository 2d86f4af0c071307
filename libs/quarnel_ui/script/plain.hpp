// Lua values as plain data that no longer refer to the Lua state, for the automation side: scalars
// are copied, tables become lists or keyed maps, everything else a short marker text. Rendering is
// bounded in depth and by a visit budget shared by one request, so cyclic or huge tables give a
// finite result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_ui/script/types.hpp"

struct lua_State;

namespace quarnel_ui::script::plain {

// A Lua value as plain data.
struct PlainValue {
    struct Null {
        bool operator==(const Null&) const = default;
    };
    using Bool = bool;
    using Num = double;
    using Str = std::string;                                   // valid UTF-8
    using List = std::vector<PlainValue>;                      // element i of a sequence at i - 1
    using Map = std::vector<std::pair<std::string, PlainValue>>;  // in table traversal order

    std::variant<Null, Bool, Num, Str, List, Map> value{};

    PlainValue() = default;
    PlainValue(Null) {}
    PlainValue(bool flag) : value(flag) {}
    PlainValue(double number) : value(number) {}
    PlainValue(std::string text) : value(std::move(text)) {}
    PlainValue(const char* text) : value(std::string(text)) {}
    PlainValue(List list) : value(std::move(list)) {}
    PlainValue(Map map) : value(std::move(map)) {}

    bool operator==(const PlainValue&) const = default;

    // A game-side value as plain data: integers become numbers. Uses no budget.
    static PlainValue from(const types::ScriptValue& value);
};

// The visit budget one evaluation request starts with.
inline constexpr size_t kRequestBudget = 512;

// Marker texts, each rendered as a `Str`.
inline constexpr std::string_view kTruncated = "<truncated>";
inline constexpr std::string_view kDeepTable = "<table>";

// The value at `index` of L's stack as plain data. `depth` is 0 for a top-level value; tables at
// a depth above 3 render as "<table>". Every rendered value takes one unit of `budget`; a value
// met with the budget spent renders as "<truncated>". Tables are read raw (no metamethods). The
// stack is left as it was. Each table's pairs are gathered in a working table, whose allocation
// can raise Lua's memory error; call it where a Lua error is caught.
PlainValue render(lua_State* L, int index, uint8_t depth, size_t& budget);

// The text of the table key at `index`: "true"/"false", an integer's digits, another number's
// shortest round-trip decimal without exponent ("inf", "-inf", "-0"), a string's text, else
// "<" type name ">".
std::string key_string(lua_State* L, int index);

}  // namespace quarnel_ui::script::plain

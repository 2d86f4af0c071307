/*
 * Checks one Lua argument for type, then wholeness, then range, so that the final cast only sees
 * values a `uint32_t` can hold.
 */
#include "quarnel_ui/script/slot_args.hpp"

#include <lua.hpp>

#include <cmath>
#include <string>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script::slot_args {

uint32_t u32(lua_State* L, int index) {
    if (lua_gettop(L) < index || !lua_isnumber(L, index))
        object::raise_bad_argument(L, index,
                                   "number expected, got " + std::string(binding_abi::value_type_name(L, index)));
    const double x = lua_tonumber(L, index);
    if (std::isfinite(x) && std::trunc(x) != x)
        object::raise_bad_argument(L, index, "number has no integer representation");
    // Written as a negation so that NaN, which the fraction check lets through, fails here.
    if (!(x >= 0.0 && x <= 4294967295.0)) object::raise_bad_argument(L, index, "number out of range");
    return uint32_t(x);
}

}  // namespace quarnel_ui::script::slot_args

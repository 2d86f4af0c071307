// The `bit` library of the 5.0 interface: 32-bit integer operations on Lua numbers. Each operand is
// truncated toward zero to a signed 64-bit integer (saturating, NaN as 0) and its low 32 bits are
// read as a signed 32-bit integer; every result is a signed 32-bit integer.
#include <lua.hpp>

#include <cstdint>

#include "quarnel_ui/script/lua50.hpp"
#include "quarnel_ui/script/lua50/support.hpp"

namespace quarnel_ui::script::lua50 {

namespace {

int32_t bit_operand(lua_State* L, int index, const char* function) {
    const auto wide = static_cast<uint64_t>(saturating_i64(detail::number_argument(L, index, function)));
    return static_cast<int32_t>(static_cast<uint32_t>(wide));
}

// The shift count is the low five bits of the operand's pattern: 32 shifts by 0, -1 by 31.
unsigned bit_shift_count(lua_State* L, int index, const char* function) {
    return static_cast<uint32_t>(bit_operand(L, index, function)) & 31u;
}

int push_bit_result(lua_State* L, int32_t value) {
    lua_pushnumber(L, static_cast<lua_Number>(value));
    return 1;
}

int bit_bnot(lua_State* L) { return push_bit_result(L, ~bit_operand(L, 1, "bnot")); }
int bit_band(lua_State* L) { return push_bit_result(L, bit_operand(L, 1, "band") & bit_operand(L, 2, "band")); }
int bit_bor(lua_State* L) { return push_bit_result(L, bit_operand(L, 1, "bor") | bit_operand(L, 2, "bor")); }
int bit_bxor(lua_State* L) { return push_bit_result(L, bit_operand(L, 1, "bxor") ^ bit_operand(L, 2, "bxor")); }

int bit_lshift(lua_State* L) {
    const auto pattern = static_cast<uint32_t>(bit_operand(L, 1, "lshift"));
    return push_bit_result(L, static_cast<int32_t>(pattern << bit_shift_count(L, 2, "lshift")));
}

int bit_rshift(lua_State* L) {
    const auto pattern = static_cast<uint32_t>(bit_operand(L, 1, "rshift"));
    return push_bit_result(L, static_cast<int32_t>(pattern >> bit_shift_count(L, 2, "rshift")));
}

int bit_arshift(lua_State* L) {
    const int32_t value = bit_operand(L, 1, "arshift");
    return push_bit_result(L, value >> bit_shift_count(L, 2, "arshift"));
}

int bit_mod(lua_State* L) {
    const int32_t dividend = bit_operand(L, 1, "mod");
    const int32_t divisor = bit_operand(L, 2, "mod");
    if (divisor == 0) detail::raise_text(L, "bit.mod: division by zero");
    // -2^31 / -1 overflows in hardware; its remainder is 0.
    if (divisor == -1) return push_bit_result(L, 0);
    return push_bit_result(L, dividend % divisor);
}

}  // namespace

Step install_bit(lua_State* L) {
    return protect(L, [](lua_State* state) {
        static constexpr luaL_Reg functions[] = {
            {"bnot", bit_bnot},     {"band", bit_band},       {"bor", bit_bor}, {"bxor", bit_bxor},
            {"lshift", bit_lshift}, {"rshift", bit_rshift}, {"arshift", bit_arshift}, {"mod", bit_mod},
        };
        lua_createtable(state, 0, 8);
        for (const auto& entry : functions) {
            lua_pushcfunction(state, entry.func);
            lua_setfield(state, -2, entry.name);
        }
        lua_setglobal(state, "bit");
    });
}

}  // namespace quarnel_ui::script::lua50

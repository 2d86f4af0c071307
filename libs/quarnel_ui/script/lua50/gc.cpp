// The 5.0 collection queries over an emulated threshold. Lua 5.1 no longer exposes 5.0's threshold,
// so one is kept in the registry for `gcinfo` and `collectgarbage` to read and rewrite; the 5.1
// collector never follows it, except that `collectgarbage` may run a full cycle.
#include <lua.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "quarnel_ui/script/lua50.hpp"
#include "engine/core/utf8.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/lua50/support.hpp"

namespace quarnel_ui::script::lua50 {

namespace {

constexpr double kLargestLimitKib = 4194303.0;
constexpr double kUnlimitedThreshold = 4294967295.0;

// Twice the bytes in use, saturating at the largest unsigned 64-bit value, as a number.
double doubled_live_bytes(lua_State* L) {
    const uint64_t live = install_gc::live_bytes(L);
    const uint64_t doubled = live > UINT64_MAX / 2 ? UINT64_MAX : live * 2;
    return static_cast<double>(doubled);
}

void store_threshold(lua_State* L, double bytes) {
    lua_pushnumber(L, bytes);
    lua_setfield(L, LUA_REGISTRYINDEX, kGcThresholdRegistryKey);
}

// The stored threshold; a missing or non-numeric value counts as 0.
double read_threshold(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, kGcThresholdRegistryKey);
    const double value = lua_type(L, -1) == LUA_TNUMBER ? lua_tonumber(L, -1) : 0.0;
    lua_pop(L, 1);
    return value;
}

uint64_t saturating_u64(double x) {
    if (!(x > 0.0)) return 0;  // negative, zero and NaN
    if (x >= 18446744073709551616.0) return UINT64_MAX;
    return static_cast<uint64_t>(x);
}

bool is_white_space(uint32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Drops Unicode white space at both ends of valid UTF-8 text.
std::string_view trim_white_space(std::string_view text) {
    while (!text.empty()) {
        const engine::utf8::Next next = engine::utf8::next(text, 0);
        if (!next.ok || !is_white_space(uint32_t(next.value))) break;
        text.remove_prefix(next.length);
    }
    while (!text.empty()) {
        size_t start = text.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        const engine::utf8::Next last = engine::utf8::next(text, start);
        if (!last.ok || !is_white_space(uint32_t(last.value))) break;
        text.remove_suffix(text.size() - start);
    }
    return text;
}

bool equals_ignoring_case(std::string_view text, std::string_view word) {
    if (text.size() != word.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i]) return false;
    }
    return true;
}

// Roughly the decimal exponent of the leading significant digit of a validated decimal text; used
// only to tell overflow from underflow, which lie hundreds of orders apart.
long decimal_order(std::string_view text) {
    size_t at = 0;
    long order = 0;
    bool significant = false;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        if (text[at] != '0') significant = true;
        if (significant) ++order;
        ++at;
    }
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (!significant && at < text.size() && text[at] >= '0' && text[at] <= '9') {
            if (text[at] != '0') {
                significant = true;
            } else {
                --order;
            }
            ++at;
        }
    }
    const size_t exponent_at = text.find_first_of("eE");
    if (exponent_at != std::string_view::npos) {
        size_t i = exponent_at + 1;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
        long exponent = 0;
        for (; i < text.size(); ++i) exponent = std::min(exponent * 10 + (text[i] - '0'), 1'000'000L);
        order += negative ? -exponent : exponent;
    }
    return order;
}

// A decimal floating-point number: an optional sign, then inf, infinity or nan in any case, or
// digits with an optional fraction and an optional exponent (at least one digit before or after
// the point). Hexadecimal is not a number here.
bool parse_decimal_limit(std::string_view text, double& out) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    double magnitude = 0.0;
    if (equals_ignoring_case(text, "inf") || equals_ignoring_case(text, "infinity")) {
        magnitude = INFINITY;
    } else if (equals_ignoring_case(text, "nan")) {
        magnitude = NAN;
    } else {
        size_t at = 0;
        size_t digits = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at, ++digits;
        if (at < text.size() && text[at] == '.') {
            ++at;
            while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at, ++digits;
        }
        if (digits == 0) return false;
        if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
            ++at;
            if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
            size_t exponent_digits = 0;
            while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at, ++exponent_digits;
            if (exponent_digits == 0) return false;
        }
        if (at != text.size()) return false;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), magnitude);
        if (result.ec == std::errc::result_out_of_range) {
            magnitude = decimal_order(text) > 0 ? INFINITY : 0.0;
        } else if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
            return false;
        }
    }
    out = negative ? -magnitude : magnitude;
    return true;
}

[[noreturn]] void raise_collect_argument(lua_State* L, const char* type_name) {
    lua_pushfstring(L, "bad argument #1 to `collectgarbage' (number expected, got %s)", type_name);
    lua_error(L);
    __builtin_unreachable();
}

// The limit in kilobytes: none and nil are 0, a number itself, a string trimmed of white space
// (Unicode's, not only ASCII's) and read as a decimal number.
double collect_limit(lua_State* L) {
    switch (lua_type(L, 1)) {
        case LUA_TNONE:
        case LUA_TNIL: return 0.0;
        case LUA_TNUMBER: return lua_tonumber(L, 1);
        case LUA_TSTRING: {
            size_t length = 0;
            const char* bytes = lua_tolstring(L, 1, &length);
            std::string_view text(bytes, length);
            if (!binding_abi::is_utf8(text)) raise_collect_argument(L, "string");
            text = trim_white_space(text);
            double limit = 0.0;
            if (!parse_decimal_limit(text, limit)) raise_collect_argument(L, "string");
            return limit;
        }
        default: raise_collect_argument(L, detail::dialect_type_name(L, 1));
    }
}

int dialect_gcinfo(lua_State* L) {
    const uint64_t used = install_gc::live_bytes(L);
    double threshold = read_threshold(L);
    if (static_cast<double>(used) >= threshold) {
        threshold = doubled_live_bytes(L);
        store_threshold(L, threshold);
    }
    lua_pushnumber(L, static_cast<lua_Number>(used / 1024));
    lua_pushnumber(L, static_cast<lua_Number>(saturating_u64(threshold) / 1024));
    return 2;
}

int dialect_collectgarbage(lua_State* L) {
    const double limit = std::trunc(collect_limit(L));
    const double threshold = (std::isnan(limit) || limit < 0.0 || limit > kLargestLimitKib) ? kUnlimitedThreshold : limit * 1024.0;
    store_threshold(L, threshold);
    if (static_cast<double>(install_gc::live_bytes(L)) >= threshold) {
        lua_gc(L, LUA_GCCOLLECT, 0);
        store_threshold(L, doubled_live_bytes(L));
    }
    return 0;
}

}  // namespace

namespace install_gc {

uint64_t live_bytes(lua_State* L) {
    const auto kib = static_cast<uint64_t>(lua_gc(L, LUA_GCCOUNT, 0));
    const auto rest = static_cast<uint64_t>(lua_gc(L, LUA_GCCOUNTB, 0));
    return kib * 1024 + rest;
}

Step settle(lua_State* L) {
    return protect(L, [](lua_State* state) { store_threshold(state, doubled_live_bytes(state)); });
}

Step install(lua_State* L) {
    return protect(L, [](lua_State* state) {
        store_threshold(state, doubled_live_bytes(state));
        lua_pushcfunction(state, dialect_gcinfo);
        lua_setglobal(state, "gcinfo");
        lua_pushcfunction(state, dialect_collectgarbage);
        lua_setglobal(state, "collectgarbage");
    });
}

}  // namespace install_gc

}  // namespace quarnel_ui::script::lua50

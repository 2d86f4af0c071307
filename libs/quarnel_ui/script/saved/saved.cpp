#include "quarnel_ui/script/saved/saved.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/step.hpp"

namespace quarnel_ui::script::saved {

namespace saved_detail {

// 2^63: the first double beyond the signed 64-bit range (its negation is the last inside it).
constexpr double TWO_POW_63 = 9223372036854775808.0;

bool integral_in_i64(double value) {
    return std::isfinite(value) && std::trunc(value) == value && value >= -TWO_POW_63 && value < TWO_POW_63;
}

// The shortest digits that read back to the value, in positional notation (no exponent, no
// trailing fraction of zeros): the shortest scientific form, its point moved and zeros filled in.
std::string positional_digits(double value) {
    std::array<char, 64> buffer{};
    const auto done = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
    const std::string_view scientific(buffer.data(), size_t(done.ptr - buffer.data()));
    const size_t e_at = scientific.find('e');
    std::string out;
    std::string digits;
    for (const char c : scientific.substr(0, e_at)) {
        if (c == '-') out.push_back('-');
        else if (c != '.') digits.push_back(c);
    }
    int exponent = 0;
    const std::string_view exponent_text = scientific.substr(e_at + 1);
    std::from_chars(exponent_text.data() + (exponent_text.front() == '+' ? 1 : 0), exponent_text.data() + exponent_text.size(), exponent);
    // The number is 0.<digits> times ten to the power `point`.
    const long point = long(exponent) + 1;
    const long count = long(digits.size());
    if (point <= 0) {
        out.append("0.").append(size_t(-point), '0').append(digits);
    } else if (point >= count) {
        out.append(digits).append(size_t(point - count), '0');
    } else {
        out.append(digits, 0, size_t(point)).append(".").append(digits, size_t(point), std::string::npos);
    }
    return out;
}

// One entry of a table block: the key's text (as it goes between the brackets) and the value's.
struct NumberEntry {
    double key = 0;
    std::string key_text;
    std::string value_text;
};
struct StringEntry {
    std::string key;
    std::string value_text;
};

int register_for_save(lua_State* L) {
    if (lua_type(L, 1) == LUA_TSTRING) {
        size_t length = 0;
        const char* bytes = lua_tolstring(L, 1, &length);
        if (!binding_abi::is_utf8(std::string_view(bytes, length))) object::raise(L, "bad argument #1 (invalid UTF-8 text)");
    }
    std::string name = object::text_argument(L, 1);
    model::ModelMut model = model::borrow_mut(L);
    std::vector<std::string>& names = model->saved_globals;
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    return 0;
}

// What one global gave: its value's text, or the entry it takes in the warning.
struct GlobalText {
    std::optional<std::string> text;
    std::string refusal;
};

struct GlobalRead {
    const std::string* name;
    GlobalText result;
};

// Inside a protected call: the global's text with an ordinary lookup (a metatable on the globals
// table takes part); a raising lookup is folded into the refusal.
void read_global(lua_State* L, void* context) {
    auto& read = *static_cast<GlobalRead*>(context);
    luaL_checkstack(L, 4, "saved variables");
    lua_pushcfunction(L, [](lua_State* state) -> int {
        lua_getfield(state, LUA_GLOBALSINDEX, lua_tostring(state, 1));
        return 1;
    });
    lua_pushlstring(L, read.name->data(), read.name->size());
    if (lua_pcall(L, 1, 1, 0) != 0) {
        size_t length = 0;
        const char* message = lua_tolstring(L, -1, &length);
        read.result.refusal = *read.name + " (" + (message ? std::string(message, length) : std::string("error object is not a string")) + ")";
        lua_pop(L, 1);
        return;
    }
    OpenTables open;
    read.result.text = serialize(L, lua_gettop(L), 1, open);
    if (!read.result.text) read.result.refusal = *read.name;
    lua_pop(L, 1);
}

}  // namespace saved_detail

Step install(lua_State* L) {
    return protect(L, [](lua_State* state) {
        lua_pushcfunction(state, &saved_detail::register_for_save);
        lua_setglobal(state, "RegisterForSave");
    });
}

std::string quote(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + 2);
    out.push_back('"');
    for (const char c : bytes) {
        switch (c) {
        case '\0':
            out.append("\\000");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        default:
            out.push_back(c);
        }
    }
    out.push_back('"');
    return out;
}

std::optional<std::string> number_text(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    if (saved_detail::integral_in_i64(value)) return std::to_string(static_cast<long long>(value));
    return saved_detail::positional_digits(value);
}

bool is_lua_name(std::string_view name) {
    static constexpr std::array<std::string_view, 21> reserved{
        "and", "break", "do",  "else", "elseif", "end",    "false", "for",  "function", "if",   "in",
        "local", "nil", "not", "or",   "repeat", "return", "then",  "true", "until",    "while"};
    if (name.empty()) return false;
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!letter(name.front())) return false;
    for (const char c : name) {
        if (!letter(c) && !(c >= '0' && c <= '9')) return false;
    }
    return std::find(reserved.begin(), reserved.end(), name) == reserved.end();
}

std::optional<std::string> serialize(lua_State* L, int index, uint32_t depth, OpenTables& open) {
    switch (lua_type(L, index)) {
    case LUA_TNIL:
        return std::string("nil");
    case LUA_TBOOLEAN:
        return std::string(lua_toboolean(L, index) ? "true" : "false");
    case LUA_TNUMBER:
        return number_text(lua_tonumber(L, index));
    case LUA_TSTRING: {
        size_t length = 0;
        const char* bytes = lua_tolstring(L, index, &length);
        return quote(std::string_view(bytes, length));
    }
    case LUA_TTABLE:
        return table(L, index, depth, open);
    default:
        return std::nullopt;
    }
}

std::optional<std::string> table(lua_State* L, int index, uint32_t depth, OpenTables& open) {
    if (depth > MAX_DEPTH) return std::nullopt;
    if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(L) + index + 1;
    const void* identity = lua_topointer(L, index);
    if (!open.insert(identity).second) return std::nullopt;

    std::vector<saved_detail::NumberEntry> numbers;
    std::vector<saved_detail::StringEntry> strings;
    luaL_checkstack(L, 4, "saved variables");
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        std::optional<std::string> value = serialize(L, lua_gettop(L), depth + 1, open);
        if (value) {
            if (lua_type(L, -2) == LUA_TNUMBER) {
                const double key = lua_tonumber(L, -2);
                // Integral keys only; beyond the signed 64-bit range they keep their exact value
                // in positional digits, so that no two keys collide.
                if (std::isfinite(key) && std::trunc(key) == key) {
                    numbers.push_back({key, *number_text(key), std::move(*value)});
                }
            } else if (lua_type(L, -2) == LUA_TSTRING) {
                size_t length = 0;
                const char* bytes = lua_tolstring(L, -2, &length);  // a string key: no conversion
                strings.push_back({std::string(bytes, length), std::move(*value)});
            }
        }
        lua_pop(L, 1);
    }
    open.erase(identity);

    std::stable_sort(numbers.begin(), numbers.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    std::stable_sort(strings.begin(), strings.end(), [](const auto& a, const auto& b) {
        return std::lexicographical_compare(a.key.begin(), a.key.end(), b.key.begin(), b.key.end(),
                                            [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
    });

    const std::string indent(depth, '\t');
    std::string out = "{\n";
    for (const auto& entry : numbers) {
        out.append(indent).append("[").append(entry.key_text).append("] = ").append(entry.value_text).append(",\n");
    }
    for (const auto& entry : strings) {
        out.append(indent).append("[").append(quote(entry.key)).append("] = ").append(entry.value_text).append(",\n");
    }
    out.append(depth > 0 ? depth - 1 : 0, '\t').append("}");
    return out;
}

FileText file_text(lua_State* L, std::span<const std::string> names) {
    FileText out;
    std::vector<std::string> refused;
    for (const std::string& name : names) {
        if (!is_lua_name(name)) {
            refused.push_back(name + " (not a Lua name)");
            continue;
        }
        saved_detail::GlobalRead read{&name, {}};
        const Step step = protected_call(L, &saved_detail::read_global, &read);
        if (!step) {
            refused.push_back(name + " (" + step.error().message + ")");
            continue;
        }
        if (!read.result.text) {
            refused.push_back(std::move(read.result.refusal));
            continue;
        }
        out.text.append(name).append(" = ").append(*read.result.text).push_back('\n');
    }
    if (!refused.empty()) {
        out.warning = std::string(SKIPPED_WARNING);
        for (size_t i = 0; i < refused.size(); ++i) {
            if (i > 0) out.warning.append(", ");
            out.warning.append(refused[i]);
        }
    }
    return out;
}

}  // namespace quarnel_ui::script::saved

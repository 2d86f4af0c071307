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

#include "quarnel_bytes/positional.hpp"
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

// The keys of one table block that the file can write, classed as it writes them. Every other key
// drops its entry, silently.
struct IntegerKey {
    int64_t written;  // the key as the file writes and sorts it
    double raw;       // the key as the table holds it, for the lookup of its value
};

struct BlockKeys {
    std::vector<IntegerKey> integers;
    std::vector<std::string> strings;
};

BlockKeys block_keys(lua_State* L, int index) {
    BlockKeys keys;
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        lua_pop(L, 1);
        if (lua_type(L, -1) == LUA_TNUMBER) {
            const double key = lua_tonumber(L, -1);
            if (std::isfinite(key) && std::trunc(key) == key)
                keys.integers.push_back({binding_abi::saturating_i64(key), key});
        } else if (lua_type(L, -1) == LUA_TSTRING) {
            size_t length = 0;
            const char* bytes = lua_tolstring(L, -1, &length);  // a string key: no conversion
            keys.strings.emplace_back(bytes, length);
        }
    }
    // Keys beyond the 64-bit range share the bound they saturate to; stable, they keep the order
    // the traversal gave them.
    std::stable_sort(keys.integers.begin(), keys.integers.end(),
                     [](const IntegerKey& a, const IntegerKey& b) { return a.written < b.written; });
    std::sort(keys.strings.begin(), keys.strings.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
    });
    return keys;
}

// Whether the text has grown past the walk's bound; once it has, the walk is exhausted.
bool past_limit(Walk& walk, const std::string& out) {
    if (out.size() > walk.limit) walk.exhausted = true;
    return walk.exhausted;
}

void quote_into(std::string& out, std::string_view bytes) {
    out.push_back('"');
    size_t plain = 0;  // bytes copied in runs between the escaped ones
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char* escape = nullptr;
        switch (bytes[i]) {
        case '\0':
            escape = "\\000";
            break;
        case '\n':
            escape = "\\n";
            break;
        case '\r':
            escape = "\\r";
            break;
        case '"':
            escape = "\\\"";
            break;
        case '\\':
            escape = "\\\\";
            break;
        default:
            continue;
        }
        out.append(bytes.data() + plain, i - plain).append(escape);
        plain = i + 1;
    }
    out.append(bytes.data() + plain, bytes.size() - plain).push_back('"');
}

// Appends the integer's digits.
void integer_into(std::string& out, int64_t value) {
    std::array<char, 24> buffer{};
    const auto done = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.append(buffer.data(), size_t(done.ptr - buffer.data()));
}

// Appends a finite non-integral number (or one beyond the 64-bit range) in its shortest digits
// without exponent. For a fraction, to_chars's shortest form serves as it is when it came out
// positional; a whole number that large would come out in all its exact digits instead.
void fraction_into(std::string& out, double value) {
    if (std::trunc(value) == value) {
        out.append(quarnel_bytes::positional_digits(value));
        return;
    }
    std::array<char, 64> buffer{};
    const auto done = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    const std::string_view shortest(buffer.data(), size_t(done.ptr - buffer.data()));
    if (shortest.find('e') == std::string_view::npos) out.append(shortest);
    else out.append(quarnel_bytes::positional_digits(value));
}

bool write_table(lua_State* L, int index, uint32_t depth, Walk& walk, std::string& out);

// Appends the value's text; false, with `out` as it was, when the value cannot be written.
bool write_value(lua_State* L, int index, uint32_t depth, Walk& walk, std::string& out) {
    const size_t start = out.size();
    switch (lua_type(L, index)) {
    case LUA_TNIL:
        out.append("nil");
        break;
    case LUA_TBOOLEAN:
        out.append(lua_toboolean(L, index) ? "true" : "false");
        break;
    case LUA_TNUMBER: {
        const double value = lua_tonumber(L, index);
        if (integral_in_i64(value)) integer_into(out, static_cast<int64_t>(value));
        else if (std::isfinite(value)) fraction_into(out, value);
        else return false;
        break;
    }
    case LUA_TSTRING: {
        size_t length = 0;
        const char* bytes = lua_tolstring(L, index, &length);
        quote_into(out, std::string_view(bytes, length));
        break;
    }
    case LUA_TTABLE:
        return write_table(L, index, depth, walk, out);  // takes back its own text
    default:
        return false;
    }
    if (past_limit(walk, out)) {
        out.resize(start);
        return false;
    }
    return true;
}

// One entry of a block, its indent, "[" and key already appended from `entry_start`, the value on
// top of the stack (popped here). A value that cannot be written takes its entry back, silently.
void finish_entry(lua_State* L, uint32_t depth, Walk& walk, std::string& out, size_t entry_start) {
    out.append("] = ");
    const bool written = write_value(L, lua_gettop(L), depth + 1, walk, out);
    lua_pop(L, 1);
    if (written) out.append(",\n");
    else out.resize(entry_start);
}

bool write_table(lua_State* L, int index, uint32_t depth, Walk& walk, std::string& out) {
    if (depth > MAX_DEPTH || walk.exhausted) return false;
    if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(L) + index + 1;
    const void* identity = lua_topointer(L, index);
    if (!walk.open.insert(identity).second) return false;

    luaL_checkstack(L, 4, "saved variables");
    const BlockKeys keys = block_keys(L, index);
    const size_t start = out.size();
    out.append("{\n");
    const auto entry = [&](auto&& append_key, auto&& push_key) {
        const size_t entry_start = out.size();
        out.append(depth, '\t').push_back('[');
        append_key();
        push_key();
        lua_rawget(L, index);
        finish_entry(L, depth, walk, out, entry_start);
    };
    for (const IntegerKey& key : keys.integers) {
        if (walk.exhausted) break;
        entry([&] { integer_into(out, key.written); }, [&] { lua_pushnumber(L, key.raw); });
    }
    for (const std::string& key : keys.strings) {
        if (walk.exhausted) break;
        entry([&] { quote_into(out, key); }, [&] { lua_pushlstring(L, key.data(), key.size()); });
    }
    walk.open.erase(identity);
    if (!walk.exhausted) out.append(depth > 0 ? depth - 1 : 0, '\t').push_back('}');
    if (past_limit(walk, out)) {
        out.resize(start);
        return false;
    }
    return true;
}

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
    bool written = false;
    std::string refusal;
};

struct GlobalRead {
    const std::string* name;
    Walk* walk;
    std::string* out;
    GlobalText result;
};

// Inside a protected call: the global read with an ordinary lookup (a metatable on the globals
// table takes part) and its statement appended; a raising lookup is folded into the refusal.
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
    Walk& walk = *read.walk;
    std::string& out = *read.out;
    const size_t start = out.size();
    out.append(*read.name).append(" = ");
    if (write_value(L, lua_gettop(L), 1, walk, out)) {
        out.push_back('\n');
        read.result.written = !past_limit(walk, out);
    }
    if (!read.result.written) {
        read.result.refusal = walk.exhausted ? *read.name + " (too large)" : *read.name;
        // A global skipped whole gives back what its text had taken, so that one huge value does
        // not cost the small ones after it.
        out.resize(start);
        walk.exhausted = false;
    }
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
    saved_detail::quote_into(out, bytes);
    return out;
}

std::optional<std::string> number_text(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    std::string out;
    if (saved_detail::integral_in_i64(value)) saved_detail::integer_into(out, static_cast<int64_t>(value));
    else saved_detail::fraction_into(out, value);
    return out;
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

std::optional<std::string> serialize(lua_State* L, int index, uint32_t depth, Walk& walk) {
    std::string out;
    if (!saved_detail::write_value(L, index, depth, walk, out)) return std::nullopt;
    return out;
}

std::optional<std::string> table(lua_State* L, int index, uint32_t depth, Walk& walk) {
    std::string out;
    if (!saved_detail::write_table(L, index, depth, walk, out)) return std::nullopt;
    return out;
}

FileText file_text(lua_State* L, std::span<const std::string> names, size_t max_bytes) {
    FileText out;
    Walk walk;
    walk.limit = max_bytes;
    // Each entry of the warning: a global's name, with the reason when there is one; in name order.
    std::vector<std::string> refused;
    for (const std::string& name : names) {
        // A statement whose left side is not a name is a syntax error, and one syntax error
        // makes the whole file fail to load: every other variable in it would be lost.
        if (!is_lua_name(name)) {
            refused.push_back(name + " (not a Lua name)");
            continue;
        }
        const size_t start = out.text.size();
        saved_detail::GlobalRead read{&name, &walk, &out.text, {}};
        const Step step = protected_call(L, &saved_detail::read_global, &read);
        walk.open.clear();
        if (!step) {
            out.text.resize(std::min(start, out.text.size()));
            walk.exhausted = false;
            refused.push_back(name + " (" + step.error().message + ")");
            continue;
        }
        if (!read.result.written) refused.push_back(std::move(read.result.refusal));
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

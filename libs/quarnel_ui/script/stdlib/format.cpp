// `string.format` with positional arguments ("%2$s %1$d"). A pattern without a "%" followed by a
// digit, and one whose conversions are all sequential, go to the stock function unchanged; it runs
// inside this function's own call, so its errors carry the position of the calling line and name
// the function as the caller wrote it, exactly as when it is called directly. A positional pattern
// is written here, each conversion as the stock function writes one, from the argument its number
// names; its errors read the same way and name the argument the caller wrote.
#include <fmt/format.h>
#include <lua.hpp>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "quarnel_ui/script/stdlib/prelude.hpp"

namespace quarnel_ui::script::stdlib {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The letters that end a conversion: "diouxXeEfgGqscp".
bool is_conversion_letter(char c) {
    switch (c) {
        case 'd': case 'i': case 'o': case 'u': case 'x': case 'X': case 'e': case 'E':
        case 'f': case 'g': case 'G': case 'q': case 's': case 'c': case 'p': return true;
        default: return false;
    }
}

// Whether a "%" is followed by a digit anywhere outside a "%%" pair.
bool has_digit_after_percent(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while ((p = static_cast<const char*>(std::memchr(p, '%', size_t(end - p)))) != nullptr) {
        if (p + 1 >= end) return false;
        if (is_digit(p[1])) return true;
        p += p[1] == '%' ? 2 : 1;
    }
    return false;
}

// One piece of a pattern: literal text ("%%" included, kept as it is) or a conversion.
struct Piece {
    bool conversion = false;
    std::string_view text;   // literal: the text; conversion: flags, width, precision and letter
    std::int64_t index = 0;  // conversion: the argument number, 1 for the first after the pattern
    bool positional = false;
};

class PatternReader {
public:
    PatternReader(lua_State* L, std::string_view pattern) : L_(L), s_(pattern) {}

    bool next(Piece& piece) {
        if (i_ >= s_.size()) return false;
        if (s_[i_] != '%') {
            const size_t end = std::min(s_.find('%', i_), s_.size());
            piece = {false, s_.substr(i_, end - i_)};
            i_ = end;
            return true;
        }
        if (i_ + 1 < s_.size() && s_[i_ + 1] == '%') {
            piece = {false, s_.substr(i_, 2)};
            i_ += 2;
            return true;
        }
        size_t body = i_ + 1;
        size_t digits = body;
        while (digits < s_.size() && is_digit(s_[digits])) ++digits;
        piece = {true, {}};
        if (digits > body && digits < s_.size() && s_[digits] == '$') {
            std::int64_t index = 0;
            // Saturates: no call has that many arguments, so such a number names a missing one.
            for (size_t k = body; k < digits; ++k) index = index > (INT_MAX - 9) / 10 ? INT_MAX : index * 10 + (s_[k] - '0');
            piece.index = index;
            piece.positional = true;
            body = digits + 1;
        } else {
            piece.index = next_sequential_++;
        }
        size_t letter = body;
        while (letter < s_.size() && !is_conversion_letter(s_[letter])) ++letter;
        if (letter == s_.size()) luaL_error(L_, "invalid conversion in format string");
        piece.text = s_.substr(body, letter + 1 - body);
        i_ = letter + 1;
        return true;
    }

private:
    lua_State* L_;
    std::string_view s_;
    size_t i_ = 0;
    std::int64_t next_sequential_ = 1;
};

// A number converted to a C integer as the processor's truncating conversion does: toward zero,
// and the lowest value for NaN and anything out of range (where a plain cast is undefined).
long truncate_long(double value) {
    if (value >= -9223372036854775808.0 && value < 9223372036854775808.0) return static_cast<long>(value);
    return LONG_MIN;
}

unsigned long truncate_unsigned(double value) {
    if (value >= 9223372036854775808.0 && value < 18446744073709551616.0) {
        return static_cast<unsigned long>(value);
    }
    return static_cast<unsigned long>(truncate_long(value));
}

// One conversion of the positional form, written into the buffer from argument `arg` exactly as
// the stock function writes a conversion: `conv` runs from the flags to the conversion letter.
// The stock rules stand: at most five flags, two digits of width and of precision, the letters it
// knows; its messages for a broken conversion or argument, at the caller's line.
void add_conversion(lua_State* L, luaL_Buffer& buffer, std::string_view conv, int arg, int given) {
    if (arg > given) luaL_argerror(L, arg, "no value");
    constexpr std::string_view flags = "-+ #0";
    size_t p = 0;
    while (p < conv.size() && flags.find(conv[p]) != std::string_view::npos) ++p;
    if (p > flags.size()) luaL_error(L, "invalid format (repeated flags)");
    for (int digits = 0; digits < 2 && p < conv.size() && is_digit(conv[p]); ++digits) ++p;
    if (p < conv.size() && conv[p] == '.') {
        ++p;
        for (int digits = 0; digits < 2 && p < conv.size() && is_digit(conv[p]); ++digits) ++p;
    }
    if (p < conv.size() && is_digit(conv[p])) luaL_error(L, "invalid format (width or precision too long)");
    const char option = conv[p];
    // The letter ends the conversion; anything else there is an option the stock function refuses.
    if (p + 1 != conv.size() || option == 'p') luaL_error(L, "invalid option '%%%c' to 'format'", option);

    // The two commonest conversions without flags, width or precision, written directly.
    if (p == 0 && (option == 'd' || option == 'i')) {
        const fmt::format_int digits(truncate_long(luaL_checknumber(L, arg)));
        luaL_addlstring(&buffer, digits.data(), digits.size());
        return;
    }
    if (p == 0 && option == 's') {
        size_t length = 0;
        const char* text = luaL_checklstring(L, arg, &length);
        // The C formatter stops at a zero byte; a text of 100 bytes or more is taken whole.
        luaL_addlstring(&buffer, text, length >= 100 ? length : std::strlen(text));
        return;
    }

    // "%", the flags, width and precision, room for the length modifier, the letter, the end.
    char form[2 + 5 + 2 + 1 + 2 + 2 + 1];
    size_t f = 0;
    form[f++] = '%';
    for (size_t k = 0; k < p; ++k) form[f++] = conv[k];
    char item[512];
    // Ends the form with the length modifier when asked and the letter, and writes the value.
    const auto write = [&](bool long_modifier, auto value) {
        if (long_modifier) form[f++] = 'l';
        form[f++] = option;
        form[f] = '\0';
        std::snprintf(item, sizeof item, form, value);
    };
    switch (option) {
        case 'c': write(false, static_cast<int>(truncate_long(luaL_checknumber(L, arg)))); break;
        case 'd':
        case 'i': write(true, truncate_long(luaL_checknumber(L, arg))); break;
        case 'o':
        case 'u':
        case 'x':
        case 'X': write(true, truncate_unsigned(luaL_checknumber(L, arg))); break;
        case 'e':
        case 'E':
        case 'f':
        case 'g':
        case 'G': write(false, double(luaL_checknumber(L, arg))); break;
        case 'q': {
            size_t length = 0;
            const char* text = luaL_checklstring(L, arg, &length);
            luaL_addchar(&buffer, '"');
            for (size_t k = 0; k < length; ++k) {
                const char c = text[k];
                if (c == '"' || c == '\\' || c == '\n') {
                    luaL_addchar(&buffer, '\\');
                    luaL_addchar(&buffer, c);
                } else if (c == '\r') {
                    luaL_addlstring(&buffer, "\\r", 2);
                } else if (c == '\0') {
                    luaL_addlstring(&buffer, "\\000", 4);
                } else {
                    luaL_addchar(&buffer, c);
                }
            }
            luaL_addchar(&buffer, '"');
            return;
        }
        case 's': {
            size_t length = 0;
            const char* text = luaL_checklstring(L, arg, &length);
            if (conv.find('.') == std::string_view::npos && length >= 100) {
                // Too long to pass through the C formatter, and nothing to cut: the text as it is.
                lua_pushvalue(L, arg);
                luaL_addvalue(&buffer);
                return;
            }
            write(false, text);
            break;
        }
        default: luaL_error(L, "invalid option '%%%c' to 'format'", option);
    }
    luaL_addstring(&buffer, item);
}

int positional_format(lua_State* L) {
    const lua_CFunction stock = lua_tocfunction(L, lua_upvalueindex(1));
    if (lua_type(L, 1) != LUA_TSTRING) return stock(L);
    size_t length = 0;
    const char* text = lua_tolstring(L, 1, &length);
    const std::string_view pattern(text, length);
    if (!has_digit_after_percent(pattern)) return stock(L);

    bool positional = false;
    bool sequential = false;
    {
        PatternReader reader(L, pattern);
        Piece piece;
        while (reader.next(piece)) {
            if (piece.conversion) (piece.positional ? positional : sequential) = true;
        }
    }
    if (positional && sequential) luaL_error(L, "cannot mix positional and sequential arguments in format string");
    // Sequential conversions take the arguments in order, as the stock function does.
    if (!positional) return stock(L);

    const int given = lua_gettop(L);
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    PatternReader reader(L, pattern);
    Piece piece;
    while (reader.next(piece)) {
        if (!piece.conversion) {
            // "%%" is one "%".
            if (piece.text == "%%") luaL_addchar(&buffer, '%');
            else luaL_addlstring(&buffer, piece.text.data(), piece.text.size());
            continue;
        }
        // "%0$" names no argument.
        if (piece.index < 1) luaL_error(L, "invalid conversion in format string");
        const std::int64_t arg = piece.index + 1;
        add_conversion(L, buffer, piece.text, arg > INT_MAX ? INT_MAX : int(arg), given);
    }
    luaL_pushresult(&buffer);
    return 1;
}

}  // namespace

void push_positional_format(lua_State* L) {
    lua_getglobal(L, "string");
    if (lua_type(L, -1) == LUA_TTABLE) lua_getfield(L, -1, "format");
    else lua_pushnil(L);
    if (!lua_iscfunction(L, -1)) luaL_error(L, "string.format is not the stock function");
    lua_remove(L, -2);
    lua_pushcclosure(L, positional_format, 1);
}

}  // namespace quarnel_ui::script::stdlib

// The served game's interface strings from the host side: reading a template by key, choosing its
// plural form, and filling its printf-style slots ("%d sec", "%1$s yd") with typed values by the
// interface's own rules (conversions c, d, f, g and s; positions; flags and width read but ignored).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

struct lua_State;

namespace quarnel_ui::strings {

// One value for a slot: a text, a signed integer or a floating-point number.
struct Arg {
    std::variant<std::string, std::int64_t, double> value;

    Arg(std::string s) : value(std::move(s)) {}
    Arg(std::string_view s) : value(std::string(s)) {}
    Arg(const char* s) : value(std::string(s)) {}
    Arg(std::int64_t i) : value(i) {}
    Arg(int i) : value(std::int64_t{i}) {}
    Arg(double d) : value(d) {}
    bool operator==(const Arg&) const = default;

    // The three kinds by name, for call sites where the literal's type would be ambiguous.
    static Arg S(std::string_view s) { return Arg(s); }
    static Arg I(std::int64_t i) { return Arg(i); }
    static Arg F(double d) { return Arg(d); }
};

// The largest precision a conversion keeps: a template cannot make one slot longer than this many
// fraction digits, however many digits it writes.
inline constexpr std::uint32_t kMaxPrecision = 65535;

// The most text the conversions of one fill add: past it a conversion stays as written, so a
// hostile template (thousands of "%1$s" over a long argument, or of "%.65535f") cannot make the
// output grow without bound.
inline constexpr std::size_t kMaxFilledBytes = std::size_t(16) << 20;

// The template with each conversion replaced by its argument. A conversion is '%', an optional
// 1-based position "N$", flags among " #+-0", width digits, an optional ".precision" and one of
// c d f g s; flags and width change nothing. Without a position the arguments are taken in turn (a
// positional conversion does not move that counter). "%%" gives '%'; an invalid conversion keeps its
// '%' and copies the rest as text; position 0 or an argument past the list keeps the whole
// conversion as written, as does a conversion past `kMaxFilledBytes`. Never fails.
std::string fill(std::string_view tmpl, std::span<const Arg> args);

// `digits` laid out with `int_digits` digits before the point and `frac_digits` after it; positions
// before the string or past its end read as 0 ("123", -2, 5 gives "0.00123"; "123", 5, 0 gives
// "12300").
std::string fixed(std::string_view digits, std::int32_t int_digits, std::uint32_t frac_digits);

// The global named `key` on the interface's state as text: a string, or a number in Lua's own text
// form; none when it is nil, of another type, not valid UTF-8, or empty. Reads the globals table
// raw, so no script code runs.
std::optional<std::string> global(lua_State* L, std::string_view key);

// As `global`, but an empty string is text too: for scans where only a missing global ends a run.
std::optional<std::string> global_text(lua_State* L, std::string_view key);

// The global named `key` only when it holds a string, its bytes as they are (empty included); none
// for nil, a number or any other type. Reads the globals table raw.
std::optional<std::string> string_global(lua_State* L, std::string_view key);

// Key to text, as `global` answers for one state.
using Lookup = std::function<std::optional<std::string>(std::string_view key)>;

// The text for `count` things: with a count other than 1, the key's "_P1" form when that is not
// empty; otherwise the key's own text when not empty; otherwise none.
std::optional<std::string> plural(std::string_view key, std::optional<std::int64_t> count, const Lookup& lookup);

}  // namespace quarnel_ui::strings

#include "quarnel_ui/strings.hpp"

#include <lua.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace quarnel_ui::strings {

namespace fill_detail {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// One conversion as read from the template. Flags and width are skipped: they change nothing.
struct Conversion {
    std::optional<std::uint64_t> position;  // as written, 1-based; 0 is kept to be refused
    std::optional<std::uint32_t> precision;
    char letter = 0;
};

// The digits at `i` as a number; none when they overflow 64 bits. `i` ends past the run.
std::optional<std::uint64_t> read_digits(std::string_view s, std::size_t& i) {
    std::uint64_t n = 0;
    bool overflow = false;
    while (i < s.size() && is_digit(s[i])) {
        const auto d = static_cast<std::uint64_t>(s[i] - '0');
        if (n > (std::numeric_limits<std::uint64_t>::max() - d) / 10) overflow = true;
        else n = n * 10 + d;
        ++i;
    }
    if (overflow) return std::nullopt;
    return n;
}

// The conversion after the '%' at `i` - 1; on success `i` is past its letter. None for a template
// that ends early or a letter other than c d f g s.
std::optional<Conversion> read_conversion(std::string_view s, std::size_t& i) {
    Conversion conv;
    std::size_t j = i;
    std::size_t k = j;
    while (k < s.size() && is_digit(s[k])) ++k;
    if (k > j && k < s.size() && s[k] == '$') {
        // A position too long for any argument list is one past every list.
        conv.position = read_digits(s, j).value_or(std::numeric_limits<std::uint64_t>::max());
        j = k + 1;
    }
    while (j < s.size() && (s[j] == ' ' || s[j] == '#' || s[j] == '+' || s[j] == '-' || s[j] == '0')) ++j;
    while (j < s.size() && is_digit(s[j])) ++j;
    if (j < s.size() && s[j] == '.') {
        ++j;
        // An empty or overflowing run is precision 0; a larger one than the cap would only make a
        // template's slot grow without bound, so it stops at the cap.
        const std::uint64_t p = read_digits(s, j).value_or(0);
        conv.precision = static_cast<std::uint32_t>(std::min<std::uint64_t>(p, kMaxPrecision));
    }
    if (j >= s.size()) return std::nullopt;
    const char c = s[j];
    if (c != 'c' && c != 'd' && c != 'f' && c != 'g' && c != 's') return std::nullopt;
    conv.letter = c;
    i = j + 1;
    return conv;
}

std::string decimal(std::int64_t v) {
    std::array<char, 24> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    return std::string(buf.data(), r.ptr);
}

std::string not_finite(double v) {
    if (std::isnan(v)) return "NaN";
    return v < 0 ? "-inf" : "inf";
}

// The shortest digits that read back to `v`, written without exponent.
std::string shortest(double v) {
    if (!std::isfinite(v)) return not_finite(v);
    std::array<char, 512> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed);
    return std::string(buf.data(), r.ptr);
}

// Truncated toward zero, saturating at the integer's range; NaN gives 0.
std::int64_t truncate(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (v <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

// The 17 significant digits of a finite |v|, correctly rounded, and the power of ten of the first.
struct Significand {
    std::string digits;
    std::int64_t exponent = 0;
};

Significand significand(double v) {
    std::array<char, 40> buf{};
    const auto r =
        std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(v), std::chars_format::scientific, 16);
    const std::string_view text(buf.data(), static_cast<std::size_t>(r.ptr - buf.data()));
    Significand out;
    const std::size_t e = text.find('e');
    for (std::size_t i = 0; i < e; ++i)
        if (is_digit(text[i])) out.digits += text[i];
    int exponent = 0;
    const char* from = text.data() + e + 1;
    if (*from == '+') ++from;
    std::from_chars(from, text.data() + text.size(), exponent);
    out.exponent = exponent;
    return out;
}

// The first `kept` digits of `d` rounded half-up on the first dropped one, behind a guard digit that
// takes the carry. Returns the digits (with the guard when it became 1) and whether it did.
std::pair<std::string, bool> round_digits(const std::string& d, std::int64_t kept) {
    std::string out = "0";
    out.reserve(static_cast<std::size_t>(kept) + 1);
    for (std::int64_t i = 0; i < kept; ++i) out += i < static_cast<std::int64_t>(d.size()) ? d[static_cast<std::size_t>(i)] : '0';
    if (kept < static_cast<std::int64_t>(d.size()) && d[static_cast<std::size_t>(kept)] >= '5') {
        std::size_t at = out.size();
        while (at > 0) {
            --at;
            if (out[at] == '9') {
                out[at] = '0';
                continue;
            }
            ++out[at];
            break;
        }
    }
    if (out[0] == '1') return {out, true};
    return {out.substr(1), false};
}

std::string fixed_notation(double v, std::uint32_t width) {
    if (!std::isfinite(v)) return not_finite(v);
    std::string out = std::signbit(v) ? "-" : "";
    const Significand s = significand(v);
    std::int64_t k = s.exponent + 1;
    const std::int64_t m = k + width;
    std::string digits;
    if (m >= 0) {
        auto [rounded, carried] = round_digits(s.digits, m);
        if (carried) ++k;
        digits = std::move(rounded);
    }
    out += fixed(digits, static_cast<std::int32_t>(k), width);
    return out;
}

// Drops trailing zeros after a point, then the point itself.
void strip_fraction(std::string& s) {
    if (s.find('.') == std::string::npos) return;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
}

std::string general_notation(double v, std::uint32_t precision) {
    if (v == 0) return "0";
    if (!std::isfinite(v)) return not_finite(v);
    std::string out = v < 0 ? "-" : "";
    const std::int64_t p = precision;
    const Significand s = significand(v);
    std::int64_t k = s.exponent + 1;
    auto [digits, carried] = round_digits(s.digits, p);
    if (carried) ++k;
    const std::int64_t x = k - 1;
    if (x < -4 || x >= p) {
        std::string mantissa = fixed(digits, 1, static_cast<std::uint32_t>(p - 1));
        strip_fraction(mantissa);
        out += mantissa;
        out += 'e';
        out += x < 0 ? '-' : '+';
        const std::int64_t ax = x < 0 ? -x : x;
        if (ax < 10) out += '0';
        out += decimal(ax);
    } else {
        std::string body = fixed(digits, static_cast<std::int32_t>(k), static_cast<std::uint32_t>(std::max<std::int64_t>(p - k, 0)));
        strip_fraction(body);
        out += body;
    }
    return out;
}

std::string convert(const Arg& a, const Conversion& conv) {
    if (const auto* text = std::get_if<std::string>(&a.value)) return *text;
    const auto* integer = std::get_if<std::int64_t>(&a.value);
    switch (conv.letter) {
        case 'f': {
            const double v = integer ? static_cast<double>(*integer) : std::get<double>(a.value);
            return fixed_notation(v, conv.precision.value_or(6));
        }
        case 'g': {
            if (integer) return decimal(*integer);
            const std::uint32_t p = conv.precision.value_or(6);
            return general_notation(std::get<double>(a.value), p == 0 ? 1 : p);
        }
        case 'd':
            return decimal(integer ? *integer : truncate(std::get<double>(a.value)));
        default:  // c, s
            return integer ? decimal(*integer) : shortest(std::get<double>(a.value));
    }
}

bool valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t len = 0;
        std::uint32_t cp = 0;
        if (b < 0x80) {
            ++i;
            continue;
        }
        if (b >= 0xC2 && b <= 0xDF) len = 2, cp = b & 0x1Fu;
        else if (b >= 0xE0 && b <= 0xEF) len = 3, cp = b & 0x0Fu;
        else if (b >= 0xF0 && b <= 0xF4) len = 4, cp = b & 0x07u;
        else return false;
        if (i + len > s.size()) return false;
        for (std::size_t j = 1; j < len; ++j) {
            const auto c = static_cast<unsigned char>(s[i + j]);
            if ((c & 0xC0u) != 0x80u) return false;
            cp = (cp << 6) | (c & 0x3Fu);
        }
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

}  // namespace fill_detail

std::string fill(std::string_view tmpl, std::span<const Arg> args) {
    std::string out;
    out.reserve(tmpl.size());
    std::size_t next = 0;
    std::size_t i = 0;
    std::size_t filled_bytes = 0;
    while (i < tmpl.size()) {
        const std::size_t percent = tmpl.find('%', i);
        if (percent == std::string_view::npos) {
            out.append(tmpl.substr(i));
            break;
        }
        out.append(tmpl.substr(i, percent - i));
        i = percent;
        if (i + 1 < tmpl.size() && tmpl[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        std::size_t end = i + 1;
        const auto conv = fill_detail::read_conversion(tmpl, end);
        if (!conv) {
            // Not a conversion: the percent sign stays and what follows is read as text.
            out += '%';
            ++i;
            continue;
        }
        std::optional<std::size_t> index;
        if (conv->position) {
            if (*conv->position >= 1 && *conv->position <= args.size()) index = *conv->position - 1;
        } else if (next < args.size()) {
            index = next++;
        }
        bool filled = false;
        if (index) {
            std::string text = fill_detail::convert(args[*index], *conv);
            if (text.size() <= kMaxFilledBytes - filled_bytes) {
                filled_bytes += text.size();
                out += text;
                filled = true;
            }
        }
        if (!filled) out.append(tmpl.substr(i, end - i));  // a faulty template stays visible
        i = end;
    }
    return out;
}

std::string fixed(std::string_view digits, std::int32_t int_digits, std::uint32_t frac_digits) {
    const auto at = [&](std::int64_t pos) { return pos >= 0 && pos < static_cast<std::int64_t>(digits.size()) ? digits[static_cast<std::size_t>(pos)] : '0'; };
    std::string out;
    if (int_digits < 1) {
        out += '0';
    } else {
        out.reserve(static_cast<std::size_t>(int_digits) + frac_digits + 1);
        for (std::int64_t pos = 0; pos < int_digits; ++pos) out += at(pos);
    }
    if (frac_digits > 0) {
        out += '.';
        for (std::int64_t pos = int_digits; pos < static_cast<std::int64_t>(int_digits) + frac_digits; ++pos) out += at(pos);
    }
    return out;
}

namespace {

// The global named `key`, read raw: a string's bytes as they are, or with `numbers` also a number
// in Lua's own text form; none for any other value.
std::optional<std::string> raw_global(lua_State* L, std::string_view key, bool numbers) {
    lua_pushlstring(L, key.data(), key.size());
    lua_rawget(L, LUA_GLOBALSINDEX);
    std::optional<std::string> out;
    const int type = lua_type(L, -1);
    if (type == LUA_TSTRING || (numbers && type == LUA_TNUMBER)) {
        std::size_t len = 0;
        const char* text = lua_tolstring(L, -1, &len);
        if (text) out.emplace(text, len);
    }
    lua_pop(L, 1);
    return out;
}

}  // namespace

std::optional<std::string> global_text(lua_State* L, std::string_view key) {
    auto text = raw_global(L, key, true);
    if (text && !fill_detail::valid_utf8(*text)) return std::nullopt;
    return text;
}

std::optional<std::string> string_global(lua_State* L, std::string_view key) { return raw_global(L, key, false); }

std::optional<std::string> global(lua_State* L, std::string_view key) {
    auto text = global_text(L, key);
    if (text && text->empty()) return std::nullopt;
    return text;
}

std::optional<std::string> plural(std::string_view key, std::optional<std::int64_t> count, const Lookup& lookup) {
    if (count && *count != 1) {
        std::string plural_key(key);
        plural_key += "_P1";
        if (auto text = lookup(plural_key); text && !text->empty()) return text;
    }
    if (auto text = lookup(key); text && !text->empty()) return text;
    return std::nullopt;
}

}  // namespace quarnel_ui::strings

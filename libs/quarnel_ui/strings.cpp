#include "quarnel_ui/strings.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace quarnel_ui::strings {

namespace detail {

struct Spec {
    std::optional<std::size_t> position;  // 1-based
    std::string flags;
    std::optional<int> width;
    std::optional<int> precision;
    char conversion = 0;
};

// Digits at `i` as a number, saturating at 999: a template's width or precision never makes a
// longer text than that.
int read_number(std::string_view s, std::size_t& i) {
    int n = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        n = std::min(n * 10 + (s[i] - '0'), 999);
        ++i;
    }
    return n;
}

// The conversion starting after the '%' at `i`; on success `i` is past its letter.
std::optional<Spec> read_spec(std::string_view s, std::size_t& i) {
    Spec spec;
    std::size_t j = i;
    // "N$": a position only when digits are followed by a dollar sign.
    std::size_t k = j;
    while (k < s.size() && s[k] >= '0' && s[k] <= '9') ++k;
    if (k > j && k < s.size() && s[k] == '$') {
        const int p = read_number(s, j);
        if (p == 0) return std::nullopt;
        spec.position = static_cast<std::size_t>(p);
        j = k + 1;
    }
    while (j < s.size() && (s[j] == ' ' || s[j] == '#' || s[j] == '+' || s[j] == '-' || s[j] == '0')) spec.flags += s[j++];
    if (j < s.size() && s[j] >= '0' && s[j] <= '9') spec.width = read_number(s, j);
    if (j < s.size() && s[j] == '.') {
        ++j;
        spec.precision = read_number(s, j);
    }
    if (j >= s.size()) return std::nullopt;
    const char c = s[j];
    if (c != 'c' && c != 'd' && c != 'f' && c != 'g' && c != 's') return std::nullopt;
    spec.conversion = c;
    i = j + 1;
    return spec;
}

// Pads `body` to the width: on the right with '-', with zeros after the sign when '0' applies,
// else with blanks on the left.
std::string pad(std::string body, const Spec& spec, bool numeric) {
    if (!spec.width || static_cast<int>(body.size()) >= *spec.width) return body;
    const std::size_t fill = static_cast<std::size_t>(*spec.width) - body.size();
    if (spec.flags.find('-') != std::string::npos) return body + std::string(fill, ' ');
    if (numeric && spec.flags.find('0') != std::string::npos) {
        std::size_t at = (!body.empty() && (body[0] == '-' || body[0] == '+' || body[0] == ' ')) ? 1 : 0;
        body.insert(at, std::string(fill, '0'));
        return body;
    }
    return std::string(fill, ' ') + body;
}

// A float through the C runtime with the conversion's flags and precision (no width: padding is ours).
std::string format_float(double v, const Spec& spec, char letter, int default_precision) {
    std::string f = "%";
    for (char c : spec.flags)
        if (c == '+' || c == ' ' || c == '#') f += c;
    f += '.';
    f += std::to_string(spec.precision.value_or(default_precision));
    f += letter;
    const int n = std::snprintf(nullptr, 0, f.c_str(), v);
    if (n <= 0) return {};
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), f.c_str(), v);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::string format_int(std::int64_t v, const Spec& spec) {
    std::string body = std::to_string(v);
    if (v >= 0) {
        if (spec.flags.find('+') != std::string::npos) body.insert(0, "+");
        else if (spec.flags.find(' ') != std::string::npos) body.insert(0, " ");
    }
    return body;
}

// A double truncated toward zero, saturating at the integer's range; NaN gives 0.
std::int64_t truncate(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
    if (v <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

// The plain decimal form of a number: an integer as written, a float in general notation with up
// to 14 significant digits, as the interface's script layer writes numbers.
std::string plain(const Arg& a) {
    if (const auto* i = std::get_if<std::int64_t>(&a.value)) return std::to_string(*i);
    const double d = std::get<double>(a.value);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14g", d);
    return buf;
}

std::string convert(const Arg& a, const Spec& spec) {
    const auto* text = std::get_if<std::string>(&a.value);
    switch (spec.conversion) {
        case 'c':
        case 's':
            // Texts and the plain form of numbers go in as they are: no width, no precision.
            return text ? *text : plain(a);
        case 'd': {
            if (text) return *text;
            const std::int64_t v = std::holds_alternative<std::int64_t>(a.value) ? std::get<std::int64_t>(a.value)
                                                                                  : truncate(std::get<double>(a.value));
            return pad(format_int(v, spec), spec, true);
        }
        default: {  // f, g
            if (text) return *text;
            const double v = std::holds_alternative<std::int64_t>(a.value)
                                 ? static_cast<double>(std::get<std::int64_t>(a.value))
                                 : std::get<double>(a.value);
            Spec s = spec;
            if (spec.conversion == 'g' && s.precision && *s.precision == 0) s.precision = 1;
            return pad(format_float(v, s, spec.conversion, 6), spec, true);
        }
    }
}

}  // namespace detail

std::string fill(std::string_view tmpl, std::span<const Arg> args) {
    std::string out;
    out.reserve(tmpl.size());
    std::size_t next = 0;
    std::size_t i = 0;
    while (i < tmpl.size()) {
        const char c = tmpl[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < tmpl.size() && tmpl[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        std::size_t j = i + 1;
        const auto spec = detail::read_spec(tmpl, j);
        if (!spec) {
            // Not a conversion: the percent sign stays and what follows is copied on.
            out += '%';
            ++i;
            continue;
        }
        const std::size_t index = spec->position ? *spec->position - 1 : next++;
        if (index >= args.size()) {
            out.append(tmpl.substr(i, j - i));
        } else {
            out += detail::convert(args[index], *spec);
        }
        i = j;
    }
    return out;
}

}  // namespace quarnel_ui::strings

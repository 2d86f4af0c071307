// Filling the printf-style slots of the served game's interface strings ("%d sec", "%1$s yd") with
// values: the conversions c, d, f, g and s, argument positions, flags, width and precision.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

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
};

// The template with each conversion replaced by its argument. A conversion is '%', an optional
// 1-based position "N$", flags among " #+-0", width digits, an optional ".precision" and one of
// c d f g s; without a position the arguments are taken in turn. "%%" gives '%'; a '%' followed by
// anything else, and a conversion whose argument is past the list, stay as written.
std::string fill(std::string_view tmpl, std::span<const Arg> args);

}  // namespace quarnel_ui::strings

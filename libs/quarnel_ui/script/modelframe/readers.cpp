// The argument readers of the model methods, the usage error that names the frame, the light
// parser and its read-back, and the fog colour packing.
#include <lua.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/modelframe/modelframe.hpp"
#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script::modelframe {

namespace readers_detail {

// The smallest length (and intensity) a light treats as more than nothing: 2^-22.
constexpr float light_epsilon = 2.3841858e-7f;

// The whole text must be consumed, so "1.5" gives 1.5 while "1.5x", " 1.5" and "+1.5" give none. A
// value out of float range, such as "1e99", is also none.
std::optional<float> exact_float(std::string_view text) {
    if (text.empty()) return std::nullopt;
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The view points into Lua's own string and holds only while that value stays on the stack.
// Callers check for a string first, because lua_tolstring would turn a number on the stack into a
// string in place.
std::string_view stack_text(lua_State* L, int index) {
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return text ? std::string_view(text, length) : std::string_view{};
}

// A colour channel put on a whole number of 255ths after clamping into 0 … 1 (NaN 0).
float light_channel(float c) {
    // Written as a negation so that NaN, which fails every comparison, lands here together with
    // zero and negatives.
    if (!(c > 0)) return 0.0f;
    if (c > 1) c = 1;
    // For example 0.5 becomes 127.5, rounds to 128 and is stored as 128/255, about 0.502.
    return std::round(c * 255.0f) / 255.0f;
}

// Exactly three numbers among the three arguments from `first` make a colour.
std::optional<std::array<float, 3>> light_colour(std::span<const std::optional<float>> arguments, size_t first) {
    std::array<float, 3> colour{};
    size_t found = 0;
    // The window is three entries wide, so a count of three means that none was missing. A list
    // that ends early simply finds fewer and gives no colour.
    for (size_t i = first; i < first + 3 && i < arguments.size(); ++i) {
        if (arguments[i]) colour[found++] = light_channel(*arguments[i]);
    }
    if (found != 3) return std::nullopt;
    return colour;
}

uint32_t fog_byte(float c) {
    // Tested before the multiplication, so infinity gives 255 as well; NaN fails this test and is
    // caught by the next one.
    if (c > 1) return 255;
    if (!(c > 0)) return 0;
    const double rounded = std::round(double(c) * 255.0);
    return rounded >= 255 ? 255u : uint32_t(rounded);
}

}  // namespace readers_detail

// Blanks are not trimmed here: " 2" gives 0, while number_of_text gives 2.
float num_of_text(std::string_view text) { return readers_detail::exact_float(text).value_or(0.0f); }

std::optional<float> number_of_text(std::string_view text) {
    while (!text.empty() && readers_detail::is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && readers_detail::is_blank(text.back())) text.remove_suffix(1);
    // Text made only of blanks is empty by now and gives none.
    return readers_detail::exact_float(text);
}

int32_t truncate_i32(float value) {
    if (std::isnan(value)) return 0;
    // The float nearest to 2147483647 is 2147483648, so this catches exactly the values too large
    // for the cast below, which would be undefined for them. Inside the limits 2.9 gives 2 and
    // -2.9 gives -2.
    if (value >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

std::string number_text(double value) {
    // The bound is 2^63, which keeps the cast to int64_t in range. NaN fails the first test and
    // infinity the second, so both go on to to_chars. 3.0 gives "3" and 0.1 gives "0.1".
    if (value == std::trunc(value) && std::fabs(value) < 9.2233720368547758e18) return fmt::format("{}", int64_t(value));
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc{}) return binding_abi::lua_number_text(value);
    return std::string(buffer, end);
}

// Switching on the actual type sends strings through this file's parser instead of Lua's own
// conversion, so "0x10" gives 0.
float num(lua_State* L, int index) {
    switch (lua_type(L, index)) {
        case LUA_TNUMBER: return float(lua_tonumber(L, index));
        case LUA_TSTRING: return num_of_text(readers_detail::stack_text(L, index));
        default: return 0.0f;
    }
}

int32_t int_arg(lua_State* L, int index) { return truncate_i32(num(L, index)); }

// Keeps "no number" apart from 0, which parse_set_light needs to tell a missing argument from a
// zero one.
std::optional<float> number(lua_State* L, int index) {
    switch (lua_type(L, index)) {
        case LUA_TNUMBER: return float(lua_tonumber(L, index));
        case LUA_TSTRING: return number_of_text(readers_detail::stack_text(L, index));
        default: return std::nullopt;
    }
}

std::optional<std::string> string_arg(lua_State* L, int index) {
    switch (lua_type(L, index)) {
        // Formats from the number itself, so the value on the Lua stack stays a number.
        case LUA_TNUMBER: return number_text(lua_tonumber(L, index));
        case LUA_TSTRING: {
            const std::string_view text = readers_detail::stack_text(L, index);
            if (!binding_abi::is_utf8(text)) return std::nullopt;
            return std::string(text);
        }
        default: return std::nullopt;
    }
}

void usage(lua_State* L, int self_index, std::string_view form) {
    // The pushes below would shift a relative index, so it is made absolute first: with three
    // values on the stack, -1 becomes 3. Pseudo-indices are left as they are.
    if (self_index < 0 && self_index > LUA_REGISTRYINDEX) self_index = lua_gettop(L) + self_index + 1;
    std::string name = "<unnamed>";
    if (lua_type(L, self_index) == LUA_TTABLE) {
        lua_getfield(L, self_index, "GetName");
        lua_pushvalue(L, self_index);
        // The protected call leaves one value whether it succeeds or fails, so the single pop
        // below fits both. The name is copied before that pop.
        if (lua_pcall(L, 1, 1, 0) == 0 && lua_type(L, -1) == LUA_TSTRING) name = std::string(readers_detail::stack_text(L, -1));
        lua_pop(L, 1);
    }
    object::raise(L, fmt::format("Usage: {}:{}", name, form));
}

SetLightOutcome parse_set_light(std::span<const std::optional<float>> arguments) {
    using readers_detail::light_epsilon;
    if (arguments.empty() || !arguments[0]) return LightBadArguments{};
    // The flag is truncated first, so 0.9 also disables. This comes before the count check, so a
    // lone 0 is a complete call.
    if (truncate_i32(*arguments[0]) == 0) return LightDisabled{};
    // Guards the fixed positions 1 to 5, which are read without further checks below.
    if (arguments.size() < 6) return LightBadArguments{};
    for (size_t i = 1; i < 6; ++i)
        if (!arguments[i]) return LightBadArguments{};

    ModelLight light;
    light.enabled = true;
    light.omni = truncate_i32(*arguments[1]) != 0;
    light.vector = {*arguments[2], *arguments[3], *arguments[4]};
    // Only a directional vector is normalised: (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8).
    // One of almost no length stays as given, which avoids dividing by zero.
    if (!light.omni) {
        const auto& v = light.vector;
        const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (length > light_epsilon)
            for (float& c : light.vector) c /= length;
    }

    const float ambient_intensity = *arguments[5];
    const auto ambient_colour = readers_detail::light_colour(arguments, 6);
    // The magnitude is tested, so a negative intensity still scales the colour. Without a colour,
    // or with almost no intensity, the intensity itself fills all three channels.
    if (ambient_colour && std::fabs(ambient_intensity) > light_epsilon) {
        light.ambient = {ambient_intensity * (*ambient_colour)[0], ambient_intensity * (*ambient_colour)[1],
                         ambient_intensity * (*ambient_colour)[2]};
    } else {
        light.ambient = {ambient_intensity, ambient_intensity, ambient_intensity};
    }

    // Three numbers at 6 to 8 are read as the ambient colour and move the direct intensity to 9;
    // otherwise it is looked for at 6. So 1, 0, 0, 0, -1, 0.5, 0.8 gives ambient 0.5 and diffuse
    // 0.8 in each channel.
    const size_t direct = ambient_colour ? 9 : 6;
    if (direct < arguments.size() && arguments[direct]) {
        const float direct_intensity = *arguments[direct];
        const auto direct_colour = readers_detail::light_colour(arguments, direct + 1);
        if (direct_colour && std::fabs(direct_intensity) > light_epsilon) {
            light.diffuse = {direct_intensity * (*direct_colour)[0], direct_intensity * (*direct_colour)[1],
                             direct_intensity * (*direct_colour)[2]};
        } else {
            light.diffuse = {direct_intensity, direct_intensity, direct_intensity};
        }
    } else {
        light.diffuse = {0, 0, 0};
    }
    return light;
}

std::vector<double> light_results(const ModelLight& light) {
    std::vector<double> out{light.enabled ? 1.0 : 0.0, light.omni ? 1.0 : 0.0, light.vector[0], light.vector[1],
                            light.vector[2]};
    for (const auto* colour : {&light.ambient, &light.diffuse}) {
        // Intensity was already multiplied into the channels, so a lit colour reads back as
        // intensity 1 plus its channels, and one with no positive channel as a single 0. Five
        // leading numbers plus one or four per colour make 7, 10 or 13.
        if ((*colour)[0] > 0 || (*colour)[1] > 0 || (*colour)[2] > 0) {
            out.push_back(1.0);
            for (const float c : *colour) out.push_back(c);
        } else {
            out.push_back(0.0);
        }
    }
    return out;
}

uint32_t pack_fog_color(float red, float green, float blue, float alpha) {
    using readers_detail::fog_byte;
    // Red 1, green 0.5, blue 0 and alpha 1 give 0xFFFF8000.
    return fog_byte(alpha) << 24 | fog_byte(red) << 16 | fog_byte(green) << 8 | fog_byte(blue);
}

}  // namespace quarnel_ui::script::modelframe

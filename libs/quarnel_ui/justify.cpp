/*
 * Converts between justification words, their bits and per-axis numbers by scanning one constant
 * table. Parsing goes from word to bit, then to a position within the wanted axis; naming a bit
 * set walks the same table, so its order settles ties. No state is kept between calls.
 */
#include "quarnel_ui/justify.hpp"

#include <array>
#include <string>

#include "quarnel_ui/xml.hpp"

namespace quarnel_ui::justify {

namespace justify_detail {

struct JustifyWord {
    std::string_view name;
    uint32_t bit;
};

constexpr std::array<JustifyWord, 6> kJustifyWords{{
    {"LEFT", kLeft},
    {"CENTER", kCenter},
    {"RIGHT", kRight},
    {"TOP", kTop},
    {"MIDDLE", kMiddle},
    {"BOTTOM", kBottom},
}};

constexpr std::string_view kUnknownJustify = "UNKNOWN";

// The axis number of the word's bit among `axis_bits` (the bits are consecutive powers of two), the
// wrong-axis answer for a word of the other axis, and the not-a-word answer otherwise.
uint8_t parse_on_axis(std::string_view word, uint32_t axis_bits, uint32_t first_bit) {
    const std::optional<uint32_t> bit = parse_bits(word);
    if (!bit) return kNotAWord;
    // Must precede the loop: LEFT (1) on the vertical axis would start at 8, shift up to zero and
    // never match.
    if ((*bit & axis_bits) == 0) return kWrongAxis;
    uint8_t number = 0;
    // Counts shifts from the axis's first bit: MIDDLE (16) from kTop (8) takes one, giving 1.
    for (uint32_t b = first_bit; b != *bit; b <<= 1) ++number;
    return number;
}

script::LuaError justify_usage(std::string_view kind_name, std::string_view method) {
    std::string text = "Usage: <";
    text += kind_name;
    text += ">:";
    text += method;
    // The quoted word is fixed text, not the value that was rejected.
    text += "(\"justify\")";
    return script::LuaError{std::move(text)};
}

}  // namespace justify_detail

// Takes bits, unlike the free function taking an axis number: 2 is CENTER here but RIGHT there.
std::string_view Justify::name_h(uint32_t bits) { return name_of(bits, kHorizontalBits); }

std::string_view Justify::name_v(uint32_t bits) { return name_of(bits, kVerticalBits); }

std::optional<uint32_t> parse_bits(std::string_view word) {
    for (const justify_detail::JustifyWord& w : justify_detail::kJustifyWords)
        if (xml::equals_ignoring_case(word, w.name)) return w.bit;
    return std::nullopt;
}

uint8_t parse_h(std::string_view word) { return justify_detail::parse_on_axis(word, kHorizontalBits, kLeft); }

uint8_t parse_v(std::string_view word) { return justify_detail::parse_on_axis(word, kVerticalBits, kTop); }

std::string_view name_h(uint8_t horizontal) {
    switch (horizontal) {
    case 1: return "CENTER";
    case 2: return "RIGHT";
    // kWrongAxis and kNotAWord also land here, so check a parse result before naming it.
    default: return "LEFT";
    }
}

std::string_view name_v(uint8_t vertical) {
    switch (vertical) {
    case 1: return "MIDDLE";
    case 2: return "BOTTOM";
    default: return "TOP";
    }
}

std::string_view name_of(uint32_t bits, uint32_t mask) {
    // With several bits set the earliest entry wins: bits 6 under kHorizontalBits give CENTER, not
    // RIGHT.
    for (const justify_detail::JustifyWord& w : justify_detail::kJustifyWords)
        if ((bits & mask & w.bit) != 0) return w.name;
    return justify_detail::kUnknownJustify;
}

script::LuaError usage_h(std::string_view kind_name) { return justify_detail::justify_usage(kind_name, "SetJustifyH"); }

script::LuaError usage_v(std::string_view kind_name) { return justify_detail::justify_usage(kind_name, "SetJustifyV"); }

}  // namespace quarnel_ui::justify

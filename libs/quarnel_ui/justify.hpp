// How a text sits in its box: one byte across, one byte down, and the served game's words for them
// (LEFT, CENTER, RIGHT, TOP, MIDDLE, BOTTOM) as they appear in layout files and script calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "quarnel_ui/script/step.hpp"

namespace quarnel_ui::justify {

enum class Horizontal : uint8_t { Left = 0, Center = 1, Right = 2 };
enum class Vertical : uint8_t { Top = 0, Middle = 1, Bottom = 2 };

// The justification bits of the six words, in the order that decides which name a set of several
// bits reports.
inline constexpr uint32_t kLeft = 1;
inline constexpr uint32_t kCenter = 2;
inline constexpr uint32_t kRight = 4;
inline constexpr uint32_t kTop = 8;
inline constexpr uint32_t kMiddle = 16;
inline constexpr uint32_t kBottom = 32;
inline constexpr uint32_t kHorizontalBits = kLeft | kCenter | kRight;
inline constexpr uint32_t kVerticalBits = kTop | kMiddle | kBottom;

// What `parse_h` and `parse_v` give besides an axis number 0 to 2.
inline constexpr uint8_t kWrongAxis = 3;
inline constexpr uint8_t kNotAWord = 4;

struct Justify {
    Horizontal horizontal = Horizontal::Left;
    Vertical vertical = Vertical::Top;
    bool operator==(const Justify&) const = default;

    // The first of LEFT, CENTER, RIGHT (TOP, MIDDLE, BOTTOM) whose bit is set, else "UNKNOWN".
    static std::string_view name_h(uint32_t bits);
    static std::string_view name_v(uint32_t bits);
};

// The bit of a word, ASCII case ignored, the word exact (no blanks, no prefixes); none otherwise.
std::optional<uint32_t> parse_bits(std::string_view word);

// The horizontal number of a word (0 LEFT, 1 CENTER, 2 RIGHT), kWrongAxis for a vertical word,
// kNotAWord for anything else; `parse_v` the same for TOP, MIDDLE, BOTTOM.
uint8_t parse_h(std::string_view word);
uint8_t parse_v(std::string_view word);

// The word of an axis number; numbers other than 1 and 2 give LEFT (TOP).
std::string_view name_h(uint8_t horizontal);
std::string_view name_v(uint8_t vertical);

// The first of the six words, in bit order, whose bit is set in both `bits` and `mask`, else
// "UNKNOWN".
std::string_view name_of(uint32_t bits, uint32_t mask);

// The errors the text widgets' setters raise for a bad word, for example
// Usage: <FontString>:SetJustifyH("justify").
script::LuaError usage_h(std::string_view kind_name);
script::LuaError usage_v(std::string_view kind_name);

}  // namespace quarnel_ui::justify

// UTF-8 as the environment helpers and text readers need it: a value is text only when it is
// well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF); one scalar value
// decoded at a time, and the encoding of one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::utf8 {

[[nodiscard]] bool valid(std::string_view bytes) noexcept;

// The scalar value starting at byte `at`: its value and length, or, for an ill-formed sequence,
// ok = false with length 1 (the one byte to step over) and value U+FFFD; `invalid_length` is then
// the ill-formed sequence's maximal subpart (the lead and the continuation bytes that fit it, at
// least one), which a reader that shows one U+FFFD per bad sequence steps over instead.
struct Next {
    char32_t value = 0;
    std::size_t length = 1;
    bool ok = false;
    std::size_t invalid_length = 1;
};
[[nodiscard]] Next next(std::string_view bytes, std::size_t at) noexcept;

// The UTF-8 bytes of one scalar value.
[[nodiscard]] std::string encode(char32_t c);

}  // namespace engine::utf8

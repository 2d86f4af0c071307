// UTF-8 validity, as the environment helpers and text readers need it: a value is text only when
// it is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
#pragma once

#include <string_view>

namespace engine::utf8 {

[[nodiscard]] bool valid(std::string_view bytes) noexcept;

}  // namespace engine::utf8

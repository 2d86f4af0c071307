/*
 * Brings raw script text into the form macros are stored in, repairing the UTF-8 first because the
 * cut counts lead bytes.
 */
#include <cstddef>
#include <string>
#include <string_view>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/macros/macros.hpp"
#include "quarnel_ui/toc.hpp"

namespace quarnel_ui::script::macros {

std::string_view first_characters(std::string_view text, size_t count) {
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // A lead byte starts the next character; continuation bytes belong to the one before.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            // The cut falls just before the first character past the limit: "aéb" with a count of
            // 2 ends at byte 3.
            if (seen == count) return text.substr(0, i);
            ++seen;
        }
    }
    return text;
}

std::string macro_name(std::string_view raw) {
    const std::string valid = binding_abi::lossy_utf8(raw);
    // Trimmed before the cut, so leading spaces use up none of the 16 characters.
    return std::string(first_characters(toc::trim(valid), kNameCharacters));
}

std::string macro_body(std::string_view raw) {
    const std::string valid = binding_abi::lossy_utf8(raw);
    return std::string(first_characters(valid, kBodyCharacters));
}

}  // namespace quarnel_ui::script::macros

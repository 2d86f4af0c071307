/*
 * Checks and measures the texts of a message body: texts_ok runs before any text is written, and
 * texts_size counts their bytes for the buffer.
 */
#include "quarnel_protocol/messages/body.hpp"

#include <fmt/format.h>

namespace quarnel_protocol::messages::body {

Result<void> text_ok(std::string_view what, std::string_view text) {
    if (text.find('\0') != std::string_view::npos)
        return std::unexpected(Error(fmt::format("{} contains a NUL byte", what)));
    return {};
}

Result<void> texts_ok(std::initializer_list<NamedText> texts) {
    for (const NamedText& t : texts)
        if (auto ok = text_ok(t.what, t.text); !ok) return ok;
    return {};
}

size_t texts_size(std::initializer_list<std::string_view> texts) {
    size_t n = 0;
    // The extra byte is the NUL: "ab" and "" need 3 + 1 = 4.
    for (std::string_view t : texts) n += t.size() + 1;
    return n;
}

}  // namespace quarnel_protocol::messages::body

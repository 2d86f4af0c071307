#include "quarnel_ui/markup.hpp"

#include "engine/core/utf8.hpp"

namespace quarnel_ui::markup {

namespace tokens_detail {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "|c" at `p` with eight hexadecimal digits after it: 0xFFRRGGBB (the alpha digits must be
// hexadecimal but every markup colour is opaque).
std::optional<uint32_t> color_at(std::string_view text, size_t p) {
    if (text.size() - p < 10) return std::nullopt;
    uint32_t argb = 0;
    for (size_t i = 0; i < 8; ++i) {
        const int digit = hex_digit(text[p + 2 + i]);
        if (digit < 0) return std::nullopt;
        argb = (argb << 4) | uint32_t(digit);
    }
    return 0xFF000000u | (argb & 0x00FFFFFFu);
}

// One UTF-8 character at `p`: its code point and length. A sequence that is no UTF-8 reads as
// U+FFFD over its maximal invalid subpart (at least one byte), as the byte decoders elsewhere do.
std::pair<char32_t, size_t> char_at(std::string_view text, size_t p) {
    const engine::utf8::Next n = engine::utf8::next(text, p);
    if (!n.ok) return {kReplacementCharacter, n.invalid_length};
    return {n.value, n.length};
}

}  // namespace tokens_detail

size_t Tokens::separator_from(size_t from) {
    if (!searched_ || from < searched_from_ || (separator_ != std::string_view::npos && separator_ < from)) {
        separator_ = text_.find("|h", from);
        searched_from_ = from;
        searched_ = true;
    }
    return separator_;
}

std::optional<Token> Tokens::next() {
    using namespace tokens_detail;
    const size_t p = position_;
    if (p >= text_.size()) return std::nullopt;
    Token token{.position = p, .length = 1, .kind = TokenKind::Char, .value = 0, .data = {}};
    const char c = text_[p];
    if (c == '\n') {
        token.kind = TokenKind::LineBreak;
    } else if (c == '\r') {
        token.kind = TokenKind::LineBreak;
        if (p + 1 < text_.size() && text_[p + 1] == '\n') token.length = 2;
    } else if (c == '|') {
        token.value = '|';
        // A final bar, and a bar before any other byte, is visible on its own.
        switch (p + 1 < text_.size() ? text_[p + 1] : '\0') {
        case 'c':
        case 'C':
            if (const auto color = color_at(text_, p)) token = {p, 10, TokenKind::ColorStart, *color, {}};
            break;
        case 'H': {
            // The data runs to the first "|h"; a link without data or without visible text is no link.
            const size_t separator = separator_from(p + 2);
            if (separator != std::string_view::npos && separator > p + 2 &&
                text_.substr(separator + 2, 2) != "|h") {
                token = {p, separator + 2 - p, TokenKind::LinkOpen, 0, text_.substr(p + 2, separator - p - 2)};
            }
            break;
        }
        case 'n':
        case 'N': token = {p, 2, TokenKind::LineBreak, 0, {}}; break;
        case 'r':
        case 'R': token = {p, 2, TokenKind::ColorEnd, 0, {}}; break;
        case 'h': token = {p, 2, TokenKind::LinkClose, 0, {}}; break;
        case '|': token = {p, 2, TokenKind::LiteralBar, 0, {}}; break;
        default: break;
        }
    } else {
        const auto [code, length] = char_at(text_, p);
        token.value = uint32_t(code);
        token.length = length;
    }
    position_ = p + token.length;
    return token;
}

}  // namespace quarnel_ui::markup

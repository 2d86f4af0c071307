#include "quarnel_ui/markup.hpp"

#include <algorithm>
#include <vector>

#include "engine/core/utf8.hpp"

namespace quarnel_ui::markup {

namespace tokens_detail {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One UTF-8 character at `p`: its code point and length. A sequence that is no UTF-8 reads as
// U+FFFD over its maximal invalid subpart (at least one byte), as the byte decoders elsewhere do.
std::pair<char32_t, size_t> char_at(std::string_view text, size_t p) {
    const engine::utf8::Next n = engine::utf8::next(text, p);
    if (!n.ok) return {kReplacementCharacter, n.invalid_length};
    return {n.value, n.length};
}

// The token at `p` (before the end of `text`). `separator_from(from)` finds the first "|h" at or
// after `from`; the walker remembers its answer, a single look-up searches afresh.
template <class FindSeparator>
Token read_token(std::string_view text, size_t p, FindSeparator&& separator_from) {
    Token token{.position = p, .length = 1, .kind = TokenKind::Char, .value = 0, .data = {}};
    const char c = text[p];
    if (c == '\n') {
        token.kind = TokenKind::LineBreak;
    } else if (c == '\r') {
        token.kind = TokenKind::LineBreak;
        if (p + 1 < text.size() && text[p + 1] == '\n') token.length = 2;
    } else if (c == '|') {
        token.value = '|';
        // A final bar, and a bar before any other byte, is visible on its own.
        switch (p + 1 < text.size() ? text[p + 1] : '\0') {
        case 'c':
        case 'C':
            if (const auto color = parse_color(text.substr(p))) token = {p, 10, TokenKind::ColorStart, *color, {}};
            break;
        case 'H': {
            // The data runs to the first "|h"; a link without data or without visible text is no link.
            const size_t separator = separator_from(p + 2);
            if (separator != std::string_view::npos && separator > p + 2 && text.substr(separator + 2, 2) != "|h")
                token = {p, separator + 2 - p, TokenKind::LinkOpen, 0, text.substr(p + 2, separator - p - 2)};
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
        const auto [code, length] = char_at(text, p);
        token.value = uint32_t(code);
        token.length = length;
    }
    return token;
}

constexpr uint8_t kind_number(TokenKind kind) { return uint8_t(kind); }

bool is_opening_class(uint8_t c) {
    return c == kind_number(TokenKind::ColorStart) || c == kind_number(TokenKind::LinkOpen);
}

bool is_closing_class(uint8_t c) {
    return c == kind_number(TokenKind::ColorEnd) || c == kind_number(TokenKind::LinkClose);
}

bool is_letter_class(uint8_t c) {
    return c == kind_number(TokenKind::Char) || c == kind_number(TokenKind::LiteralBar) ||
           c == kind_number(TokenKind::LineBreak);
}

}  // namespace tokens_detail

std::optional<uint32_t> parse_color(std::string_view from_bar) {
    if (from_bar.size() < 10 || from_bar[0] != '|' || (from_bar[1] != 'c' && from_bar[1] != 'C')) return std::nullopt;
    // AARRGGBB: the alpha digits must be hexadecimal, but every markup colour is opaque.
    uint32_t argb = 0;
    for (size_t i = 2; i < 10; ++i) {
        const int digit = tokens_detail::hex_digit(from_bar[i]);
        if (digit < 0) return std::nullopt;
        argb = (argb << 4) | uint32_t(digit);
    }
    return 0xFF000000u | (argb & 0x00FFFFFFu);
}

std::optional<LinkOpening> parse_link_open(std::string_view from_bar) {
    if (from_bar.size() <= 3 || from_bar[0] != '|' || from_bar[1] != 'H') return std::nullopt;
    const size_t separator = from_bar.find("|h", 2);
    if (separator == std::string_view::npos || separator == 2 || from_bar.substr(separator + 2, 2) == "|h")
        return std::nullopt;
    return LinkOpening{from_bar.substr(2, separator - 2), separator + 2};
}

std::optional<Token> token_at(std::string_view text, size_t position) {
    if (position >= text.size()) return std::nullopt;
    return tokens_detail::read_token(text, position, [text](size_t from) { return text.find("|h", from); });
}


size_t Tokens::separator_from(size_t from) {
    if (!searched_ || from < searched_from_ || (separator_ != std::string_view::npos && separator_ < from)) {
        separator_ = text_.find("|h", from);
        searched_from_ = from;
        searched_ = true;
    }
    return separator_;
}

std::optional<Token> Tokens::next() {
    const size_t p = position_;
    if (p >= text_.size()) return std::nullopt;
    const Token token = tokens_detail::read_token(text_, p, [this](size_t from) { return separator_from(from); });
    position_ = p + token.length;
    return token;
}

ClassMap::ClassMap(std::string_view text) : entries_(text.size() + 1) {
    bool inside_link = false;
    for (const Token& token : Tokens(text)) {
        Entry& entry = entries_[token.position];
        entry.length = uint32_t(token.length);
        entry.class_ = tokens_detail::kind_number(token.kind);
        if (token.kind == TokenKind::LinkOpen) inside_link = true;
        entry.in_link = inside_link;
        if (token.kind == TokenKind::LinkClose) inside_link = false;
    }
}

namespace tokens_detail {

// Walks over a class map's token starts. Positions handed in from outside may lie past the end or
// inside a token; they are taken as the end, respectively the start of the token around them.
struct ClassWalk {
    const std::vector<Entry>& entries;

    size_t end() const { return entries.size() - 1; }

    // The nearest earlier token start; 0 stays 0.
    size_t back(size_t p) const {
        while (p > 0) {
            --p;
            if (entries[p].length != 0) return p;
        }
        return 0;
    }

    size_t settle(size_t p) const {
        if (p >= end()) return end();
        return entries[p].length != 0 ? p : back(p);
    }

    size_t over(size_t p) const { return p + entries[p].length; }

    // The token that ends exactly at `p` when it is of a class `wanted` accepts.
    template <class Wanted>
    std::optional<size_t> ending_at(size_t p, Wanted&& wanted) const {
        if (p == 0) return std::nullopt;
        const size_t q = back(p);
        if (entries[q].length != 0 && q + entries[q].length == p && wanted(entries[q].class_)) return q;
        return std::nullopt;
    }

    size_t past_closings(size_t p) const {
        while (p < end() && is_closing_class(entries[p].class_)) p = over(p);
        return p;
    }

    size_t before_closings(size_t p) const {
        while (const auto q = ending_at(p, is_closing_class)) p = *q;
        return p;
    }

    size_t before_openings(size_t p) const {
        while (const auto q = ending_at(p, is_opening_class)) p = *q;
        return p;
    }

    size_t step_forward(size_t p, bool links_as_units) const {
        if (p >= end()) return p;
        for (;;) {
            const Entry& passed = entries[p];
            p = over(p);
            if (p >= end()) break;
            if (links_as_units) {
                if ((!is_opening_class(passed.class_) && !passed.in_link) ||
                    passed.class_ == kind_number(TokenKind::LinkClose))
                    break;
            } else if (!is_opening_class(passed.class_)) {
                break;
            }
        }
        return past_closings(p);
    }

    size_t step_backward(size_t p, bool links_as_units) const {
        if (p == 0) return p;
        p = before_closings(p);
        if (p == 0) return p;
        p = back(p);
        if (links_as_units)
            while (p > 0 && entries[p].in_link && entries[p].class_ != kind_number(TokenKind::LinkOpen)) p = back(p);
        return before_openings(p);
    }
};

}  // namespace tokens_detail

size_t ClassMap::advance(size_t position, int64_t delta, bool links_as_units) const {
    const tokens_detail::ClassWalk walk{entries_};
    size_t p = walk.settle(position);
    for (int64_t i = 0; i < delta && p < walk.end(); ++i) p = walk.step_forward(p, links_as_units);
    for (int64_t i = 0; i > delta && p > 0; --i) p = walk.step_backward(p, links_as_units);
    return p;
}

size_t ClassMap::letters(size_t start, size_t count) const {
    const size_t n = text_length();
    if (start >= n) return 0;
    const size_t stop = count >= n - start ? n : start + count;
    size_t found = 0;
    for (size_t p = start; p < stop; ++p)
        if (entries_[p].length != 0 && tokens_detail::is_letter_class(entries_[p].class_)) ++found;
    return found;
}

bool ClassMap::insert_allowed(size_t position) const {
    if (position == 0) return true;
    if (position >= text_length()) position = text_length();
    // Inside a character or an escape nothing may go in.
    if (position < text_length() && entries_[position].length == 0) return false;
    const tokens_detail::ClassWalk walk{entries_};
    return !(entries_[position].in_link && entries_[walk.back(position)].in_link);
}

std::pair<size_t, size_t> ClassMap::snap_delete_range(size_t start, size_t end) const {
    const tokens_detail::ClassWalk walk{entries_};
    const size_t n = text_length();
    start = std::min(start, n);
    end = std::min(end, n);
    if (start >= end) return {start, end};
    size_t s = walk.settle(start);
    if (entries_[s].in_link) {
        // Back to the link's own opener (a colour start within its text is not it), then over the
        // opening escapes in front of it.
        while (s > 0 && entries_[s].class_ != tokens_detail::kind_number(TokenKind::LinkOpen)) s = walk.back(s);
        start = walk.before_openings(s);
    }
    // The end lies inside a link when the token after the range is in it and is not its opener.
    size_t e = end;
    while (e < n && entries_[e].length == 0) ++e;
    if (e < n && entries_[e].in_link && entries_[e].class_ != tokens_detail::kind_number(TokenKind::LinkOpen)) {
        while (e < n && entries_[e].class_ != tokens_detail::kind_number(TokenKind::LinkClose)) e = walk.over(e);
        if (e < n) e = walk.over(e);
        end = walk.past_closings(e);
    }
    return {start, end};
}

}  // namespace quarnel_ui::markup

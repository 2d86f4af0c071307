// The served game's inline escape codes in interface texts: colour starts and ends, hyperlinks,
// explicit line breaks and escaped bars. `token_at` cuts one token, `Tokens` walks a text once from
// byte 0 to the end, and `ClassMap` classifies every byte position so that an edit box moves, counts
// and deletes by letters with escapes as invisible units and links as whole words. Nothing here
// fails: every byte sequence that is no code reads as visible characters, and bytes that are not
// UTF-8 read as U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace quarnel_ui::markup {

// The numbers are stable: per-byte classifications of a text store them.
enum class TokenKind : uint8_t {
    ColorStart = 0,  // "|c" / "|C" and eight hexadecimal digits; `value` is 0xFFRRGGBB
    ColorEnd = 1,    // "|r" / "|R"
    LineBreak = 2,   // "|n", "|N", a line feed, a carriage return, or a carriage return and line feed
    LiteralBar = 3,  // "||", one visible "|"
    LinkOpen = 4,    // "|H" data "|h"; `data` is the data between them
    LinkClose = 5,   // "|h" that completes no opener
    Char = 6,        // one visible character; `value` is its code point (U+FFFD for bytes that are no UTF-8)
};

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

struct Token {
    size_t position = 0;    // byte offset of the token in the text
    size_t length = 0;      // its length in bytes, at least 1
    TokenKind kind = TokenKind::Char;
    uint32_t value = 0;     // the colour of a ColorStart, the code point of a Char, else 0
    std::string_view data;  // a LinkOpen's data, a slice of the text (not checked for UTF-8)
};

// A hyperlink opener read from a bar: the data between "|H" and the separating "|h", and the
// opener's whole length up to just after that separator.
struct LinkOpening {
    std::string_view data;
    size_t length = 0;
};

// The colour of "|c"/"|C" and eight hexadecimal digits at the start of `from_bar` (0xFFRRGGBB).
std::optional<uint32_t> parse_color(std::string_view from_bar);

// The link opener "|H" data "|h" at the start of `from_bar`, when it is one: the data is not empty
// and the separator is not directly followed by another "|h" (a link with no visible text).
std::optional<LinkOpening> parse_link_open(std::string_view from_bar);

// The token that starts at byte `position` of `text`; none at (or past) the end.
std::optional<Token> token_at(std::string_view text, size_t position);

class Tokens {
public:
    explicit Tokens(std::string_view text) : text_(text) {}

    // The next token, or none at the end of the text.
    std::optional<Token> next();

    class iterator {
    public:
        using value_type = Token;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        explicit iterator(Tokens* tokens) : tokens_(tokens) { ++*this; }
        const Token& operator*() const { return *current_; }
        const Token* operator->() const { return &*current_; }
        iterator& operator++() {
            current_ = tokens_->next();
            return *this;
        }
        void operator++(int) { ++*this; }
        bool operator==(std::default_sentinel_t) const { return !current_.has_value(); }

    private:
        Tokens* tokens_ = nullptr;
        std::optional<Token> current_;
    };
    iterator begin() { return iterator(this); }
    std::default_sentinel_t end() const { return {}; }

private:
    // Where the first "|h" at or after `from` starts (npos: none). The search positions only grow,
    // so the answer is remembered and the whole walk reads each byte a bounded number of times,
    // however many openers fail.
    size_t separator_from(size_t from);

    std::string_view text_;
    size_t position_ = 0;
    size_t searched_from_ = 0;
    size_t separator_ = 0;
    bool searched_ = false;
};

// What starts at one byte position of a text.
struct Entry {
    uint32_t length = 0;  // the length of the token starting here; 0 inside a token and at the end
    uint8_t class_ = kNoToken;  // the kind number of the token starting here
    bool in_link = false;       // the token lies in a link, from its opener to its close, both included

    static constexpr uint8_t kNoToken = 255;
};

// One entry per byte position of a text and one for its end. Letters are the characters, the
// escaped bars and the line breaks; colour starts and link openers are opening escapes, colour ends
// and link closes closing escapes. Positions given past the end are taken as the end.
class ClassMap {
public:
    ClassMap() : entries_(1) {}
    explicit ClassMap(std::string_view text);

    // `delta` letters forward (positive) or back (negative) from `position`, never stopping between
    // an opening escape and its letter nor between a letter and the closing escapes after it. With
    // `links_as_units` a whole link counts as one letter.
    size_t advance(size_t position, int64_t delta, bool links_as_units) const;

    // The letters among the tokens that start in [start, min(start + count, text length)).
    size_t letters(size_t start, size_t count) const;
    size_t num_letters() const { return letters(0, text_length()); }

    // Whether a text may be inserted at `position`: not inside a link, after its opener up to and
    // including its close.
    bool insert_allowed(size_t position) const;

    // The byte range [start, end) widened so that it deletes the links it touches whole, together
    // with a colour start in front of a link and the closing escapes after it.
    std::pair<size_t, size_t> snap_delete_range(size_t start, size_t end) const;

    const std::vector<Entry>& entries() const { return entries_; }
    size_t text_length() const { return entries_.size() - 1; }

private:
    std::vector<Entry> entries_;
};

}  // namespace quarnel_ui::markup

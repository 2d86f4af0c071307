// The served game's inline escape codes in interface texts: colour starts and ends, hyperlinks,
// explicit line breaks and escaped bars. `Tokens` walks a text once from byte 0 to the end and
// never fails: every byte sequence that is no code reads as visible characters, and bytes that are
// not UTF-8 read as U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>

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

}  // namespace quarnel_ui::markup

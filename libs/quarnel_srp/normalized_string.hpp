// Account names and passwords as the logon hashes them: 1 to 16 printable ASCII bytes, upper case.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace quarnel_srp {

struct NormalizedStringError {
    enum class Kind { BadLength, CharacterNotAllowed };
    Kind kind = Kind::BadLength;
    char32_t character = 0;  // the refused character (CharacterNotAllowed)

    // "string must be 1..=16 bytes" / "character not allowed: 'x'"
    [[nodiscard]] std::string text() const;
    bool operator==(const NormalizedStringError&) const = default;
};

class NormalizedString {
public:
    static constexpr size_t kMaxBytes = 16;

    // Checks the length in UTF-8 bytes first, then every character; a–z become A–Z.
    static std::expected<NormalizedString, NormalizedStringError> create(std::string_view text);

    NormalizedString(const NormalizedString&) = default;
    NormalizedString(NormalizedString&&) noexcept = default;
    NormalizedString& operator=(const NormalizedString&) = default;
    NormalizedString& operator=(NormalizedString&&) noexcept = default;
    // Passwords travel in this type: wipe the bytes rather than leave them in freed memory.
    ~NormalizedString();

    [[nodiscard]] std::span<const uint8_t> bytes() const {
        return {reinterpret_cast<const uint8_t*>(text_.data()), text_.size()};
    }
    [[nodiscard]] std::string_view view() const { return text_; }
    bool operator==(const NormalizedString& other) const { return text_ == other.text_; }

private:
    explicit NormalizedString(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

// The character as a quoted, escaped literal: 'a', '\t', '\u{7f}', 'é'.
std::string debug_char(char32_t c);

}  // namespace quarnel_srp

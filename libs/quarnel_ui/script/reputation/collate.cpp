// The name ordering of the interface's header lists. The lower-case mapping is ICU's full one for
// the root locale, so the order does not depend on the machine's locale; the comparison itself is
// by bytes, which is what the served game's lists do with names that differ after the mapping.
#include "quarnel_ui/script/reputation/reputation.hpp"

#include <string>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace quarnel_ui::script::reputation {

namespace collate_detail {

// The UTF-8 of the text under the full lower-case mapping; invalid sequences map to U+FFFD first.
std::string folded_utf8(std::string_view text) {
    icu::UnicodeString wide = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    wide.toLower(icu::Locale::getRoot());
    std::string out;
    wide.toUTF8String(out);
    return out;
}

// Byte order with unsigned bytes, a prefix first.
std::strong_ordering byte_order(std::string_view a, std::string_view b) {
    const int c = a.compare(b);  // char_traits<char>::compare compares as unsigned char
    return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

// The ICU call only for texts outside ASCII: the lists are long and most names are plain.
bool ascii_only(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return out;
}

}  // namespace collate_detail

std::strong_ordering collate(std::string_view a, std::string_view b) {
    using namespace collate_detail;
    const bool plain = ascii_only(a) && ascii_only(b);
    const std::string fa = plain ? ascii_lower(a) : folded_utf8(a);
    const std::string fb = plain ? ascii_lower(b) : folded_utf8(b);
    const std::strong_ordering folded = byte_order(fa, fb);
    if (folded != std::strong_ordering::equal) return folded;
    return byte_order(a, b);
}

bool collate_less(std::string_view a, std::string_view b) { return collate(a, b) < 0; }

}  // namespace quarnel_ui::script::reputation

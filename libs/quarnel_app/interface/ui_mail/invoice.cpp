/*
 * Reads the colon-separated text of auction mails into numbers. Both parsers trim the text, let
 * split_exact cut it into exactly the expected pieces and give each piece to number, whose empty
 * result rejects the whole text. The pieces are views into the caller's text, but the results hold
 * plain values, so nothing returned depends on that text.
 */
#include "quarnel_app/interface/ui_mail/invoice.hpp"

#include <array>
#include <charconv>
#include <cstddef>
#include <limits>

#include "quarnel_app/session/cvars/store.hpp"

namespace quarnel_app::ui_mail::invoice {

namespace {

using cvars::trim;

bool digit(char c, int base) {
    if (c >= '0' && c <= '9') return true;
    return base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

// A trimmed field: an optional "+" (or "-" where signed) and one or more digits of the base, the
// value within T's width. Anything else rejects the field.
template <class T>
std::optional<T> number(std::string_view field, int base = 10) {
    field = trim(field);
    bool negative = false;
    // For an unsigned type a "-" is left in place and fails the digit test below. So does a second
    // sign or a blank after the sign.
    if (!field.empty() && (field.front() == '+' || (std::numeric_limits<T>::is_signed && field.front() == '-'))) {
        negative = field.front() == '-';
        field.remove_prefix(1);
    }
    if (field.empty()) return std::nullopt;
    for (char c : field)
        if (!digit(c, base)) return std::nullopt;
    // Read the magnitude wide, then fit it with its sign.
    unsigned long long magnitude = 0;
    // The digits were checked above, so what can still fail here is a magnitude beyond 64 bits,
    // such as a hexadecimal 1 followed by sixteen zeros.
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), magnitude, base);
    if (ec != std::errc{} || end != field.data() + field.size()) return std::nullopt;
    if constexpr (std::numeric_limits<T>::is_signed) {
        const auto limit = static_cast<unsigned long long>(std::numeric_limits<T>::max());
        if (negative) {
            // The negative side reaches one further: for int32_t "-2147483648" is accepted, while
            // "2147483648" is rejected below.
            if (magnitude > limit + 1) return std::nullopt;
            return static_cast<T>(-static_cast<long long>(magnitude));
        }
        if (magnitude > limit) return std::nullopt;
        return static_cast<T>(magnitude);
    } else {
        if (magnitude > std::numeric_limits<T>::max()) return std::nullopt;
        return static_cast<T>(magnitude);
    }
}

// The pieces of `text` between the ":"s; false when there are not exactly `count`.
template <size_t N>
bool split_exact(std::string_view text, size_t count, std::array<std::string_view, N>& out) {
    size_t n = 0;
    for (;;) {
        const size_t colon = text.find(':');
        // With count 3, "1:2:3:4" fails here when the fourth piece comes up, and "1:2" ends the
        // loop with n at 2 and fails at the return. The test against N keeps writes inside the
        // array.
        if (n == count || n == N) return false;
        out[n++] = text.substr(0, colon);
        if (colon == std::string_view::npos) break;
        text.remove_prefix(colon + 1);
    }
    return n == count;
}

}  // namespace

// "2589:0:2" gives entry 2589, property 0 and action 2, which is kSold; "2589:0:6" is rejected for
// its action.
std::optional<Subject> parse_subject(std::string_view subject) {
    std::array<std::string_view, 3> f;
    if (!split_exact(trim(subject), 3, f)) return std::nullopt;
    const auto entry = number<uint32_t>(f[0]);
    const auto property = number<int32_t>(f[1]);
    const auto action = number<uint32_t>(f[2]);
    if (!entry || !property || !action || *action > kMaxAction) return std::nullopt;
    return Subject{*entry, *property, *action};
}

std::optional<Body> parse_body(std::string_view text, bool with_deposit) {
    std::array<std::string_view, 5> f;
    if (!split_exact(trim(text), with_deposit ? 5 : 3, f)) return std::nullopt;
    // "1F:100:250" without deposit gives guid 31, bid 100 and buyout 250. A "0x" prefix is
    // rejected, as "x" is no digit.
    const auto guid = number<uint64_t>(f[0], 16);
    const auto bid = number<uint32_t>(f[1]);
    const auto buyout = number<uint32_t>(f[2]);
    if (!guid || !bid || !buyout) return std::nullopt;
    Body body{*guid, *bid, *buyout, 0, 0};
    if (with_deposit) {
        const auto deposit = number<uint32_t>(f[3]);
        const auto cut = number<uint32_t>(f[4]);
        if (!deposit || !cut) return std::nullopt;
        body.deposit = *deposit;
        body.cut = *cut;
    }
    return body;
}

}  // namespace quarnel_app::ui_mail::invoice

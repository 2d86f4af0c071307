// The facts auction-house mails carry as text: the subject names the item and what happened to the
// auction, the letter of a won or sold auction the other party and the amounts. Both readers are
// strict: any field that is not a clean number of its width rejects the whole text.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quarnel_app::ui_mail::invoice {

// What happened to the auction an auction-house mail is about.
inline constexpr uint32_t kOutbid = 0;
inline constexpr uint32_t kWon = 1;
inline constexpr uint32_t kSold = 2;
inline constexpr uint32_t kExpired = 3;
inline constexpr uint32_t kMaxAction = 5;  // 4 and 5: removed

struct Subject {
    uint32_t item_entry = 0;
    int32_t random_property = 0;
    uint32_t action = 0;
    bool operator==(const Subject&) const = default;
};

struct Body {
    uint64_t guid = 0;  // the other party
    uint32_t bid = 0;
    uint32_t buyout = 0;
    uint32_t deposit = 0;  // 0 unless the deposit fields were expected
    uint32_t cut = 0;      // the auction house's consignment cut, likewise
    bool operator==(const Body&) const = default;
};

// "entry:random property:action", blanks allowed around every field, action at most 5.
[[nodiscard]] std::optional<Subject> parse_subject(std::string_view subject);
// "guid in hexadecimal:bid:buyout", followed by ":deposit:cut" exactly when `with_deposit`.
[[nodiscard]] std::optional<Body> parse_body(std::string_view text, bool with_deposit);

}  // namespace quarnel_app::ui_mail::invoice

// The login driver's value, "account:password[:character]": who to log in as and, optionally, which
// character to take into the world once the character list arrives.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarnel_app::login::smoke {

struct SmokeSpec {
    std::string account;   // as written
    std::string password;  // as written; empty when the value has no ":"
    std::optional<std::string> character;  // trimmed; none when empty
    bool operator==(const SmokeSpec&) const = default;
};

// Splits at the first two ":"; the third piece keeps any further ":".
[[nodiscard]] SmokeSpec smoke_spec(std::string_view value);

}  // namespace quarnel_app::login::smoke

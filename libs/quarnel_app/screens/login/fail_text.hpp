// The login screen's text for a failed logon: the served game's glue string for the refusal (or the
// English fallback), without any sentence that sends the player to a web address.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "quarnel_protocol/dial_failure.hpp"

namespace quarnel_app::glue_strings {
struct GlueStrings;
}

namespace quarnel_app::login {

// Which stage refused: the logon server, the world server's authentication, or none (the
// connection or the transport failed).
enum class FailKind : uint8_t { Logon = 0, World = 1, None = 2 };

// `glue` may be null; `code` is ignored for FailKind::None; a dial failure decides alone.
[[nodiscard]] std::string fail_text(const glue_strings::GlueStrings* glue, FailKind kind, uint8_t code,
                                    const std::optional<quarnel_protocol::DialFailure>& dial);

}  // namespace quarnel_app::login

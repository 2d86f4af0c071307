// The login screen's text for a failed logon: the served game's glue string for the refusal (or the
// English fallback), without any sentence that sends the player to a web address. A failure that no
// resubmit can cure is worded the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "quarnel_protocol/dial_failure.hpp"

namespace quarnel_protocol::events {
enum class TerminalReason : uint8_t;
}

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

// The text of a failure that no resubmit can cure, keyed on what the server asked for: the
// account's PIN or the world server's client module, which this client never sends, get their glue
// string (or its fallback); a failure without a reason shows the session's own `text` as it stands.
// The session's texts for those two reasons are its log lines, written for a developer (lower case,
// naming the client and the anticheat); the player's dialog words them as every other logon failure
// is worded.
[[nodiscard]] std::string terminal_fail_text(const glue_strings::GlueStrings* glue,
                                             quarnel_protocol::events::TerminalReason reason, std::string_view text);

}  // namespace quarnel_app::login

// The mailbox as an NPC window: open on the mailbox object, closed on the client side when the player
// walks away, without telling the server.
#pragma once

#include <cstdint>
#include <optional>

#include "quarnel_app/interface/ui_mail/state.hpp"
#include "quarnel_app/interface/ui_session/session.hpp"

namespace quarnel_app::ui_session {

template <>
struct NpcSession<ui_mail::MailOpen> {
    static std::optional<uint64_t> npc(const ui_mail::MailOpen& s) { return s.npc; }
    static void close(ui_mail::MailOpen& s) { s.clear_session(); }
};

}  // namespace quarnel_app::ui_session

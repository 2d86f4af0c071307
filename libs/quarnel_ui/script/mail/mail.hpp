// The mailbox functions of the interface: the inbox readers and requests, and the letter being
// written with its attachment, amounts, stationery and package. The installer sets them all.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "quarnel_ui/script/mail/state.hpp"
#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::mail {

// Sets the 30 mail globals, the fourteen inbox functions first; the first failure ends it.
Step install(lua_State* L);

// ---- the inbox -------------------------------------------------------------------------------------

// A copy of inbox letter `index` (counted from 1); none without a mailbox or outside the inbox.
[[nodiscard]] std::optional<MailInboxRow> row_at(const model::Model& model, uint64_t index);

// Sets GetInboxNumItems through CloseMail, in their order.
Step install_inbox(lua_State* L);

// ---- the letter being written ------------------------------------------------------------------

// Why the compose state cannot be sent as it stands: money together with cash on delivery, cash on
// delivery without an attachment, or no stationery; none when it can.
[[nodiscard]] std::optional<std::string_view> send_refusal(const model::Model& model);

// Empties the attachment and sets the amounts, stationery and package to 0; the request and both
// choice lists stay. The bag and slot of the attachment it took, when there was one, for the lock
// event the caller sends.
std::optional<std::pair<int64_t, uint32_t>> clear_compose(model::Model& model);

// The exchange between the cursor and the attachment slot: an empty cursor takes the attachment,
// an item on the cursor becomes it (an earlier attachment is dropped), anything else stays put.
void click_send_mail_item(model::Model& model);

// Sets SendMail through SelectPackage, in their order.
Step install_compose(lua_State* L);

}  // namespace quarnel_ui::script::mail

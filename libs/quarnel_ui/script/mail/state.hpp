// The open mailbox as the game side stores it (the attachment of each inbox mail), and the item in
// the send-mail attachment slot.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarnel_ui::script::mail {

// One inbox mail, as far as its attached item goes.
struct MailInboxRow {
    std::optional<std::string> item_name{};
    uint32_t item_id = 0;  // 0: no attachment
    uint32_t random_property = 0;
    bool operator==(const MailInboxRow&) const = default;
};

// The open mailbox: its inbox rows, the first is index 1.
struct MailState {
    std::vector<MailInboxRow> inbox{};
    bool operator==(const MailState&) const = default;
};

// The item placed in the send-mail attachment slot.
struct SendMailItem {
    uint32_t item_id = 0;  // 0: empty
    bool operator==(const SendMailItem&) const = default;
};

}  // namespace quarnel_ui::script::mail

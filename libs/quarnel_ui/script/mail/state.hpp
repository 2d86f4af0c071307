// The mailbox as the game side stores it (the inbox letters, the stationery and package choices),
// the requests the interface leaves for it, and what SendMail hands over.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quarnel_ui::script::mail {

// The auction house's invoice carried by a letter.
struct MailInvoice {
    std::string item_name;
    std::string player_name;  // the other party
    uint32_t bid = 0;
    uint32_t buyout = 0;
    uint32_t deposit = 0;
    uint32_t consignment = 0;  // the auction house's cut
    bool is_seller = false;    // addressed to the seller; otherwise to the buyer
    bool operator==(const MailInvoice&) const = default;
};

// One inbox letter as the interface sees it; amounts in copper.
struct MailInboxRow {
    std::string subject{};
    std::string stationery_texture{};
    std::optional<std::string> package_icon{};
    std::optional<std::string> inbox_icon{};
    std::optional<std::string> sender{};  // none while the game side has no name for the sender
    std::optional<std::string> body{};    // none until the text arrived
    std::optional<MailInvoice> invoice{};
    std::optional<std::string> item_name{};
    std::optional<std::string> item_icon{};
    std::optional<uint32_t> item_quality{};
    uint32_t money = 0;
    uint32_t cod = 0;
    float days_left = 0;
    uint32_t item_count = 0;  // 0: no item
    uint32_t item_id = 0;     // 0: no attachment
    uint32_t item_random_property = 0;
    bool was_read = false;
    bool was_returned = false;
    bool text_created = false;
    bool can_reply = false;
    bool is_gm = false;
    bool is_invoice = false;
    bool is_takeable = false;  // the text can be taken as an item
    bool can_delete = false;   // otherwise it has to be returned
    bool operator==(const MailInboxRow&) const = default;
};

// The open mailbox: its inbox rows, the first is index 1.
struct MailState {
    std::vector<MailInboxRow> inbox{};
    bool operator==(const MailState&) const = default;
};

// The kinds of inbox request, in the order of their functions.
enum class InboxRequestKind : uint8_t { TakeItem, TakeMoney, Delete, Return, TakeText };


// One stationery choice.
struct StationeryView {
    std::string name;
    std::string icon;
    std::string texture;            // the letter's backdrop
    std::optional<uint32_t> cost{};  // none: nothing to pay
    uint32_t id = 0;
    bool operator==(const StationeryView&) const = default;
};

// One gift package choice.
struct PackageView {
    std::string name;
    std::string icon;
    uint32_t id = 0;
    uint32_t cost = 0;
    bool operator==(const PackageView&) const = default;
};

// The texts of an accepted SendMail, waiting for the game side.
struct MailTexts {
    std::string recipient;
    std::string subject;
    std::string body;
    bool operator==(const MailTexts&) const = default;
};

// A letter to send: the texts with the compose state at the take.
struct MailSendRequest {
    std::string recipient;
    std::string subject;
    std::string body;
    uint32_t stationery = 0;
    uint32_t money = 0;
    uint32_t cod = 0;
    uint32_t package = 0;
    std::optional<std::pair<int64_t, uint32_t>> item_location{};  // the attached item's bag and slot
    bool operator==(const MailSendRequest&) const = default;
};

// The postage of every letter, in copper.
inline constexpr uint32_t postage = 30;

}  // namespace quarnel_ui::script::mail

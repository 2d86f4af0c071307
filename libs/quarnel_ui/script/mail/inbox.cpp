// The inbox functions: readers of the game side's mailbox snapshot, the letters read, and the five
// requests on letters (take the item or the money, delete, return, copy the text), each of which
// keeps the index the script gave.
// Every reader copies what it answers and lets go of the model before it pushes anything.
#include "quarnel_ui/script/mail/mail.hpp"

#include <lua.hpp>

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "quarnel_ui/script/char_stats/args.hpp"
#include "quarnel_ui/script/cursor/args.hpp"
#include "quarnel_ui/script/item_stats/item_stats.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::mail {

namespace inbox_detail {

using char_stats::args::push_flag;
using char_stats::args::push_integer;
using char_stats::args::push_optional_text;

void push_text(lua_State* L, const std::string& text) { lua_pushlstring(L, text.data(), text.size()); }

// The letter an index argument names, copied out of the model.
std::optional<MailInboxRow> row_argument(lua_State* L) {
    const uint64_t index = char_stats::args::non_negative(L, 1);
    return row_at(*model::borrow(L), index);
}

int get_inbox_num_items(lua_State* L) {
    size_t count = 0;
    {
        const model::ModelRef model = model::borrow(L);
        if (model->mail) count = model->mail->inbox.size();
    }
    push_integer(L, int64_t(count));
    return 1;
}

int get_inbox_header_info(lua_State* L) {
    const std::optional<MailInboxRow> row = row_argument(L);
    if (!row) {
        lua_pushnil(L);
        return 1;
    }
    // A letter without an item, and a game master's letter, show no package whatever it names.
    if (row->item_id == 0 || row->is_gm)
        lua_pushnil(L);
    else
        push_optional_text(L, row->package_icon);
    push_optional_text(L, row->inbox_icon);
    push_optional_text(L, row->sender);
    push_text(L, row->subject);
    push_integer(L, row->money);
    push_integer(L, row->cod);
    lua_pushnumber(L, lua_Number(row->days_left));
    if (row->item_count == 0)
        lua_pushnil(L);
    else
        push_integer(L, row->item_count);
    push_flag(L, row->was_read);
    push_flag(L, row->was_returned);
    push_flag(L, row->text_created);
    push_flag(L, row->can_reply);
    push_flag(L, row->is_gm);
    return 13;
}

int get_inbox_text(lua_State* L) {
    const uint64_t index = char_stats::args::non_negative(L, 1);
    std::optional<MailInboxRow> row;
    {
        const model::ModelMut model = model::borrow_mut(L);
        row = row_at(*model, index);
        // A letter read many times before the game side takes the list is listed once.
        std::vector<uint32_t>& opens = model->mail_opens;
        if (row && index <= std::numeric_limits<uint32_t>::max() &&
            std::find(opens.begin(), opens.end(), uint32_t(index)) == opens.end())
            opens.push_back(uint32_t(index));
    }
    if (!row) {
        lua_pushnil(L);
        return 1;
    }
    if (row->is_invoice)
        lua_pushnil(L);
    else
        push_text(L, row->body.value_or(std::string()));
    push_text(L, row->stationery_texture);
    push_flag(L, row->is_takeable);
    push_flag(L, row->is_invoice);
    return 4;
}

int get_inbox_invoice_info(lua_State* L) {
    const std::optional<MailInboxRow> row = row_argument(L);
    if (!row || !row->invoice) {
        lua_pushnil(L);
        lua_pushnil(L);
        lua_pushnil(L);
        for (int i = 0; i < 4; ++i) push_integer(L, 0);
        return 7;
    }
    const MailInvoice& invoice = *row->invoice;
    lua_pushstring(L, invoice.is_seller ? "seller" : "buyer");
    push_text(L, invoice.item_name);
    push_text(L, invoice.player_name);
    push_integer(L, invoice.bid);
    push_integer(L, invoice.buyout);
    push_integer(L, invoice.deposit);
    push_integer(L, invoice.consignment);
    return 7;
}

int get_inbox_item(lua_State* L) {
    const uint64_t index = char_stats::args::non_negative(L, 1);
    std::optional<MailInboxRow> row;
    bool usable = false;
    {
        const model::ModelRef model = model::borrow(L);
        row = row_at(*model, index);
        if (row && row->item_id != 0) usable = item_stats::item_usable_by_id(*model, row->item_id);
    }
    if (!row || row->item_id == 0) {
        lua_pushnil(L);
        lua_pushnil(L);
        push_integer(L, 0);
        push_integer(L, 0);
        lua_pushnil(L);
        return 5;
    }
    push_optional_text(L, row->item_name);
    push_optional_text(L, row->item_icon);
    push_integer(L, std::max<uint32_t>(row->item_count, 1));
    push_integer(L, row->item_quality.value_or(0));
    push_flag(L, usable);
    return 5;
}

int inbox_item_can_delete(lua_State* L) {
    const std::optional<MailInboxRow> row = row_argument(L);
    push_flag(L, row && row->can_delete);
    return 1;
}

int has_new_mail(lua_State* L) {
    const bool waiting = model::borrow(L)->has_new_mail;
    push_flag(L, waiting);
    return 1;
}

int check_inbox(lua_State* L) {
    model::borrow_mut(L)->mail_check_inbox = true;
    return 0;
}

int close_mail(lua_State* L) {
    model::borrow_mut(L)->mail_close = true;
    return 0;
}

// The request lists by InboxRequestKind.
constexpr std::array<std::vector<uint32_t> model::Model::*, 5> request_lists{
    &model::Model::mail_take_items, &model::Model::mail_take_money, &model::Model::mail_deletes,
    &model::Model::mail_returns, &model::Model::mail_take_texts,
};

// The five request functions: the kind is the upvalue. Every call is queued, index 0 and repeats
// included; the game side judges them.
int queue_inbox_request(lua_State* L) {
    const auto kind = size_t(lua_tointeger(L, lua_upvalueindex(1)));
    const uint32_t index = cursor::args::u32(L, 1);
    const model::ModelMut model = model::borrow_mut(L);
    (model.get().*request_lists[kind]).push_back(index);
    return 0;
}

}  // namespace inbox_detail

std::optional<MailInboxRow> row_at(const model::Model& model, uint64_t index) {
    if (!model.mail || index == 0 || index > model.mail->inbox.size()) return std::nullopt;
    return model.mail->inbox[index - 1];
}

Step install_inbox(lua_State* L) {
    struct Global {
        const char* name;
        lua_CFunction fn;
        int kind;  // the request kind bound to the function; -1 for none
    };
    using namespace inbox_detail;
    const Global globals[] = {
        {"GetInboxNumItems", &get_inbox_num_items, -1},
        {"GetInboxHeaderInfo", &get_inbox_header_info, -1},
        {"GetInboxText", &get_inbox_text, -1},
        {"GetInboxInvoiceInfo", &get_inbox_invoice_info, -1},
        {"GetInboxItem", &get_inbox_item, -1},
        {"InboxItemCanDelete", &inbox_item_can_delete, -1},
        {"HasNewMail", &has_new_mail, -1},
        {"CheckInbox", &check_inbox, -1},
        {"TakeInboxItem", &queue_inbox_request, int(InboxRequestKind::TakeItem)},
        {"TakeInboxMoney", &queue_inbox_request, int(InboxRequestKind::TakeMoney)},
        {"DeleteInboxItem", &queue_inbox_request, int(InboxRequestKind::Delete)},
        {"ReturnInboxItem", &queue_inbox_request, int(InboxRequestKind::Return)},
        {"TakeInboxTextItem", &queue_inbox_request, int(InboxRequestKind::TakeText)},
        {"CloseMail", &close_mail, -1},
    };
    for (const Global& global : globals) {
        Step step = protect(L, [&global](lua_State* state) {
            if (global.kind < 0) {
                lua_pushcfunction(state, global.fn);
            } else {
                lua_pushinteger(state, global.kind);
                lua_pushcclosure(state, global.fn, 1);
            }
            lua_setglobal(state, global.name);
        });
        if (!step) return step;
    }
    return {};
}

}  // namespace quarnel_ui::script::mail

// The letter being written: the attachment slot (one item, exchanged with the interface cursor),
// the money and cash-on-delivery amounts, the stationery and gift package chosen from the game
// side's lists, the postage, and SendMail, which only leaves the texts for the game side to take.
#include "quarnel_ui/script/mail/mail.hpp"

#include <lua.hpp>

#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/char_stats/args.hpp"
#include "quarnel_ui/script/cursor/core.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/session/state.hpp"

namespace quarnel_ui::script::mail {

namespace compose_detail {

using char_stats::args::push_flag;
using char_stats::args::push_integer;
using char_stats::args::push_optional_text;

// Only appends to the model's queue, without arguments, so it may run while the model is borrowed;
// reset_compose in host_ops.cpp fires its events at once and therefore lets the model go first.
void queue(model::Model& model, const char* event) { model.queued_events.emplace_back(event, std::vector<types::ScriptValue>{}); }

// An amount or an index read with Lua's own number coercion; a missing or non-numeric argument
// raises the function's usage text.
int32_t number_or_usage(lua_State* L, const char* usage) { return object::value_or_raise(L, binding_abi::number_arg(L, 1, usage)); }

// Row `index` (counted from 1) of a choice list, or null.
template <class Row>
const Row* choice_at(const std::vector<Row>& rows, int32_t index) {
    // The test for less than 1 comes first, so a negative index never reaches the unsigned cast.
    // The pointer returned aims into the list and holds only while the model stays borrowed and
    // the list unchanged.
    if (index < 1 || size_t(index) > rows.size()) return nullptr;
    return &rows[size_t(index) - 1];
}

int send_mail(lua_State* L) {
    // Read before the borrow, so that no argument is handled while the model is held.
    MailTexts texts{object::text_argument(L, 1), object::text_argument(L, 2), object::text_argument(L, 3)};
    const model::ModelMut model = model::borrow_mut(L);
    // The script gets no return value either way; a refusal shows only as a warning, and a letter
    // left by an earlier call stays in place.
    if (const std::optional<std::string_view> refusal = send_refusal(*model)) {
        model->record_warning("SendMail refused: " + std::string(*refusal));
        return 0;
    }
    // Replaces any letter not yet taken. Only the texts are kept here; take_mail_send adds the
    // money, item, stationery and package as they stand when it runs.
    model->mail_send = std::move(texts);
    return 0;
}

// SetSendMailMoney (upvalue false) and SetSendMailCOD (upvalue true).
int set_send_mail_amount(lua_State* L) {
    const bool cod = lua_toboolean(L, lua_upvalueindex(1));
    const auto amount =
        uint32_t(number_or_usage(L, cod ? "Usage: SetSendMailCOD(amount)" : "Usage: SetSendMailMoney(amount)"));
    // Carries the answer out of the inner block, whose end lets the model go before anything is
    // pushed to Lua.
    bool accepted = false;
    {
        const model::ModelMut model = model::borrow_mut(L);
        if (cod) {
            // Cash on delivery asks for an item to deliver.
            if (!model->send_mail_item) return 0;
            // The cash-on-delivery form returns nothing to the script, with or without an item,
            // while the money form answers a flag.
            model->send_mail_cod = amount;
            queue(*model, "SEND_MAIL_COD_CHANGED");
            return 0;
        }
        // The postage is not part of this check; the game side's send answers for it.
        if (model->money < amount) {
            // The amount set before stays as it was, and no change event is queued. An amount
            // equal to the player's money is accepted.
            model->session_state->ui_errors.emplace_back("ERR_NOT_ENOUGH_MONEY");
        } else {
            model->send_mail_money = amount;
            queue(*model, "SEND_MAIL_MONEY_CHANGED");
            accepted = true;
        }
    }
    push_flag(L, accepted);
    return 1;
}

// GetSendMailMoney (upvalue false) and GetSendMailCOD (upvalue true).
int get_send_mail_amount(lua_State* L) {
    const bool cod = lua_toboolean(L, lua_upvalueindex(1));
    uint32_t amount = 0;
    {
        const model::ModelRef model = model::borrow(L);
        // Copied out so that the push happens after the borrow has ended.
        amount = cod ? model->send_mail_cod : model->send_mail_money;
    }
    push_integer(L, amount);
    return 1;
}

int get_send_mail_item(lua_State* L) {
    std::optional<cursor::CursorItem> item;
    uint32_t count = 0;
    {
        const model::ModelRef model = model::borrow(L);
        item = model->send_mail_item;
        // Counted inside the block because held_count needs the model; the item itself is copied
        // out for the pushes below.
        if (item) count = cursor::held_count(*model, *item);
    }
    // An empty slot still answers four values, nil, nil, 0 and 0.
    if (!item) {
        lua_pushnil(L);
        lua_pushnil(L);
        push_integer(L, 0);
        push_integer(L, 0);
        return 4;
    }
    std::string name = cursor::item_link_name(item->link);
    // A link that yields no name is answered as nil rather than as an empty string.
    push_optional_text(L, name.empty() ? std::nullopt : std::optional<std::string>(std::move(name)));
    push_optional_text(L, item->icon);
    push_integer(L, count);
    push_integer(L, item->quality.value_or(0));
    return 4;
}

int get_send_mail_price(lua_State* L) {
    // Pushed without a look at the model, so nothing attached to or chosen for the letter enters
    // into it.
    push_integer(L, postage);
    return 1;
}

int click_send_mail_item_button(lua_State* L) {
    click_send_mail_item(*model::borrow_mut(L));
    return 0;
}

int get_num_stationeries(lua_State* L) {
    // The borrow is a temporary that ends with this statement, before the push.
    const size_t count = model::borrow(L)->mail_stationeries.size();
    push_integer(L, int64_t(count));
    return 1;
}

int get_stationery_info(lua_State* L) {
    const int32_t index = number_or_usage(L, "Usage: GetStationeryInfo(index)");
    std::optional<StationeryView> row;
    {
        const model::ModelRef model = model::borrow(L);
        // Copies the row, since the pointer would not outlast the borrow that ends with this
        // block.
        if (const StationeryView* found = choice_at(model->mail_stationeries, index)) row = *found;
    }
    if (!row) {
        lua_pushnil(L);
        lua_pushnil(L);
        lua_pushnil(L);
        return 3;
    }
    lua_pushlstring(L, row->name.data(), row->name.size());
    lua_pushlstring(L, row->icon.data(), row->icon.size());
    // A stationery may have no cost, which answers nil; a package's cost is a plain number, so
    // GetPackageInfo gives 0 for a missing row instead.
    if (row->cost)
        push_integer(L, *row->cost);
    else
        lua_pushnil(L);
    return 3;
}

int select_stationery(lua_State* L) {
    const int32_t index = number_or_usage(L, "Usage: SelectStationery(index)");
    const model::ModelMut model = model::borrow_mut(L);
    const StationeryView* row = choice_at(model->mail_stationeries, index);
    // Keeps the row's id, not its position, so a list that the game side replaces in another order
    // does not change the choice. An index outside the list sets 0, no stationery, which
    // send_refusal then turns down.
    model->send_mail_stationery = row ? row->id : 0;
    return 0;
}

int get_selected_stationery_texture(lua_State* L) {
    std::optional<std::string> texture;
    {
        const model::ModelRef model = model::borrow(L);
        // Zero stands for nothing selected, so it is not searched for. An id that is no longer in
        // the list leaves the texture empty, and the script gets nil.
        if (model->send_mail_stationery != 0) {
            for (const StationeryView& row : model->mail_stationeries) {
                if (row.id != model->send_mail_stationery) continue;
                texture = row.texture;
                break;
            }
        }
    }
    push_optional_text(L, texture);
    return 1;
}

int clear_send_mail(lua_State* L) {
    const model::ModelMut model = model::borrow_mut(L);
    // The unlock event is queued only when an item was attached, and ahead of the other three,
    // which follow even if the letter was already blank.
    if (const auto slot = clear_compose(*model)) cursor::queue_lock_changed(*model, slot->first, slot->second);
    queue(*model, "SEND_MAIL_MONEY_CHANGED");
    queue(*model, "SEND_MAIL_COD_CHANGED");
    queue(*model, "MAIL_SEND_SUCCESS");
    return 0;
}

int get_num_packages(lua_State* L) {
    const size_t count = model::borrow(L)->mail_packages.size();
    push_integer(L, int64_t(count));
    return 1;
}

int get_package_info(lua_State* L) {
    const int32_t index = number_or_usage(L, "Usage: GetPackageInfo(index)");
    std::optional<PackageView> row;
    {
        const model::ModelRef model = model::borrow(L);
        if (const PackageView* found = choice_at(model->mail_packages, index)) row = *found;
    }
    if (!row) {
        lua_pushnil(L);
        lua_pushnil(L);
        push_integer(L, 0);
        return 3;
    }
    lua_pushlstring(L, row->name.data(), row->name.size());
    lua_pushlstring(L, row->icon.data(), row->icon.size());
    push_integer(L, row->cost);
    return 3;
}

int select_package(lua_State* L) {
    const int32_t index = number_or_usage(L, "Usage: SelectPackage(index)");
    const model::ModelMut model = model::borrow_mut(L);
    const PackageView* row = choice_at(model->mail_packages, index);
    // Zero here means no package, and unlike a missing stationery it does not keep the letter from
    // being sent.
    model->send_mail_package = row ? row->id : 0;
    return 0;
}

}  // namespace compose_detail

// Gives the first reason that applies, or none when the letter may go. The reasons are string
// literals, so the view stays valid after the model is let go.
std::optional<std::string_view> send_refusal(const model::Model& model) {
    if (model.send_mail_money != 0 && model.send_mail_cod != 0) return "money and cash on delivery together";
    if (model.send_mail_money == 0 && model.send_mail_cod != 0 && !model.send_mail_item)
        return "cash on delivery without an attached item";
    // clear_compose sets this back to 0, so a stationery has to be selected again after every
    // reset.
    if (model.send_mail_stationery == 0) return "no stationery selected";
    return std::nullopt;
}

// Blanks the letter and returns the bag and slot of the item it let go, instead of reporting the
// unlock itself, because its callers differ: ClearSendMail queues the event, reset_compose fires
// it.
std::optional<std::pair<int64_t, uint32_t>> clear_compose(model::Model& model) {
    std::optional<cursor::CursorItem> item = std::exchange(model.send_mail_item, std::nullopt);
    model.send_mail_money = 0;
    model.send_mail_cod = 0;
    model.send_mail_stationery = 0;
    model.send_mail_package = 0;
    if (!item) return std::nullopt;
    return std::pair{item->bag, item->slot};
}

void click_send_mail_item(model::Model& model) {
    // The cursor is emptied first, and what it held decides the rest: nothing picks up the
    // attached item, an item goes into the slot, and any other payload is put back.
    std::optional<cursor::CursorPayload> held = std::exchange(model.cursor->payload, std::nullopt);
    if (!held) {
        // With both cursor and slot empty, nothing changes and no event is queued.
        if (!model.send_mail_item) return;
        cursor::CursorItem item = *std::exchange(model.send_mail_item, std::nullopt);
        // Noted before the item is moved to the cursor, because the lock event below still needs
        // its place.
        const auto [bag, slot] = std::pair{item.bag, item.slot};
        model.cursor->payload = cursor::payload::Item{std::move(item)};
        cursor::queue_cursor_update(model);
        cursor::queue_lock_changed(model, bag, slot);
        compose_detail::queue(model, "MAIL_SEND_INFO_UPDATE");
        return;
    }
    auto* item = std::get_if<cursor::payload::Item>(&*held);
    if (!item) {
        // Something other than an item, such as a macro, returns to the cursor unchanged and
        // without events.
        model.cursor->payload = std::move(held);
        return;
    }
    // An item attached before is let go without an event for its slot.
    const auto [bag, slot] = std::pair{item->item.bag, item->item.slot};
    // The cursor needs no clearing here, as the exchange at the top has already emptied it.
    model.send_mail_item = std::move(item->item);
    cursor::queue_cursor_update(model);
    cursor::queue_lock_changed(model, bag, slot);
    compose_detail::queue(model, "MAIL_SEND_INFO_UPDATE");
}

Step install_compose(lua_State* L) {
    using namespace compose_detail;
    // The last field is the flag that the shared amount functions read as their upvalue: 0 for
    // money, 1 for cash on delivery, and -1 for functions that read none.
    const FlaggedGlobal globals[] = {
        {"SendMail", &send_mail, -1},
        {"SetSendMailMoney", &set_send_mail_amount, 0},
        {"GetSendMailMoney", &get_send_mail_amount, 0},
        {"GetSendMailCOD", &get_send_mail_amount, 1},
        {"SetSendMailCOD", &set_send_mail_amount, 1},
        {"GetSendMailItem", &get_send_mail_item, -1},
        {"GetSendMailPrice", &get_send_mail_price, -1},
        {"ClickSendMailItemButton", &click_send_mail_item_button, -1},
        {"GetNumStationeries", &get_num_stationeries, -1},
        {"GetStationeryInfo", &get_stationery_info, -1},
        {"SelectStationery", &select_stationery, -1},
        {"GetSelectedStationeryTexture", &get_selected_stationery_texture, -1},
        {"ClearSendMail", &clear_send_mail, -1},
        {"GetNumPackages", &get_num_packages, -1},
        {"GetPackageInfo", &get_package_info, -1},
        {"SelectPackage", &select_package, -1},
    };
    return set_flagged_globals(L, globals);
}

}  // namespace quarnel_ui::script::mail

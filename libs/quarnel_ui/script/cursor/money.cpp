/*
 * Moves coin amounts between the cursor payload and the player's trade offer, and offers this to
 * Lua. The Lua functions read their argument, borrow the model and pass the work to the public
 * functions, which leave the model unchanged when they refuse. Money on the cursor is a plain
 * record, checked against the purse when it is picked up from there and again when it is offered
 * in trade. Both pickups end in money_put_on_cursor, which replaces whatever was held.
 */
#include "quarnel_ui/script/cursor/money.hpp"

#include <lua.hpp>

#include <cstdint>
#include <string_view>
#include <vector>
#include <variant>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/cursor/args.hpp"
#include "quarnel_ui/script/cursor/core.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/trade/state.hpp"

namespace quarnel_ui::script::cursor::money {

namespace money_detail {

const payload::Money* money_held(const model::Model& model) {
    // The pointer aims into the payload itself, so it is void once the payload is reset or
    // replaced; read the amount before that.
    return model.cursor->payload ? std::get_if<payload::Money>(&*model.cursor->payload) : nullptr;
}

// An amount argument: Lua's own number coercion, truncated to 64 bits, its low 32 bits kept;
// anything that is no number raises the usage text.
uint32_t money_amount(lua_State* L, const char* usage) {
    if (lua_gettop(L) < 1 || !lua_isnumber(L, 1)) object::raise(L, usage);
    return uint32_t(uint64_t(binding_abi::saturating_i64(lua_tonumber(L, 1))));
}

// Steps shared by both pickups: money already held is announced as spent, the old payload goes
// without further events, and the new money goes on the cursor.
void money_put_on_cursor(model::Model& model, uint32_t amount) {
    // This test must come before the reset, which would make it false. Replacing 300 held with 200
    // queues PLAYER_MONEY twice, once for each amount.
    if (money_held(model)) queue_player_money(model);
    model.cursor->payload.reset();
    queue_cursor_update(model);
    model.cursor->payload = payload::Money{amount};
    queue_player_money(model);
}

int get_cursor_money(lua_State* L) {
    uint32_t amount = 0;
    {
        // The amount is copied out inside this block, so the borrow has ended before the result is
        // pushed. Without money held the script gets 0.
        const model::ModelRef model = model::borrow(L);
        if (const payload::Money* held = money_held(*model)) amount = held->amount;
    }
    lua_pushnumber(L, amount);
    return 1;
}

int cursor_has_money(lua_State* L) {
    // The borrow is a temporary that ends with this statement, so the pointer is compared with
    // null here and not kept.
    const bool has = money_held(*model::borrow(L)) != nullptr;
    return args::push_one_or_nil(L, has);
}

int pickup_player_money_fn(lua_State* L) {
    // Read before the model is borrowed, so a bad argument raises with no borrow open. A refused
    // pickup is silent: the script gets no return value either way.
    const uint32_t amount = money_amount(L, "Usage: PickupPlayerMoney(amount)");
    (void)pickup_player_money(*model::borrow_mut(L), amount);
    return 0;
}

int drop_cursor_money_fn(lua_State* L) {
    (void)drop_cursor_money(*model::borrow_mut(L));
    return 0;
}

int add_trade_money_fn(lua_State* L) {
    (void)add_trade_money(*model::borrow_mut(L));
    return 0;
}

int pickup_trade_money_fn(lua_State* L) {
    const uint32_t amount = money_amount(L, "Usage: PickupTradeMoney(amount)");
    (void)pickup_trade_money(*model::borrow_mut(L), amount);
    return 0;
}

int get_coin_icon(lua_State* L) {
    const std::string_view icon = coin_icon(money_amount(L, "Usage: GetCoinIcon(amount)"));
    lua_pushlstring(L, icon.data(), icon.size());
    return 1;
}

}  // namespace money_detail

void queue_player_money(model::Model& model) { model.queued_events.emplace_back("PLAYER_MONEY", std::vector<types::ScriptValue>{}); }

bool pickup_player_money(model::Model& model, uint32_t amount) {
    const Neighbours& world = model.cursor_world;
    // The purse is compared but not reduced, so a purse of 1000 still reads 1000 with 400 on the
    // cursor.
    if (amount == 0 || !world.full_control || world.player_money < amount) return false;
    money_detail::money_put_on_cursor(model, amount);
    return true;
}

bool pickup_trade_money(model::Model& model, uint32_t amount) {
    if (!model.trade) return false;
    // Both amounts are compared as signed numbers, so a request of 2147483648 or more turns
    // negative and is refused like 0. With 500 offered and 200 wanted, 300 stays in the offer.
    const int32_t wanted = int32_t(amount);
    const int32_t offered = int32_t(model.trade->player.money);
    if (wanted <= 0 || offered < wanted) return false;
    const uint32_t left = uint32_t(offered - wanted);
    model.trade->player.money = left;
    // The offer is held in two places, here and in the trade record; fold_cursor_money_into_trade
    // also writes both when a trade is open.
    model.trade_money = left;
    money_detail::money_put_on_cursor(model, amount);
    return true;
}

bool drop_cursor_money(model::Model& model) {
    if (!money_detail::money_held(model) || !model.cursor_world->full_control) return false;
    model.cursor->payload.reset();
    queue_player_money(model);
    queue_cursor_update(model);
    return true;
}

bool add_trade_money(model::Model& model) { return fold_cursor_money_into_trade(model).has_value(); }

std::optional<uint32_t> fold_cursor_money_into_trade(model::Model& model) {
    const payload::Money* held = money_detail::money_held(model);
    if (!held || held->amount == 0) return std::nullopt;
    // Summed in 64 bits because two 32-bit amounts can exceed 32 bits. With 600 offered, 500 held
    // and a purse of 1000, the total of 1100 is refused and the money stays on the cursor.
    const uint64_t offered = model.trade ? model.trade->player.money : 0;
    const uint64_t total = offered + held->amount;
    if (model.cursor_world->player_money < total) return std::nullopt;
    // The purse is a 64-bit amount but the offer 32-bit: an offer beyond it is refused rather than
    // wrapped to a small one.
    if (total > UINT32_MAX) return std::nullopt;
    // Without an open trade the amount is still stored here and the cursor emptied; the caller
    // then gets 0, which add_trade_money counts as success.
    model.trade_money = uint32_t(total);
    if (model.trade) model.trade->player.money = uint32_t(total);
    model.cursor->payload.reset();
    queue_cursor_update(model);
    return model.trade ? uint32_t(total) : 0;
}

std::string_view coin_icon(uint32_t amount) {
    // Amounts from 2147483648 up turn negative and so get the first icon: 4294967295 reads as -1.
    // An amount of 10 gets the second.
    const int32_t n = int32_t(amount);
    if (n <= 9) return "Interface\\Icons\\INV_Misc_Coin_05";
    if (n <= 99) return "Interface\\Icons\\INV_Misc_Coin_06";
    if (n <= 999) return "Interface\\Icons\\INV_Misc_Coin_03";
    if (n <= 9999) return "Interface\\Icons\\INV_Misc_Coin_04";
    if (n <= 99999) return "Interface\\Icons\\INV_Misc_Coin_01";
    return "Interface\\Icons\\INV_Misc_Coin_02";
}

Step install(lua_State* L) {
    return protect(L, [](lua_State* state) {
        lua_register(state, "GetCursorMoney", &money_detail::get_cursor_money);
        lua_register(state, "CursorHasMoney", &money_detail::cursor_has_money);
        lua_register(state, "PickupPlayerMoney", &money_detail::pickup_player_money_fn);
        lua_register(state, "DropCursorMoney", &money_detail::drop_cursor_money_fn);
        lua_register(state, "AddTradeMoney", &money_detail::add_trade_money_fn);
        lua_register(state, "PickupTradeMoney", &money_detail::pickup_trade_money_fn);
        lua_register(state, "GetCoinIcon", &money_detail::get_coin_icon);
    });
}

}  // namespace quarnel_ui::script::cursor::money

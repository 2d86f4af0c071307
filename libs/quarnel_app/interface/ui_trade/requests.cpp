/*
 * Carries the player's trade actions to the server and answers other players' requests for him,
 * all through the shared TradeSession. drain_trade collects the interface's requests, gathers the
 * optional sources into a TradeDrain and lets handle_requests change the trade and send the
 * commands. answer_trade_request boils the game state down to AnswerFacts, has answer_for decide
 * and carries the decision out, leaving the request pending only while a name is awaited.
 * trim_offer_to_purse compares the purse with its last reading and lowers the gold offer when
 * needed. Without a command channel the local changes still happen.
 */
#include "quarnel_app/interface/ui_trade/requests.hpp"

#include <optional>
#include <utility>

#include "quarnel_app/game/cinematic/cinematic.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/interface/ui_auction/state.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/session/ui_social/state.hpp"
#include "quarnel_app/interface/ui_trade/log.hpp"
#include "quarnel_app/game/ui_unit/tokens.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_trade {

namespace {

using ::quarnel_app::net::ClientCommand;
using Kind = ::quarnel_app::net::ClientCommandKind;

// The interface's trade slots and bag slots go up to 256; the server is left to refuse a trade
// slot past the seventh.
constexpr uint32_t kMaxSlot = 256;

// A send on a closed channel changes nothing: the state is kept as if the command had gone out.
void send(::quarnel_app::net::NetCommands* commands, ClientCommand command) {
    if (commands) (void)commands->send(std::move(command));
}

// Trade slots count from 1 here and go out as a uint8_t of t - 1. The range keeps that cast exact:
// 1 becomes 0 and 256 becomes 255, while 0 or 257 would wrap onto another slot.
bool valid_trade_slot(uint32_t t) { return t >= 1 && t <= kMaxSlot; }

void initiate(const std::string& token, TradeDrain& d) {
    static const target::Selection kNoSelection{};
    // The shared empty selection gives the lookup something to read when there is no selection
    // source.
    const auto guid = ui_unit::player_token_guid(token, d.selection ? *d.selection : kNoSelection, d.group);
    if (!guid) {
        engine::log::info(kLog, "initiate: {} did not resolve to a player guid — nothing sent", engine::log::quoted(token));
        return;
    }
    engine::log::info(kLog, "initiate: {} -> {:x}; sending CMSG_INITIATE_TRADE", engine::log::quoted(token), *guid);
    d.trade->begin(*guid);
    d.trade->owe_named_line(OwedLine{"ERR_INITIATE_TRADE_S", *guid, false});
    // While this is set, answer_for drops other players' requests without a reply, and a refusal
    // such as Busy may owe its line with the partner's name.
    d.trade->initiated = true;
    send(d.commands, ClientCommand::make<Kind::InitiateTrade>(*guid));
}

// The item in the bag slot as the player's side shows it until the server's window arrives; none
// when the place is empty or its item is not in view.
std::optional<TradeItem> local_copy(const TradeItemPlacement& p, const TradeDrain& d) {
    if (!d.player || !d.objects) return std::nullopt;
    // The lookup takes the bag slot less one, so slot 1 is passed as 0, whereas wire_pos in
    // `place` takes the same number unchanged.
    const auto guid = ui_items::slot_guid(*d.player, p.bag, p.bag_slot - 1, *d.objects);
    if (!guid) return std::nullopt;
    const auto* store = d.objects->object(*guid);
    const auto entry = store ? store->fields.object_entry() : std::nullopt;
    if (!entry) return std::nullopt;
    TradeItem item;
    item.entry = *entry;
    // Without a template the copy is still returned, only with its display id left unset.
    if (const auto* info = d.items ? d.items->template_of(*entry, *guid, d.commands) : nullptr)
        item.display_id = info->display_info_id;
    item.count = store->fields.item_stack_count().value_or(1);
    return item;
}

// A bag position without a wire form, or a trade slot out of range, is dropped before the trade
// changes or a command goes out.
void place(const TradeItemPlacement& p, TradeDrain& d) {
    const auto wire = ui_items::wire_pos(p.bag, p.bag_slot);
    if (!wire) {
        engine::log::info(kLog, "set item: slot {} <- bag {}/{} has no wire position — dropped", p.trade_slot, p.bag,
                          p.bag_slot);
        return;
    }
    if (!valid_trade_slot(p.trade_slot)) return;
    // The template is asked for every placed item, so that the server's window finds it cached;
    // only the first seven slots show the copy.
    const std::optional<TradeItem> item = local_copy(p, d);
    // With no copy to show, the slot and the acceptances stay as they are, yet the command below
    // is still sent. Trade slot 8 likewise goes out, as 7, without touching the seven shown
    // places.
    if (item && p.trade_slot <= kTradeSlots) {
        d.trade->player.slots[p.trade_slot - 1] = *item;
        d.trade->withdraw_acceptances();
    }
    engine::log::info(kLog, "set item: slot {} <- bag {}/{} (wire {}/{}); sending CMSG_SET_TRADE_ITEM", p.trade_slot,
                      p.bag, p.bag_slot, wire->bag, wire->slot);
    send(d.commands, ClientCommand::make<Kind::SetTradeItem>(uint8_t(p.trade_slot - 1), wire->bag, wire->slot));
}

// The place is emptied and the command sent even if the slot held nothing, and this too withdraws
// the acceptances.
void remove(uint32_t t, TradeDrain& d) {
    if (!valid_trade_slot(t)) return;
    if (t <= kTradeSlots) {
        d.trade->player.slots[t - 1].reset();
        d.trade->withdraw_acceptances();
    }
    engine::log::info(kLog, "clear item: slot {}; sending CMSG_CLEAR_TRADE_ITEM", t);
    send(d.commands, ClientCommand::make<Kind::ClearTradeItem>(uint8_t(t - 1)));
}

}  // namespace

TradeRequests take_requests(quarnel_ui::script::UiScript& ui) {
    TradeRequests r;
    r.initiates = ui.take_trade_initiates();
    r.accept = ui.take_trade_accept();
    r.unaccept = ui.take_trade_unaccept();
    r.money = ui.take_trade_money();
    r.placements = ui.take_trade_set_items();
    r.removals = ui.take_trade_clear_items();
    r.close = ui.take_trade_close();
    r.begin = ui.take_trade_begin();
    r.cancel = ui.take_trade_cancel();
    return r;
}

// The order decides what is left when one frame holds several requests. Accept together with a
// gold change sends AcceptTrade first, then the new gold withdraws the acceptance locally; accept
// together with unaccept ends unaccepted.
void handle_requests(const TradeRequests& r, TradeDrain& d) {
    TradeSession& trade = *d.trade;
    for (const std::string& token : r.initiates) initiate(token, d);
    if (r.accept && trade.window_open) {
        trade.player_accepted = true;
        send(d.commands, ClientCommand::make<Kind::AcceptTrade>());
    }
    if (r.unaccept && trade.window_open) {
        trade.player_accepted = false;
        send(d.commands, ClientCommand::make<Kind::UnacceptTrade>());
    }
    if (r.money && trade.window_open) {
        trade.player.gold = *r.money;
        trade.withdraw_acceptances();
        engine::log::info(kLog, "set gold: {} copper; sending CMSG_SET_TRADE_GOLD", *r.money);
        send(d.commands, ClientCommand::make<Kind::SetTradeGold>(*r.money));
    }
    // Placements run before removals, so a slot both filled and cleared in the same frame ends up
    // empty. With the window closed both lists are discarded.
    if (trade.window_open) {
        for (const TradeItemPlacement& p : r.placements) place(p, d);
        for (const uint32_t t : r.removals) remove(t, d);
    }
    if (r.close) {
        // CancelTrade is sent only if there is a window or a partner to cancel; a close with
        // neither stays silent towards the server but still runs close_window.
        if (trade.window_open || trade.partner) send(d.commands, ClientCommand::make<Kind::CancelTrade>());
        trade.close_window();
    }
    // Begin and cancel are passed on whatever the trade's state, and change nothing locally.
    if (r.begin) send(d.commands, ClientCommand::make<Kind::BeginTrade>());
    if (r.cancel) send(d.commands, ClientCommand::make<Kind::CancelTrade>());
}

void drain_trade(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                 engine::ResMut<TradeSession> trade, TradeRequestSources sources,
                 engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands) {
    if (!host) return;
    const TradeRequests requests = take_requests((*host).bypass_change_detection());
    // Leaves before trade.edit(), so a frame without requests does not touch the trade.
    if (requests.initiates.empty() && !requests.accept && !requests.unaccept && !requests.money &&
        requests.placements.empty() && requests.removals.empty() && !requests.close && !requests.begin &&
        !requests.cancel)
        return;
    // Kept in this scope because TradeDrain holds only bare pointers: the view must outlive the
    // handle_requests call below.
    std::optional<::quarnel_app::net::Objects> objects;
    if (sources.index) objects.emplace(**sources.index, sources.stores, sources.self_entity);
    TradeDrain d;
    d.trade = &trade.edit();
    d.commands = commands ? &(*commands).bypass_change_detection() : nullptr;
    d.selection = sources.selection ? &**sources.selection : nullptr;
    d.group = sources.group ? &**sources.group : nullptr;
    d.objects = objects ? &*objects : nullptr;
    d.items = sources.items ? &**sources.items : nullptr;
    // Only the first match is taken. If there is none, `player` stays null and placed items get no
    // local copy.
    for (auto [store] : sources.self_fields) {
        d.player = &store.fields;
        break;
    }
    handle_requests(requests, d);
}

// The first matching test wins, so the order is the rule: an ignored requester who is also dead
// gets Ignore, not Busy, and BlockTrades counts only once nothing else has refused. Wait is
// possible only with BlockTrades on.
Answer answer_for(const AnswerFacts& f) {
    if (!f.requester || f.initiated) return Answer::Drop;
    if (f.ignored) return Answer::Ignore;
    if (f.requester->is_dead_or_ghost() || f.cinematic || f.control_lost || f.auction_open) return Answer::Busy;
    if (!f.block_trades) return Answer::Accept;
    return f.name_known ? Answer::Blocked : Answer::Wait;
}

void answer_trade_request(engine::ResMut<TradeSession> trade, engine::Res<BlockTrades> block, AnswerSources sources,
                          engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands,
                          engine::ResMut<ui_action::UiErrorKeys> errors) {
    // The request itself is the pending state: it is looked at again on each run until an answer
    // settles it.
    if (!trade.get().request) return;
    const uint64_t g = *trade.get().request;
    ::quarnel_app::net::NetCommands* out = commands ? &(*commands).bypass_change_detection() : nullptr;
    AnswerFacts facts;
    facts.requester = streamed_player(sources.index ? &**sources.index : nullptr, sources.stores, g);
    facts.initiated = trade.get().initiated;
    facts.ignored = g != 0 && sources.social && (*sources.social)->is_ignored(g);
    facts.cinematic = sources.cinematic && (*sources.cinematic)->is_playing();
    facts.control_lost = sources.player && (*sources.player)->control_lost;
    facts.auction_open = sources.auction && ui_session::NpcSession<ui_auction::AuctionOpen>::npc(**sources.auction);
    facts.block_trades = block->on;
    // Decided twice. `name_known` is still false in this first pass, so Wait here means that
    // BlockTrades refuses and only the name is lacking. If the name is then found, the second pass
    // gives Blocked; any other answer comes out the same both times.
    Answer answer = answer_for(facts);
    // The name is asked for only when the refusal needs it.
    std::optional<std::string> name;
    if (answer == Answer::Wait && sources.names) name = (*sources.names)->resolve(g, out);
    facts.name_known = name.has_value();
    answer = answer_for(facts);
    // The request is kept and all facts are read afresh on the next run, so the answer may change
    // meanwhile: an auction opened while the name is awaited turns Wait into Busy.
    if (answer == Answer::Wait) return;
    TradeSession& t = trade.edit();
    switch (answer) {
        case Answer::Wait: break;
        case Answer::Drop:
            engine::log::info(kLog,
                              "BEGIN_TRADE from {:x} dropped without a reply (own initiate in flight: {}, initiator "
                              "resolved: {})",
                              g, facts.initiated, facts.requester != nullptr);
            t.request.reset();
            break;
        case Answer::Ignore:
            engine::log::info(kLog, "BEGIN_TRADE from an ignored {:x}; sending CMSG_IGNORE_TRADE", g);
            send(out, ClientCommand::make<Kind::IgnoreTrade>());
            t.request.reset();
            break;
        case Answer::Busy:
            engine::log::info(kLog, "BEGIN_TRADE from {:x} refused silently; sending CMSG_BUSY_TRADE", g);
            send(out, ClientCommand::make<Kind::BusyTrade>());
            t.request.reset();
            break;
        case Answer::Accept:
            engine::log::info(kLog, "BEGIN_TRADE from {:x} accepted; sending CMSG_BEGIN_TRADE", g);
            t.begin(g);
            send(out, ClientCommand::make<Kind::BeginTrade>());
            break;
        case Answer::Blocked:
            // The name is present here, because Blocked requires `name_known`, which was set from
            // it.
            engine::log::info(kLog, "BEGIN_TRADE from {} refused by BlockTrades; sending CMSG_BUSY_TRADE", *name);
            send(out, ClientCommand::make<Kind::BusyTrade>());
            t.request.reset();
            errors.edit().push(ui_action::UiError::s("ERR_TRADE_BLOCKED_S", *name));
            break;
    }
}

// With 500 offered, a purse going from 800 to 300 gives 300, while one going from 800 to 600, or
// to exactly 500, gives none. An unchanged purse gives none even if it is below the offer, so only
// a movement of the purse triggers a trim.
std::optional<uint32_t> trimmed_offer(std::optional<uint32_t> before, uint32_t money, const TradeSession& trade) {
    if (!before || *before == money || !trade.window_open || money >= trade.player.gold) return std::nullopt;
    return money;
}

void trim_offer_to_purse(SelfStores self, engine::ResMut<TradeSession> trade,
                         engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands,
                         engine::Local<std::optional<uint32_t>> remembered) {
    std::optional<uint32_t> money;
    for (auto [store] : self) {
        money = store.fields.player_money();
        break;
    }
    // The reading is stored even when it is empty, so after a spell without the player's fields
    // the next one counts as a first reading and trims nothing.
    const std::optional<uint32_t> before = std::exchange(*remembered, money);
    if (!money) return;
    const auto offer = trimmed_offer(before, *money, trade.get());
    if (!offer) return;
    // Same steps as a gold request from the interface: the offer changes, the acceptances fall,
    // and the server is told the new amount. The trade is edited only once there is an offer to
    // lower.
    trade.edit().player.gold = *offer;
    trade.edit().withdraw_acceptances();
    send(commands ? &(*commands).bypass_change_detection() : nullptr, ClientCommand::make<Kind::SetTradeGold>(*offer));
}

}  // namespace quarnel_app::ui_trade

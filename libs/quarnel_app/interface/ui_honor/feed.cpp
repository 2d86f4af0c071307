/*
 * Moves honour statistics into the script host and carries its inspect requests to the server.
 * feed_honor first empties the memo if the interpreter changed, then pushes the player's own
 * figures, then shows or withdraws the held answer for the inspected player, and last handles
 * queued requests. HonorFeedState remembers what was pushed, so an unchanged own record causes
 * neither a push nor an event. Each push comes before its events, so a script handler that reads
 * the statistics finds the new values.
 */
#include "quarnel_app/interface/ui_honor/feed.hpp"

#include <utility>

#include "engine/core/log.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/game/ui_unit/tokens.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_honor {

namespace feed_detail {

constexpr engine::log::Target kLog{"quarnel_app::ui_honor"};

using Kills = std::pair<uint16_t, uint16_t>;  // honourable (low half), dishonourable (high half)

// The player's own statistics: pushed whole on any change; the kills and rank events only for
// what the panel shows them for.
void feed_own(quarnel_ui::script::UiScript& host, const HonorSelf& self, engine::ResMut<HonorFeedState>& state) {
    const auto mine = self.single();
    if (!mine) return;
    const std::optional<OwnHonor> now = own_honor(std::get<0>(*mine).fields);
    if (!now) return;
    // This reference looks into the memo itself, so both flags below have to be worked out before
    // the memo is overwritten; afterwards it would read the new record and no event would fire.
    const std::optional<OwnHonor>& was = state.get().own;
    if (was == now) return;
    // An empty memo raises both events. Otherwise a step from 3 to 4 honourable kills today fires
    // only the kills event, and a change in the lifetime totals alone is pushed without an event.
    const bool kills = !was || was->stats.session_hk != now->stats.session_hk ||
                       was->stats.session_dk != now->stats.session_dk;
    const bool rank = !was || was->pvp_rank != now->pvp_rank || was->stats.rank_bar != now->stats.rank_bar;
    host.set_honor(now->stats);
    state.edit().own = now;
    if (kills) host.fire_event("PLAYER_PVP_KILLS_CHANGED", {});
    if (rank) host.fire_event("PLAYER_PVP_RANK_CHANGED", {});
}

// The GUID of the player the inspect token names; 0 (never a player's) when it names nobody.
uint64_t inspected_guid(const HonorWho& who) {
    static const target::Selection kNoSelection{};
    // The resource holds a token, not a player, so the GUID is worked out again on each call and
    // can change while the token stays the same.
    if (!who.target || !(*who.target)->token) return 0;
    return ui_unit::player_token_guid(*(*who.target)->token, who.selection ? **who.selection : kNoSelection,
                                      who.group ? &**who.group : nullptr)
        .value_or(0);
}

}  // namespace feed_detail

std::optional<OwnHonor> own_honor(const net::ObjectFields& player) {
    const auto today = player.player_session_kills();
    // Today's kills decide whether there is a record at all. A field that falls back to 0 below
    // and arrives later with another value makes the record differ from the memo, so it is pushed
    // then.
    if (!today) return std::nullopt;
    const feed_detail::Kills none{0, 0};
    const auto yesterday = player.player_yesterday_kills().value_or(none);
    const auto this_week = player.player_this_week_kills().value_or(none);
    const auto last_week = player.player_last_week_kills().value_or(none);
    OwnHonor o;
    quarnel_ui::script::pvp::HonorStats& s = o.stats;
    s.session_hk = today->first;
    s.session_dk = today->second;
    s.yesterday_hk = yesterday.first;
    s.yesterday_dk = yesterday.second;
    s.yesterday_contribution = player.player_yesterday_contribution().value_or(0);
    s.this_week_hk = this_week.first;
    s.this_week_contribution = player.player_this_week_contribution().value_or(0);
    s.last_week_hk = last_week.first;
    s.last_week_dk = last_week.second;
    s.last_week_contribution = player.player_last_week_contribution().value_or(0);
    s.last_week_rank = player.player_last_week_rank().value_or(0);
    s.lifetime_hk = player.player_lifetime_honorable_kills().value_or(0);
    s.lifetime_dk = player.player_lifetime_dishonorable_kills().value_or(0);
    s.lifetime_highest_rank = player.player_honor_rank().value_or(0);
    s.rank_bar = player.player_honor_rank_bar().value_or(0);
    o.pvp_rank = player.player_pvp_rank().value_or(0);
    return o;
}

// The answer carries today's kills as one word (honourable in the low half), then the kill pairs of
// yesterday, last week and this week, the lifetime kills, the honour of yesterday, last week and
// this week, and last week's standing; the highest rank leads and the rank progress closes it.
quarnel_ui::script::pvp::InspectHonorStats inspect_view(const quarnel_protocol::messages::pvp::InspectHonorStats& r) {
    quarnel_ui::script::pvp::InspectHonorStats v;
    v.lifetime_highest_rank = r.first_byte;
    // The word holds two 16-bit counts: 0x00020005 gives 5 honourable and 2 dishonourable kills.
    v.today_hk = uint16_t(r.first_word & 0xFFFFu);
    v.today_dk = uint16_t(r.first_word >> 16);
    // Only the first half of each pair is copied, hence the indices 0, 2 and 4.
    v.yesterday_hk = r.shorts[0];
    v.last_week_hk = r.shorts[2];
    v.this_week_hk = r.shorts[4];
    v.lifetime_hk = r.words[0];
    v.lifetime_dk = r.words[1];
    v.yesterday_honor = r.words[2];
    v.last_week_honor = r.words[3];
    v.this_week_honor = r.words[4];
    v.last_week_standing = r.words[5];
    v.rank_bar = r.last_byte;
    return v;
}

void feed_honor(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm, HonorSelf self, HonorWho who,
                engine::ResMut<InspectHonor> held, engine::ResMut<HonorFeedState> state,
                engine::Option<engine::ResMut<net::NetCommands>> commands) {
    using namespace feed_detail;
    if (!vm) return;
    quarnel_ui::script::UiScript& host = **vm;
    // A new session number means an interpreter that has received nothing yet; forgetting what was
    // shown makes the code below push to it again.
    if (const uint64_t session = host.session(); session != state.get().vm) {
        HonorFeedState& memo = state.edit();
        memo.vm = session;
        memo.inspect_shown = false;
        memo.own.reset();
    }

    feed_own(host, self, state);

    const uint64_t target = inspected_guid(who);

    const auto& record = held.get().record;
    if (record && target != 0 && record->player == target) {
        if (!state.get().inspect_shown || state.get().inspect_guid != target) {
            host.set_inspect_honor(inspect_view(*record));
            HonorFeedState& memo = state.edit();
            memo.inspect_shown = true;
            memo.inspect_guid = target;
            host.fire_event("INSPECT_HONOR_UPDATE", {});
        }
    } else {
        // An answer whose player the token no longer names is dropped, so coming back to that
        // player needs a fresh answer from the server.
        if (record) held.edit().record.reset();
        if (state.get().inspect_shown) {
            host.set_inspect_honor(std::nullopt);
            state.edit().inspect_shown = false;
            host.fire_event("INSPECT_HONOR_UPDATE", {});
        }
    }

    // Several requests in one pass lead to at most one message, since the count is only compared
    // with zero.
    if (host.take_inspect_honor_requests() == 0) return;
    if (target == 0) {
        engine::log::debug(kLog, "honor: inspect-honor request with no resolvable target — not sent");
        // Storing "no data" lets the interface ask again once a target resolves.
        host.set_inspect_honor(std::nullopt);
        return;
    }
    engine::log::debug(kLog, "honor: inspect-honor request -> {:#x}", target);
    if (commands)
        (void)(*commands).bypass_change_detection().send(
            net::ClientCommand::make<net::ClientCommandKind::InspectHonorStats>(target));
}

}  // namespace quarnel_app::ui_honor

/*
 * Connects the duel state with the interface in both directions. tick_countdown turns the running
 * countdown into owed chat lines, and feed_duel prints those lines and fires the script events by
 * comparing the state with what it last reported. In the other direction, drain_duel takes the
 * interface's requests and either answers the current duel through its arbiter or passes a target
 * to challenge, which casts the duel spell. Outgoing commands are skipped when there is no
 * channel.
 */
#include "quarnel_app/interface/ui_duel/feed.hpp"

#include <string>
#include <utility>
#include <vector>

#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/interface/ui_duel/streamed_player.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/duel/state.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/strings.hpp"

namespace quarnel_app::ui_duel {

namespace feed_detail {

namespace qnet = ::quarnel_app::net;
using quarnel_ui::script::UiScript;
using quarnel_ui::strings::Arg;

// Dereferences the option unchecked, so callers must return early when there is no script host.
UiScript& host(ScriptHost& vm) { return (*vm).bypass_change_detection(); }

// The chat line of an owed line; none when its global string is missing or fills to nothing.
std::optional<ui_action::Shown> line_of(const UiScript& ui, const OwedLine& owed) {
    std::optional<std::string> text;
    if (owed.kind == OwedLine::Kind::Countdown) {
        const Arg args[] = {Arg::I(owed.seconds)};
        text = ui_chat::feed::keyed(ui, "DUEL_COUNTDOWN", args);
    } else {
        const Arg args[] = {Arg::S(owed.first), Arg::S(owed.second)};
        text = ui_chat::feed::keyed(ui, owed.winner_kind == 0 ? "DUEL_WINNER_KNOCKOUT" : "DUEL_WINNER_RETREAT", args);
    }
    if (!text) return std::nullopt;
    return ui_action::Shown{std::move(*text), nullptr, ui_action::MsgKind::Chat};
}

// A player guid is nonzero with its top 16 bits clear: 0x1234 passes, while 0x0001000000000000
// does not.
constexpr bool is_player_guid(uint64_t guid) { return guid != 0 && (guid >> 48) == 0; }

}  // namespace feed_detail

// The first line is owed on the frame the countdown appears, later ones each time the timer
// completes. Starting from 3 seconds, lines for 3, 2 and 1 are queued; after the last,
// seconds_left is 0 and the countdown is removed.
void tick_countdown(engine::Option<engine::Res<engine::FrameTime>> time, engine::ResMut<DuelState> duel,
                    engine::Local<bool> started) {
    bool& shown_first = *started;
    // Also covers a countdown removed elsewhere: resetting the flag lets the next one show its
    // first line at once.
    if (!duel.get().countdown) {
        shown_first = false;
        return;
    }
    if (!shown_first) {
        shown_first = true;
    } else {
        // Without a frame time the step is 0, so the timer does not advance.
        const double step = time ? (*time)->delta_secs_f64() : 0.0;
        if (!duel.edit().countdown->tick(step)) return;
    }
    DuelState& s = duel.edit();
    s.owed.push_back(OwedLine::countdown(s.seconds_left));
    // The guard stops the count at zero; a countdown that starts at 0 still queues one line and
    // then ends.
    if (s.seconds_left > 0) --s.seconds_left;
    if (s.seconds_left == 0) {
        s.countdown.reset();
        shown_first = false;
    }
}

void feed_duel(ScriptHost vm, engine::ResMut<DuelState> duel, Names names, Commands commands,
               ui_action::MessageSink sink, engine::Local<ui_script::VmMemo<FedDuel>> memo) {
    using namespace feed_detail;
    if (!vm) return;
    UiScript& ui = host(vm);
    FedDuel& fed = memo->get(ui);
    if (!duel.get().owed.empty()) {
        // Takes the list and leaves an empty one, so no line is shown twice. Lines owed while
        // there is no script host stay queued, because the function returned earlier.
        std::vector<OwedLine> owed = std::exchange(duel.edit().owed, {});
        ui_action::show_messages_of(ui, sink, kTag, owed, [&](const OwedLine& line) { return line_of(ui, line); });
    }
    if (duel.get().request_owed && names) {
        qnet::NetCommands* channel = commands ? &(*commands).edit() : nullptr;
        // While the requester's name is not resolved, request_owed stays set and this is tried
        // again on the next frame; the event fires only with a name.
        if (auto name = (*names)->resolve_unit(duel.get().requester, nullptr, channel)) {
            ui.fire_event("DUEL_REQUESTED", {quarnel_ui::script::types::ScriptValue(std::move(*name))});
            duel.edit().request_owed = false;
        }
    }
    const DuelState& s = duel.get();
    // Fires only on the change from a known arbiter to 0. Later frames with arbiter 0 find
    // duel_known already false and stay silent.
    if (s.arbiter == 0 && fed.duel_known) ui.fire_event("DUEL_FINISHED", {});
    fed.duel_known = s.arbiter != 0;
    // Remembering the last reported side gives one event per crossing, not one per frame.
    if (s.out_of_bounds != fed.out_of_bounds) {
        fed.out_of_bounds = s.out_of_bounds;
        ui.fire_event(s.out_of_bounds ? "DUEL_OUTOFBOUNDS" : "DUEL_INBOUNDS", {});
    }
}

void challenge(bool found, uint64_t target, bool own_known, uint64_t own, const ::quarnel_app::net::GuidIndex* index,
               const ui_action::Spells* spells, const ui_action::PlayerActions* actions,
               ::quarnel_app::net::NetCommands* commands) {
    using namespace feed_detail;
    // An unknown own guid skips only the self check; the other conditions still apply.
    if (!found || target == 0 || (own_known && target == own)) return;
    if (!is_player_guid(target) || !index || index->map.empty() || !index->find(target) || !spells) return;
    if (!actions) return;
    // Casts the first known spell whose first effect is the duel effect, then stops, so one
    // request sends at most one cast. Spells without a catalogue row are passed over.
    for (const uint32_t spell : actions->known_spells) {
        const auto* row = spells->get(spell);
        if (!row || row->effect_kinds[0] != kDuelEffect) continue;
        if (commands)
            (void)commands->send(
                qnet::ClientCommand::make<qnet::ClientCommandKind::CastSpell>(spell, std::optional<uint64_t>(target)));
        return;
    }
}

void drain_duel(ScriptHost vm, engine::Res<DuelState> duel, engine::Option<engine::Res<ui_action::Spells>> spells,
                engine::Option<engine::Res<ui_action::PlayerActions>> actions,
                engine::Option<engine::Res<target::Selection>> selection, Index index, OwnGuid own, Names names,
                Commands commands) {
    using namespace feed_detail;
    using Kind = quarnel_ui::script::duel::DuelRequest::Kind;
    if (!vm) return;
    // Taking the requests empties the queue before anything is checked, so a request that cannot
    // be carried out now is dropped, not retried.
    const std::vector<quarnel_ui::script::duel::DuelRequest> requests = host(vm).take_duel_requests();
    if (requests.empty()) return;
    qnet::NetCommands* channel = commands ? &(*commands).edit() : nullptr;
    const auto mine = own.single();
    const std::optional<uint64_t> own_guid = mine ? std::optional(std::get<0>(*mine).value) : std::nullopt;
    const qnet::GuidIndex* guids = index ? &(*index).get() : nullptr;
    const ui_action::Spells* catalog = spells ? &(*spells).get() : nullptr;
    const ui_action::PlayerActions* known = actions ? &(*actions).get() : nullptr;
    const uint64_t arbiter = duel.get().arbiter;
    for (const auto& request : requests) {
        std::optional<uint64_t> target;
        switch (request.kind) {
            case Kind::Accept:
            case Kind::Cancel:
                // Arbiter 0 means there is no duel to answer. The continue statements in this case
                // go to the next request, so an answer never reaches challenge below.
                if (arbiter == 0 || !channel) continue;
                if (request.kind == Kind::Accept)
                    (void)channel->send(qnet::ClientCommand::make<qnet::ClientCommandKind::DuelAccepted>(arbiter));
                else
                    (void)channel->send(qnet::ClientCommand::make<qnet::ClientCommandKind::DuelCancelled>(arbiter));
                continue;
            case Kind::Start:
                if (guids && names) target = streamed_player_named(request.text, *guids, **names);
                break;
            case Kind::StartUnit:
                // Only these two unit names are understood; any other leaves the target empty and
                // challenge returns at once. "player" resolves to the own guid, which challenge
                // refuses.
                if (request.text == "target") target = selection ? (*selection)->target : std::nullopt;
                else if (request.text == "player") target = own_guid;
                break;
        }
        // The optionals are split into a flag and a value, with 0 as filler when empty; challenge
        // tests the flags before it relies on the values.
        challenge(target.has_value(), target.value_or(0), own_guid.has_value(), own_guid.value_or(0), guids, catalog,
                  known, channel);
    }
}

}  // namespace quarnel_app::ui_duel

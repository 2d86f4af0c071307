/*
 * Turns queued cast bar edges into the interface's SPELLCAST events. The feed first publishes
 * whether the player is casting, then takes the whole queue, and for each edge edge_event picks
 * the event name and arguments, with spell rows supplying labels and channel rules. An edge may
 * yield no event, in which case it is traced if tracing is on and otherwise dropped.
 */
#include "quarnel_app/interface/ui_cast/feed.hpp"

#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "quarnel_app/session/net/clock.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_chat/frames.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_cast {

namespace feed_detail {

constexpr engine::log::Target kLog{"quarnel_app::ui_cast"};
using Kind = CastBarEdge::Kind;
using quarnel_formats::spells::SpellDisplay;

const SpellDisplay* row_of(const ui_action::Spells* spells, uint32_t spell) {
    return spells ? spells->get(spell) : nullptr;
}

// A missing row or a hidden name gives an empty text, and the cast bar still starts. This differs
// from channel_label, where a missing row means no bar at all.
std::string start_name(const SpellDisplay* row) {
    if (!row || (row->attributes_ex3 & kHidesCastName) != 0) return {};
    return row->name;
}

// The channel bar's label, none when the channel shows no bar.
std::optional<std::string> channel_label(const CastBarEdge& edge, const SpellDisplay* row,
                                         const quarnel_ui::script::UiScript& host) {
    // Each of these conditions suppresses the bar: a zero duration, no spell row, or the flag
    // against a channel bar. They are tested before any label is chosen.
    if (edge.ms == 0 || !row || (row->attributes_ex3 & kNoChannelBar) != 0) return std::nullopt;
    // A flagged channel shows its spell's own name and the others share the interface's word for
    // channeling. If that word is undefined the label is empty, but the bar still appears.
    if ((row->attributes_ex & kChannelNamed) != 0) return row->name;
    return ui_chat::frames::global_text(host, "CHANNELING").value_or(std::string{});
}

void trace_channel(const CastBarEdge& edge, const std::optional<BarEvent>& event) {
    if (!quarnel_app::net::cast_trace()) return;
    switch (edge.kind) {
        case Kind::ChannelStart:
            // The label is read from args[1] as a string, which relies on edge_event putting the
            // duration first and the label second. Changing that order there means changing it
            // here.
            if (event)
                engine::log::info(kLog, "cast-trace: CHANNEL_START — spell {} {}ms, bar label {:?}", edge.spell, edge.ms,
                                  std::get<std::string>(event->args[1].value));
            else  // the other program's code address is left out of the gate's name
                engine::log::info(kLog,
                                  "cast-trace: CHANNEL_START — spell {} {}ms, NO BAR (gate: zero duration, no "
                                  "Spell.dbc row, or AttributesEx3 & 0x2000)",
                                  edge.spell, edge.ms);
            break;
        case Kind::ChannelUpdate:
            if (edge.ms > 0)
                engine::log::info(kLog, "cast-trace: CHANNEL_UPDATE — {}ms left", edge.ms);
            else
                engine::log::info(kLog, "cast-trace: CHANNEL_STOP — update 0, the channel is over");
            break;
        default: break;
    }
}

}  // namespace feed_detail

// Any one source is enough: an auto-repeating spell, a cast still pending at the given time, a
// queued spell, or the player's own entity in the casting set. The cheap checks come first, and
// the entity lookup needs the player's guid to be known.
bool CastingFacts::player_casting(Instant now) const {
    if (auto_repeat->spell) return true;
    if (pending->current(now)) return true;
    // A queued spell of 0 counts as none, just like an empty value.
    if (queued->spell.value_or(0) != 0) return true;
    if (!self || !guids || !(*self)->guid) return false;
    const auto me = (*guids)->find(*(*self)->guid);
    return me && casting.contains(*me);
}

// Durations are widened to 64 bits for the script arguments. The result is empty when a channel
// has no bar to show.
std::optional<BarEvent> edge_event(const CastBarEdge& edge, const ui_action::Spells* spells,
                                   const quarnel_ui::script::UiScript& host) {
    using namespace feed_detail;
    switch (edge.kind) {
        case Kind::Start:
            return BarEvent{"SPELLCAST_START", {start_name(row_of(spells, edge.spell)), int64_t{edge.ms}}};
        case Kind::Stop: return BarEvent{"SPELLCAST_STOP", {}};
        case Kind::Failed: return BarEvent{"SPELLCAST_FAILED", {}};
        case Kind::Interrupted: return BarEvent{"SPELLCAST_INTERRUPTED", {}};
        case Kind::Delayed: return BarEvent{"SPELLCAST_DELAYED", {int64_t{edge.ms}}};
        case Kind::ChannelStart: {
            auto label = channel_label(edge, row_of(spells, edge.spell), host);
            if (!label) return std::nullopt;
            return BarEvent{"SPELLCAST_CHANNEL_START", {int64_t{edge.ms}, std::move(*label)}};
        }
        case Kind::ChannelUpdate:
            // An update with no time left is the end of the channel: 0 ms gives the stop event,
            // while 1500 ms gives an update carrying 1500.
            if (edge.ms == 0) return BarEvent{"SPELLCAST_CHANNEL_STOP", {}};
            return BarEvent{"SPELLCAST_CHANNEL_UPDATE", {int64_t{edge.ms}}};
    }
    return std::nullopt;
}

void feed_cast_bar(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm,
                   engine::ResMut<CastBarFeed> feed, engine::Option<engine::Res<ui_action::Spells>> spells,
                   CastingFacts facts) {
    if (!vm) return;
    quarnel_ui::script::UiScript& host = (*vm).edit();
    // Set before the check for an empty queue, so the casting state stays current in frames
    // without edges.
    host.set_casting(facts.player_casting(std::chrono::steady_clock::now()));
    if (feed.get().edges.empty()) return;
    const ui_action::Spells* table = spells ? &**spells : nullptr;
    // Taken first: an event's handlers may run code that queues further edges for the next frame.
    const std::vector<CastBarEdge> edges = std::exchange(feed->edges, {});
    for (const CastBarEdge& edge : edges) {
        std::optional<BarEvent> event = edge_event(edge, table, host);
        // Traced before the event is fired, because firing moves the name and arguments out. An
        // edge without an event is traced too, which is how a suppressed channel bar shows up in
        // the log.
        feed_detail::trace_channel(edge, event);
        if (event) host.fire_event(std::move(event->name), std::move(event->args));
    }
}

}  // namespace quarnel_app::ui_cast

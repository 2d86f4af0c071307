// The bridge's one outbound system. The work is done by `publish`, which returns what the frame
// emits; the system itself only gathers its news (pending map changes, a changed zone) and hands the
// result to the sink, so that everything short of the sink can be run and read back alone.
#include "quarnel_app/tools/webbridge/frame.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/area/zone_events.hpp"
#include "quarnel_app/game/ui_chat/event.hpp"
#include "quarnel_app/interface/ui_chat/frames.hpp"
#include "quarnel_app/tools/webbridge/sink.hpp"
#include "quarnel_ui/script/unit/state.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::webbridge {

// Unity batches share one translation unit per few files: the steps keep a namespace of their own.
namespace frame_steps {
namespace {

using Clock = spell::inflight::Clock;

// The frame rate a positive setting is held to: at least one frame in ten seconds, at most 120 a second.
constexpr float kMinRate = 0.1f, kMaxRate = 120.0f;

// `state` views a string literal returned by `state_name`, so a Session can be copied and kept
// freely. The memo still stores its own std::string of it.
struct Session {
    std::string_view state;
    bool connected = false;
};

// An absent state resource reads as Login, and an absent net resource reads as not connected, so a
// session record can be built before either resource exists.
Session session_of(const BridgeReadout& r) {
    const auto state = r.state ? r.state->current : char_select::ClientState::Login;
    return Session{state_name(state), r.net && r.net->state == 1};
}

// Absence is kept apart from id 0: without the map resource the result is empty, while a map whose
// id is 0 is still a map.
std::optional<uint32_t> shown_map(const BridgeReadout& r) {
    if (!r.map) return std::nullopt;
    return r.map->id;
}

PlainValue session_record(const Session& s) {
    return PlainValue(PlainValue::Map{{"state", std::string(s.state)}, {"connected", s.connected}});
}

// The "id" key is present in both cases. With no map its value is Null, so a reader need not test
// for the key itself.
PlainValue map_record(std::optional<uint32_t> map) {
    return PlainValue(PlainValue::Map{{"id", map ? PlainValue(double(*map)) : PlainValue()}});
}

// `event` is the full event name and "kind" is cut from it: "CHAT_MSG_SAY" gives "SAY". The
// sender's guid travels as text because a double holds integers exactly only up to 2^53; guid 0
// means no sender and becomes Null.
PlainValue chat_record(const ui_chat::event::ChatEvent& line, std::string_view event) {
    return PlainValue(PlainValue::Map{
        {"event", std::string(event)},
        {"kind", std::string(chat_kind_text(event))},
        {"text", line.text},
        {"sender", line.sender},
        {"senderGuid", line.sender_guid != 0 ? PlainValue(snapshot::guid_text(line.sender_guid)) : PlainValue()},
        {"language", line.language},
        {"channel", line.channel},
        {"channelNumber", double(line.channel_number)},
        {"target", line.target},
        {"flag", line.flags},
    });
}

// The chat kind's event name; none for a line without a kind (or one past the table).
std::optional<std::string_view> chat_event_name(const ui_chat::event::ChatEvent& line) {
    // The kind is tested before it is dereferenced, and its range before it reaches `event_name`.
    // An empty result makes `publish` drop the line.
    if (!line.kind || size_t(*line.kind) >= ui_chat::event::kEventNames.size()) return std::nullopt;
    return ui_chat::event::event_name(*line.kind);
}

// Named with an empty set forwards nothing, the same outcome as Off.
bool forwards(const EventFilter& filter, const std::string& name) {
    switch (filter.kind) {
        case EventFilter::Kind::All: return true;
        case EventFilter::Kind::Named: return filter.names.contains(name);
        case EventFilter::Kind::Off: break;
    }
    return false;
}

// Steps 4 to 6: the change notifications.
void announce_changes(const BridgeReadout& r, BridgeMemo& memo, const FrameNews& news, FrameOutput& out) {
    const Session session = session_of(r);
    // `last_connected` starts empty, so the first attached frame announces the session even if it
    // is plain "login" and not connected. After that an event goes out only when one of the two
    // values differs from the last one announced.
    if (!memo.last_connected || *memo.last_connected != session.connected || memo.last_state != session.state) {
        memo.last_state = std::string(session.state);
        memo.last_connected = session.connected;
        out.events.emplace_back("state", session_record(session));
    }
    const auto map = shown_map(r);
    // Three things trigger a map event: a pending change message, even if the id is the same as
    // before; a map appearing or disappearing; and a different id. If there has never been a map
    // and no message is pending, nothing is sent.
    if (news.map_changed || memo.map_sent != map.has_value() || (map && memo.map_id != *map)) {
        memo.map_sent = map.has_value();
        memo.map_id = map.value_or(0);
        out.events.emplace_back("map", map_record(map));
    }
    // A zone with id 0 is not announced and leaves `zone_sent` as it is, so a pending announcement
    // waits for a real id. `seq` is still 0 here on the first frame because `publish` counts it
    // later; that makes the first attached frame announce the zone whatever `zone_sent` says.
    if (news.zone && news.zone->zone_id != 0 && (memo.seq == 0 || !memo.zone_sent)) {
        memo.zone_sent = true;
        out.events.emplace_back("zone", snapshot::zone_payload(*news.zone));
    }
}

// Step 9: whether a frame is due now; moves the next frame's time on when it is.
bool frame_due(const BridgeConfig& config, BridgeMemo& memo, double now) {
    const float rate = config.frame_rate;
    // Written as a negation so that a NaN rate also lands here and never reaches the clamp.
    if (!(rate > 0.0f)) return true;
    if (memo.next_frame_at > now) return false;
    // The next time is counted from now, not from the time that was due, so a stall is not
    // followed by a burst of catch-up frames. At rate 20 the gap is 0.05 s: with engine frames at
    // 0, 0.03, 0.06, 0.09 and 0.12, snapshots fall at 0, 0.06 and 0.12. A rate of 0.01 is raised
    // to 0.1, one snapshot in ten seconds.
    memo.next_frame_at = now + 1.0 / double(std::clamp(rate, kMinRate, kMaxRate));
    return true;
}

// The own character's record; Null without the player's control state or without exactly one own
// entity.
PlainValue self_record(const BridgeReadout& r, Clock::time_point now) {
    if (!r.player) return PlainValue();
    const auto own = r.own.single();
    if (!own) return PlainValue();
    const auto& [store, movement, mount] = *own;
    const snapshot::RowTables tables = r.tables();
    // The guid comes from its own resource, not from the entity. If that resource is absent or
    // still empty, the record is built with guid 0 instead of being left out.
    const uint64_t guid = r.self_guid ? r.self_guid->guid.value_or(0) : 0;
    const auto view = snapshot::unit_view(tables, guid, store, 0);
    PlainValue::Map m = snapshot::unit_fields(guid, snapshot::EntityKind::Player, view, movement, std::nullopt);
    const player::Player& p = (*r.player).get();
    m.emplace_back("pos", snapshot::served_position(p.position));
    m.emplace_back("facing", reduced_facing(p.facing));
    m.emplace_back("mounted", mount != nullptr);
    m.emplace_back("casting",
                   snapshot::spell_payload(r.pending_cast ? r.pending_cast->current(now) : std::nullopt));
    std::optional<uint32_t> channel;
    if (r.channel) {
        // A channel that ends exactly at `now` already counts as over. `now` is the same instant
        // the pending cast was asked about, so both fields describe one moment.
        if (const auto& c = r.channel->channel; c && c->end > now) channel = c->spell;
    }
    m.emplace_back("channeling", snapshot::spell_payload(channel));
    return PlainValue(std::move(m));
}

// `target` stays Null unless `list_units` finds a selected entity.
struct Listed {
    PlainValue units;
    PlainValue target;
};

// The nearby units, nearest first, and the selection's record wherever it stands.
Listed list_units(const BridgeReadout& r, const BridgeConfig& config) {
    using Item = OthersQuery::Item;
    // `items` and `candidates` run in parallel: a pick's index into one is used on the other. Both
    // must be filled in the same pass, with no entry skipped or reordered in just one of them.
    std::vector<Item> items;
    std::vector<snapshot::nearby::Candidate> candidates;
    for (auto item : r.others) {
        candidates.push_back({std::get<0>(item).value, std::get<2>(item).translation});
        items.push_back(item);
    }
    std::optional<glm::vec3> player;
    if (r.player) player = r.player->position;
    const std::optional<uint64_t> selected = r.selection ? r.selection->target : std::nullopt;
    // Distances are compared squared, so the radius is squared too: 60 yards become 3600. The
    // square root is taken only for the rows that are built.
    const auto choice = snapshot::nearby::select(candidates, player, config.nearby_radius * config.nearby_radius,
                                                 config.nearby_limit, selected);

    const auto own = r.own.single();
    // Null when there is not exactly one own entity; the rows are then built without the player's
    // store.
    const net::ObjectStore* own_store = own ? &std::get<0>(*own) : nullptr;
    const auto row = [&](const snapshot::nearby::Pick& pick) {
        const auto& [guid, entity, transform, store, movement] = items[pick.index];
        return r.unit_row(guid.value, entity, transform, store, movement, own_store, std::sqrt(pick.distance_sq));
    };
    Listed out;
    PlainValue::List units;
    units.reserve(choice.chosen.size());
    bool target_listed = false;
    for (const auto& pick : choice.chosen) {
        units.push_back(row(pick));
        if (choice.selected && choice.selected->index == pick.index) {
            // The row just built is copied, so the target and its entry in `units` agree and the
            // row is not built twice.
            out.target = units.back();
            target_listed = true;
        }
    }
    // The selection was not among the chosen units, so it gets a row of its own here and does not
    // appear in `units`.
    if (choice.selected && !target_listed) out.target = row(*choice.selected);
    out.units = PlainValue(std::move(units));
    return out;
}

}  // namespace
}  // namespace frame_steps

// The result borrows pointers into the readout's resources, null for each absent one. Use it
// within the current system run and don't store it.
snapshot::RowTables BridgeReadout::tables() const {
    return snapshot::RowTables{
        .names = names ? &(*names).get() : nullptr,
        .factions = factions ? &(*factions).get() : nullptr,
        .reputations = reputations ? &(*reputations).get() : nullptr,
        .classes = classes ? &classes->table : nullptr,
    };
}

PlainValue BridgeReadout::unit_row(uint64_t guid, const net::NetEntity& entity, const engine::Transform& transform,
                                   const net::ObjectStore* store, const creature_anim::MovementState* movement,
                                   const net::ObjectStore* own_store, float distance) const {
    return snapshot::unit_row(tables(), guid, entity, transform, store, movement, own_store, distance);
}

std::string_view state_name(char_select::ClientState state) {
    switch (state) {
        case char_select::ClientState::Login: return "login";
        case char_select::ClientState::CharSelect: return "charselect";
        case char_select::ClientState::CharCreate: return "charcreate";
        case char_select::ClientState::InWorld: return "inworld";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new state is not handled.
    return "login";
}

// The result is a view into the argument, so it must not outlive the caller's string;
// `chat_record` copies it at once.
std::string_view chat_kind_text(std::string_view event_name) {
    constexpr std::string_view kPrefix = "CHAT_MSG_";
    return event_name.starts_with(kPrefix) ? event_name.substr(kPrefix.size()) : event_name;
}

double reduced_facing(float facing) {
    constexpr double kTurn = 2.0 * std::numbers::pi;
    // fmod keeps the sign of the facing, hence the added turn below: -1.5708 becomes 4.7124, while
    // 7.0 becomes about 0.7168.
    double r = std::fmod(double(facing), kTurn);
    if (r < 0.0) r += kTurn;
    // A tiny negative remainder rounds up to a whole turn, which lies outside the range.
    return r >= kTurn ? 0.0 : r;
}

// The memo is const here: counting and pacing belong to `publish`, so building a frame on its own
// does not advance `seq`. All ten keys are written each time, with Null where there is nothing to
// tell.
PlainValue build_frame(const BridgeReadout& r, const BridgeConfig& config, const BridgeMemo& memo,
                       const area::ZoneInfo* zone) {
    const auto now = spell::inflight::Clock::now();
    PlainValue::Map frame;
    frame.reserve(10);
    frame.emplace_back("v", 2.0);
    frame.emplace_back("seq", double(memo.seq));
    frame.emplace_back("t", r.time ? r.time->elapsed_secs_f64() : 0.0);
    frame.emplace_back("session", frame_steps::session_record(frame_steps::session_of(r)));
    frame.emplace_back("map", frame_steps::map_record(frame_steps::shown_map(r)));
    frame.emplace_back("zone", zone && zone->zone_id != 0 ? snapshot::zone_payload(*zone) : PlainValue());
    frame.emplace_back("self", frame_steps::self_record(r, now));
    // One pass yields both the target and the units. It runs before either key is written because
    // "target" comes ahead of "units" in the record.
    frame_steps::Listed listed = frame_steps::list_units(r, config);
    frame.emplace_back("target", std::move(listed.target));
    std::optional<uint64_t> hovered = r.hovered ? r.hovered->unit : std::nullopt;
    frame.emplace_back("hover", hovered ? PlainValue(PlainValue::Map{{"guid", snapshot::guid_text(*hovered)}})
                                        : PlainValue());
    frame.emplace_back("units", std::move(listed.units));
    return PlainValue(std::move(frame));
}

FrameOutput publish(const BridgeReadout& readout, const BridgeConfig& config, BridgeMemo& memo, BridgeOutbox& outbox,
                    quarnel_ui::script::UiScript* host, ui_chat::frames::ChatWindows* chat, const FrameNews& news) {
    // Step 1: take everything queued for the bridge, attached or not, so nothing piles up.
    std::vector<ui_chat::event::ChatEvent> lines;
    if (chat) lines = std::exchange(chat->captured, {});
    std::vector<quarnel_ui::script::UiScript::TappedEvent> tapped;
    if (host) tapped = host->take_tapped_events();
    auto queued = std::exchange(outbox.events, {});
    // A zone change is remembered until it has been announced, detached frames included.
    if (news.zone_changed) memo.zone_sent = false;

    FrameOutput out;
    // Everything taken above is discarded while detached, so a harness that attaches later gets no
    // backlog. The last announced state and map are left untouched.
    if (!memo.attached) return out;

    // Event order is fixed here: the outbox first, then change notifications, chat lines and
    // tapped interface events.
    out.events = std::move(queued);
    frame_steps::announce_changes(readout, memo, news, out);
    for (const auto& line : lines) {
        if (const auto event = frame_steps::chat_event_name(line)) out.events.emplace_back("chat", frame_steps::chat_record(line, *event));
    }
    for (auto& [name, args] : tapped) {
        if (!frame_steps::forwards(config.event_filter, name)) continue;
        PlainValue::List plain;
        plain.reserve(args.size());
        for (const auto& arg : args) plain.push_back(PlainValue::from(arg));
        out.events.emplace_back("event", PlainValue(PlainValue::Map{{"name", name}, {"args", std::move(plain)}}));
    }

    const double now = readout.time ? readout.time->elapsed_secs_f64() : 0.0;
    // Pacing holds back only the snapshot; the events gathered so far go out on every attached
    // frame.
    if (!frame_steps::frame_due(config, memo, now)) return out;
    // Counted before the build, so the first snapshot carries 1. It must also stay after
    // `announce_changes`, which relies on 0 meaning that no snapshot has been published.
    ++memo.seq;
    out.frame = build_frame(readout, config, memo, news.zone);
    return out;
}

FrameOutput collect_frame(const BridgeReadout& readout, const BridgeConfig& config, engine::ResMut<BridgeMemo>& memo,
                          engine::ResMut<BridgeOutbox>& outbox, HostParam& host, ChatParam& chat, const ZoneParam& zone,
                          MapChanges& map_changes) {
    FrameNews news;
    if (map_changes) {
        // Must be read before the messages are marked as read, or the flag would be lost. Several
        // pending changes collapse into one flag, since the event carries only the current map.
        news.map_changed = !(*map_changes).is_empty();
        (*map_changes).mark_all_read();
    }
    if (zone) {
        news.zone = &(*zone).get();
        news.zone_changed = (*zone).is_changed();
    }
    // Only touch the chat windows when they hold something, so that their change tick means a change.
    ui_chat::frames::ChatWindows* windows = chat && !(*chat).get().captured.empty() ? &(*chat).edit() : nullptr;
    // `news.zone` and the host and window pointers are borrowed for this call only; `publish`
    // keeps none of them in the memo.
    return publish(readout, config, memo.edit(), outbox.edit(), host ? &(*host).edit() : nullptr, windows, news);
}

void publish_frame(BridgeReadout readout, engine::Res<BridgeConfig> config, engine::ResMut<BridgeMemo> memo,
                   engine::ResMut<BridgeOutbox> outbox, HostParam host, ChatParam chat, ZoneParam zone,
                   MapChanges map_changes) {
    const FrameOutput out = collect_frame(readout, *config, memo, outbox, host, chat, zone, map_changes);
    for (const auto& [name, value] : out.events) sink::imp::emit_event(name, value);
    // The snapshot follows the events, so a reader learns of a new state, map or zone before the
    // frame that shows it.
    if (out.frame) sink::imp::emit_frame(*out.frame);
}

engine::SystemConfigs make_publish_frame() {
    return engine::system<&publish_frame>("webbridge::publish_frame");
}

}  // namespace quarnel_app::webbridge

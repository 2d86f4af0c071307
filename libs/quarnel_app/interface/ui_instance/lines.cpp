/*
 * Turns raid lockout messages into chat lines and decides whether the interface may offer to reset
 * instances. track_instance_state records in InstanceState which party dungeon was left and when;
 * feed_instance prints the waiting lines and passes the map's instance type and the result of
 * can_reset_instances to the interface. drain_instance carries reset requests the other way, to
 * the server. The map catalogue can be missing, and then no map counts as a party dungeon when
 * leaves are tracked.
 */
#include "quarnel_app/interface/ui_instance/lines.hpp"

#include <chrono>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/game/ui_chat/event.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_formats/world_tables.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/strings.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace quarnel_app::ui_instance {

namespace {

namespace qnet = ::quarnel_app::net;

constexpr std::string_view kDebugPrefix = "(Debug-Only Lock Notice) ";

const quarnel_formats::maps::MapCatalog* catalog_of(const MapCatalogs& catalog) {
    return catalog ? (*catalog)->catalog.get() : nullptr;
}

uint64_t now_secs(const engine::RealTime& clock) {
    return uint64_t(std::chrono::duration_cast<std::chrono::seconds>(clock.elapsed()).count());
}

bool is_party_dungeon(const quarnel_formats::maps::MapCatalog* catalog, uint32_t map) {
    return catalog && catalog->is_party_dungeon(map);
}

}  // namespace

std::optional<LockoutLine> raid_instance_line(const quarnel_protocol::messages::progression::RaidInstanceMessage& m) {
    LockoutLine line;
    line.map = m.map;
    // Uses one number both as the text's argument and as the count that picks the plural form,
    // then returns a copy of the line.
    const auto counted = [&](std::string_view key, uint32_t count) {
        line.key = key;
        line.args = {count};
        line.plural = true;
        line.count = count;
        return line;
    };
    switch (m.message_type) {
        // Integer division drops the rest: 5400 seconds read as 1 hour.
        case 1: return counted("RAID_INSTANCE_WARNING_HOURS", m.time / 3600);
        case 2: return counted("RAID_INSTANCE_WARNING_MIN", m.time / 60);
        case 3: return counted("RAID_INSTANCE_WARNING_MIN_SOON", m.time / 60);
        case 4:
            line.key = "RAID_INSTANCE_WELCOME";
            // Each part takes what the larger unit left: 93784 seconds give 1 day, 2 hours and 3
            // minutes, and the last 4 seconds are dropped.
            line.args = {m.time / 86400, (m.time % 86400) / 3600, (m.time % 3600) / 60};
            return line;
        default:  // the words on how the other program handles the type are left out
            engine::log::debug("ui_instance: SMSG_RAID_INSTANCE_MESSAGE type {} has no template — silent", m.message_type);
            return std::nullopt;
    }
}

std::optional<std::string> lockout_text(const LockoutLine& line, const GlobalLookup& global,
                                        const quarnel_formats::maps::MapCatalog* catalog) {
    const std::optional<std::int64_t> count = line.plural ? std::optional<std::int64_t>(line.count) : std::nullopt;
    const std::optional<std::string> tmpl = quarnel_ui::strings::plural(line.key, count, global);
    if (!tmpl) return std::nullopt;
    std::vector<quarnel_ui::strings::Arg> args;
    // The map name goes in before the numbers. An unknown or empty name is replaced by the map id
    // in digits.
    if (line.map) {
        const std::optional<std::string_view> name = catalog ? catalog->name(*line.map) : std::nullopt;
        args.emplace_back(name && !name->empty() ? std::string(*name) : fmt::format("{}", *line.map));
    }
    for (const uint32_t v : line.args) args.emplace_back(std::int64_t(v));
    std::string text = quarnel_ui::strings::fill(*tmpl, args);
    // Tested before the debug prefix is added; otherwise an empty text would become a line holding
    // only the prefix.
    if (text.empty()) return std::nullopt;
    if (line.debug_notice) text.insert(0, kDebugPrefix);
    return text;
}

bool can_reset_instances(const InstanceState& state, std::optional<uint32_t> current,
                         const quarnel_formats::maps::MapCatalog* catalog, uint64_t now_secs) {
    if (!state.owns_instance && !state.witnessed_leave) return false;
    // When the current map is known, the catalogue must show that it is not a party dungeon, so
    // without a catalogue the answer is no.
    if (current && (!catalog || catalog->is_party_dungeon(*current))) return false;
    if (!state.last_instance) return false;
    if (catalog && !catalog->is_party_dungeon(*state.last_instance)) return false;
    // Both times are unsigned: with now at 50 and the leave at 60, plain subtraction would wrap to
    // a huge number and end the offer, so the result is 0 instead.
    const uint64_t since = now_secs > state.left_at_secs ? now_secs - state.left_at_secs : 0;
    return since <= kResetOfferSecs;
}

void clear_witness_on_logout(engine::MessageReader<qnet::LoggedOutMessage> logged_out, engine::ResMut<InstanceState> state) {
    // read() stands first, so the messages are consumed even when the flag is already clear.
    // last_instance and left_at_secs survive the logout.
    if (logged_out.read().empty() || !state->witnessed_leave) return;
    state.edit().witnessed_leave = false;
}

void track_instance_state(engine::ResMut<InstanceState> state, MapCatalogs catalog, Map map,
                          engine::Res<engine::RealTime> clock, engine::Local<std::optional<uint32_t>> previous) {
    // Without a current map the previous one is kept, so a leave is still noticed when the map is
    // absent for some passes in between.
    if (!map) return;
    const uint32_t current = (*map)->id;
    const uint64_t now = now_secs(*clock);
    const quarnel_formats::maps::MapCatalog* maps = catalog_of(catalog);
    std::optional<uint32_t>& before = *previous;
    if (before && *before != current && is_party_dungeon(maps, *before)) {
        InstanceState& s = state.edit();
        s.last_instance = *before;
        s.left_at_secs = now;
        s.witnessed_leave = true;
    }
    before = current;
    if (state->reported_maps.empty()) return;
    InstanceState& s = state.edit();
    const std::vector<uint32_t> reported = std::move(s.reported_maps);
    s.reported_maps.clear();
    for (const uint32_t reported_map : reported) {
        // A report for the map the player is in is not a leave. Among the others the last party
        // dungeon wins, and witnessed_leave stays as it was.
        if (reported_map == current || !is_party_dungeon(maps, reported_map)) continue;
        s.last_instance = reported_map;
        s.left_at_secs = now;
    }
}

void feed_instance(ScriptHost vm, engine::ResMut<InstanceState> state, engine::ResMut<ui_chat::feed::ChatLog> chat,
                   MapCatalogs catalog, Map map, engine::Res<engine::RealTime> clock) {
    if (!vm) {
        if (state->lines.empty()) return;
        engine::log::debug("ui_instance: no VM — dropped {} lockout line(s)", state->lines.size());
        state.edit().lines.clear();
        return;
    }
    quarnel_ui::script::UiScript& ui = (*vm).bypass_change_detection();
    const quarnel_formats::maps::MapCatalog* maps = catalog_of(catalog);
    if (!state->lines.empty()) {
        // The lines are moved out and the queue emptied first, so each is handled once, even one
        // that resolves to no text.
        const std::vector<LockoutLine> lines = std::move(state.edit().lines);
        state.edit().lines.clear();
        const GlobalLookup global = [&ui](std::string_view key) { return quarnel_ui::strings::global(ui.lua(), key); };
        for (const LockoutLine& line : lines) {
            const std::optional<std::string> text = lockout_text(line, global, maps);
            if (!text) {
                engine::log::debug("ui_instance: {} resolves to nothing — no line", line.key);
                continue;
            }
            engine::log::debug("ui_instance: {} -> {}", line.key, *text);
            chat.edit().push_event(ui_chat::event::ChatEvent::text_only(ui_chat::event::ChatEventKind::System, *text));
        }
    }
    const std::optional<uint32_t> current = map ? std::optional<uint32_t>((*map)->id) : std::nullopt;
    // Stays none when the map, the catalogue or the map's entry in it is missing; none is pushed
    // too and replaces an earlier type.
    std::optional<uint32_t> type;
    if (current && maps)
        if (const auto it = maps->instance_types.find(*current); it != maps->instance_types.end()) type = it->second;
    ui.set_instance_type(type);
    ui.set_can_reset_instances(can_reset_instances(*state, current, maps, now_secs(*clock)));
}

void drain_instance(ScriptHost vm, engine::Option<engine::ResMut<qnet::NetCommands>> commands) {
    if (!vm) return;
    // Each ask becomes its own message. Asks are taken before the channel is tested, so without
    // one they are dropped, not sent later.
    const uint32_t asks = (*vm).bypass_change_detection().take_reset_instance_asks();
    for (uint32_t n = 0; n < asks; ++n)
        if (commands)
            (void)(*commands).bypass_change_detection().send(
                qnet::ClientCommand::make<qnet::ClientCommandKind::ResetInstances>());
}

}  // namespace quarnel_app::ui_instance

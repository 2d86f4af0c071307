/*
 * Builds the reputation rows from the faction table and the server's standings, pushes them to the
 * script host when they differ from the last push, and sends the interface's queued changes as
 * client commands. feed_reputation keeps two memos per interpreter: the inputs let it skip a
 * rebuild, the pushed state lets it skip an unchanged push. reputation_rows and standing_level
 * keep no state of their own. The drain shares nothing with the feed but the interpreter.
 */
#include "quarnel_app/interface/ui_reputation/feed.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_formats/factions.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_reputation {

namespace feed_detail {

namespace qnet = ::quarnel_app::net;
using quarnel_ui::script::UiScript;

// The lowest standing value of each level above the lowest; the lowest level's bar starts at
// kBottom and the highest level's bar ends at kTop.
constexpr std::array<int32_t, 7> kLevelFloors = {-6000, -3000, 0, 3000, 9000, 21000, 42000};
constexpr int32_t kBottom = -42000, kTop = 43000;

// The server's reputation flags.
constexpr uint8_t kShown = 0x01;
constexpr uint8_t kAtWar = 0x02;
constexpr uint8_t kHeader = 0x08;
constexpr uint8_t kPeaceForced = 0x10;
constexpr uint8_t kInactive = 0x20;
// Below this standing value the at-war state is fixed.
constexpr int64_t kLowestToggle = -3000;

// Both systems come through here every frame, so plain mutable access would mark the host as
// changed each time. The caller must have checked that vm holds a value.
UiScript& host(ScriptHost& vm) { return (*vm).bypass_change_detection(); }

}  // namespace feed_detail

// Counts the floors at or below the value. 3500 passes -6000, -3000, 0 and 3000, which gives level
// 4, standing id 5 and a bar from 3000 to 9000. A value equal to a floor belongs to the level that
// starts there: 0 is level 3, -1 is level 2.
StandingLevel standing_level(int64_t value) {
    using namespace feed_detail;
    size_t level = 0;
    while (level < kLevelFloors.size() && value >= kLevelFloors[level]) ++level;
    StandingLevel out;
    out.level = uint8_t(level);
    out.standing_id = uint8_t(level + 1);
    // The lowest level has no floor before it and the highest none after it, so indexing the array
    // there would go out of bounds; kBottom and kTop take those places.
    out.bar_lower = level == 0 ? kBottom : kLevelFloors[level - 1];
    out.bar_upper = level == kLevelFloors.size() ? kTop : kLevelFloors[level];
    return out;
}

ReputationState reputation_rows(const ::quarnel_app::net::Reputations& reputations,
                                const quarnel_formats::factions::FactionCatalog& catalog, uint8_t race,
                                uint8_t class_id, std::optional<int32_t> watched) {
    using namespace feed_detail;
    ReputationState state;
    for (const auto& [faction_id, info] : catalog.reputation_factions()) {
        // Besides dropping factions without a list id, this keeps a negative index from becoming a
        // huge one in the size_t casts below.
        if (!info || info->reputation_index < 0) continue;
        if (!info->slot_for(race, class_id)) continue;
        const auto name = catalog.faction_name(faction_id);
        if (!name) continue;
        qnet::Reputations::Entry entry;
        if (size_t(info->reputation_index) < reputations.entries.size())
            entry = reputations.entries[size_t(info->reputation_index)];
        quarnel_ui::script::reputation::FactionEntry row;
        row.name = std::string(*name);
        row.description = std::string(catalog.faction_description(faction_id).value_or(""));
        row.faction_id = faction_id;
        row.rep_list_id = info->reputation_index;
        row.parent_id = info->team;
        // The server's standing is an offset from the base for the race and class: 500 on a base
        // of 3000 is 3500. The sum is made in 64 bits, and the level and the toggle test use it
        // unclamped; only bar_value is cut to 32 bits.
        const int64_t value = int64_t(entry.standing) + info->base_for(race, class_id);
        const StandingLevel level = standing_level(value);
        row.bar_value = int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
        row.bar_min = level.bar_lower;
        row.bar_max = level.bar_upper;
        row.standing_id = level.standing_id;
        row.visible = (entry.flags & kShown) != 0;
        row.is_header = (entry.flags & kHeader) != 0;
        row.at_war = (entry.flags & kAtWar) != 0;
        row.inactive = (entry.flags & kInactive) != 0;
        // -3000 itself can still be toggled, -3001 cannot; a forced peace rules it out at whatever
        // standing.
        row.can_toggle_at_war = value >= kLowestToggle && (entry.flags & kPeaceForced) == 0;
        state.factions.push_back(std::move(row));
    }
    // The feed compares whole states, so rows in a varying order would count as a change and be
    // pushed again.
    std::ranges::sort(state.factions, {}, &quarnel_ui::script::reputation::FactionEntry::faction_id);
    state.watched = watched;
    return state;
}

void feed_reputation(ScriptHost vm, SelfFields self, Standings reputations, FactionTables factions,
                     engine::Local<ReputationMemos> memos) {
    using namespace feed_detail;
    if (!vm) return;
    UiScript& ui = host(vm);
    ReputationMemos& m = *memos;
    // While this is empty the feed cannot skip: it fails the early return below and equals no set
    // of rows, so the first build is always pushed.
    std::optional<ReputationState>& pushed = m.state.get(ui);
    std::optional<RowInputs>& built_from = m.inputs.get(ui);
    const auto mine = self.single();
    // The interface keeps the rows it has during such a gap. pushed is kept too, so a rebuild that
    // gives the same rows afterwards fires no event.
    if (!factions || !mine) {
        // Whatever changes meanwhile is seen by the first build after the gap.
        built_from.reset();
        return;
    }
    const qnet::ObjectFields& fields = std::get<0>(*mine).fields;
    RowInputs inputs;
    inputs.race = fields.unit_race().value_or(0);
    inputs.class_id = fields.unit_class().value_or(0);
    // A field with the top bit set, such as 0xFFFFFFFF, turns negative and counts as no watched
    // faction; 0 is passed on as a value.
    if (const auto w = fields.player_watched_faction(); w && int32_t(*w) >= 0) inputs.watched = int32_t(*w);
    // RowInputs does not record the tables' contents, so edits to them have to be caught by change
    // detection.
    const bool tables_changed = (*factions).is_changed() || (reputations && (*reputations).is_changed());
    if (!tables_changed && built_from == inputs && pushed) return;
    built_from = inputs;
    static const qnet::Reputations kNone{};
    ReputationState rows = reputation_rows(reputations ? (*reputations).get() : kNone, (*factions).get().catalog,
                                           inputs.race, inputs.class_id, inputs.watched);
    // A changed table can still yield equal rows, for instance when the edit touches a faction
    // that gets no row.
    if (pushed == rows) return;
    // The rows go in before the event fires, so that its handlers read the new state.
    ui.set_reputation(rows);
    pushed = std::move(rows);
    ui.fire_event("UPDATE_FACTION", {});
}

void drain_reputation_sends(ScriptHost vm, Commands commands) {
    using namespace feed_detail;
    using qnet::ClientCommand;
    using qnet::ClientCommandKind;
    namespace rep = quarnel_ui::script::reputation;
    if (!vm) return;
    // The queue is taken even when there is no command writer; those changes are then dropped, not
    // kept for a later frame.
    for (const auto& send : host(vm).take_reputation_sends()) {
        if (!commands) continue;
        ClientCommand command = std::visit(
            [](const auto& s) -> ClientCommand {
                using T = std::decay_t<decltype(s)>;
                // The final branch receives every other alternative of the variant, so a new kind
                // of send needs its own branch unless wire_id() and SetWatchedFaction suit it.
                if constexpr (std::is_same_v<T, rep::AtWarSend>)
                    return ClientCommand::make<ClientCommandKind::SetFactionAtWar>(uint32_t(s.rep_list_id), s.at_war);
                else if constexpr (std::is_same_v<T, rep::InactiveSend>)
                    return ClientCommand::make<ClientCommandKind::SetFactionInactive>(uint32_t(s.rep_list_id),
                                                                                       s.inactive);
                else
                    return ClientCommand::make<ClientCommandKind::SetWatchedFaction>(s.wire_id());
            },
            send);
        (void)(*commands).edit().send(std::move(command));
    }
}

}  // namespace quarnel_app::ui_reputation

/*
 * Turns quest templates and quest-log rows into the view structs the interface scripts read.
 * quest_entry fills one log line and calls objective_lines for the progress texts; build_detail
 * separately turns the template's texts, items, spell and money into the detail view. Nothing is
 * kept between calls: what is still unknown gets a placeholder or an empty field, so the caller
 * has to build again to pick up later answers.
 */
#include "quarnel_app/interface/ui_quest_log/entries.hpp"

#include <algorithm>
#include <utility>

#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/npc_text/npc_text.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"
#include "quarnel_app/interface/ui_quest/reward_spell.hpp"
#include "quarnel_app/session/world_state/world_states.hpp"
#include "quarnel_formats/interface_tables.hpp"

namespace quarnel_app::ui_quest_log {

namespace {

namespace qs = quarnel_ui::script::quest;
using quarnel_protocol::messages::quest::QuestTemplate;
using Arg = quarnel_ui::strings::Arg;

constexpr std::string_view kUnknownName = "...";

// The global filled with (text, progress, required); the empty text when the interface lacks it.
std::string objective_text(const ObjectiveSources& sources, std::string_view key, std::string_view text,
                           uint32_t progress, uint32_t required) {
    // An empty text does not drop the objective: its count and done flag still reach the
    // interface.
    const std::optional<std::string> tmpl = sources.global ? sources.global(key) : std::nullopt;
    if (!tmpl) return {};
    const std::array<Arg, 3> args = {Arg::S(text), Arg::I(progress), Arg::I(required)};
    return quarnel_ui::strings::fill(*tmpl, args);
}

// The shown count is capped, but done is judged on the raw number: 12 of 10 gives count 10,
// required 10, done. Surplus kills or items therefore leave the view unchanged, and a requirement
// of 0 is done at once.
qs::QuestLogObjectiveView counted(std::string text, std::string kind, uint32_t have, uint32_t required) {
    return {std::move(text), std::move(kind), std::min(have, required), required, have >= required};
}

}  // namespace

std::vector<qs::QuestLogObjectiveView> objective_lines(const Row& row, const QuestTemplate& t,
                                                       const ObjectiveSources& sources) {
    std::vector<qs::QuestLogObjectiveView> out;
    for (size_t i = 0; i < t.objectives.size(); ++i) {
        const auto& o = t.objectives[i];
        // The sign picks the kind: above 0 is a creature entry, below 0 a game object. Counters
        // are matched by position, so an empty objective is skipped without shifting the later
        // ones.
        const auto target = static_cast<int32_t>(o.creature_or_go);
        if (target == 0) continue;
        const uint32_t counter = row.counters[i];
        const uint32_t progress = std::min(counter, o.required_count);
        std::optional<std::string> name;
        if (target > 0 && sources.creature_name) name = sources.creature_name(static_cast<uint32_t>(target));
        std::string text;
        // The quest's own text wins over the creature's name and uses the "found" wording; the
        // kind stays "monster" for a creature, as it follows the sign alone.
        if (!o.text.empty())
            text = objective_text(sources, "QUEST_OBJECTS_FOUND", o.text, progress, o.required_count);
        else if (target > 0)
            text = objective_text(sources, "QUEST_MONSTERS_KILLED", name ? *name : kUnknownName, progress,
                                  o.required_count);
        else
            text = objective_text(sources, "QUEST_OBJECTS_FOUND", kUnknownName, progress, o.required_count);
        out.push_back(counted(std::move(text), target > 0 ? "monster" : "object", counter, o.required_count));
    }
    for (const auto& o : t.objectives) {
        if (o.item_id == 0) continue;
        const std::optional<std::string> name = sources.item_name ? sources.item_name(o.item_id) : std::nullopt;
        if (o.item_id == t.source_item) continue;
        // Item progress is what the player has now, not a counter in the row, so it can fall
        // again.
        const uint32_t carried = sources.carried ? sources.carried(o.item_id) : 0;
        std::string text = objective_text(sources, "QUEST_ITEMS_NEEDED", name ? *name : kUnknownName,
                                          std::min(carried, o.item_count), o.item_count);
        out.push_back(counted(std::move(text), "item", carried, o.item_count));
    }
    return out;
}

qs::QuestLogEntryView header_entry(std::string name, bool collapsed) {
    qs::QuestLogEntryView e;
    e.title = std::move(name);
    e.is_header = true;
    e.collapsed = collapsed;
    return e;
}

qs::QuestLogEntryView quest_entry(const Row& row, const QuestTemplate& t, const ObjectiveSources& sources,
                                  const quarnel_formats::quest_info::QuestTagNames* tags) {
    qs::QuestLogEntryView e;
    e.title = t.title;
    e.objectives = objective_lines(row, t, sources);
    if (tags)
        if (const auto tag = tags->resolve(t.type)) e.tag = std::string(*tag);
    e.quest_id = row.quest_id;
    e.level = t.level;
    // Complete wins when both bits are set: row state 1 gives 1, 2 gives -1, 3 gives 1, and 0
    // gives 0.
    e.state = (row.state & 1) ? 1 : (row.state & 2) ? -1 : 0;
    e.expires_at = row.timer;
    e.sharable = (t.flags & 8) != 0;
    return e;
}

qs::QuestItemView resolve_template_item(uint32_t item, uint32_t count, const items::Items& items,
                                        const entities::ItemDisplays* displays, net::NetCommands* commands) {
    qs::QuestItemView v;
    v.count = count;
    v.item_id = item;
    v.usable = true;
    // Stands in until the template is known; the early return below then leaves name, icon and
    // link at their defaults.
    v.quality = 1;
    const auto* info = items.template_of(item, 0, commands);
    if (!info) return v;
    v.name = info->name;
    v.quality = info->quality;
    if (displays)
        if (const auto* display = displays->catalog.get(info->display_info_id); display && display->icon)
            v.texture = display->icon;
    v.link = ui_items::item_link(info->name, item, info->quality);
    return v;
}

qs::QuestLogDetail build_detail(const QuestTemplate& t, const world_state::WorldStates& states,
                                const npc_text::TextSubject* player, const items::Items& items,
                                const entities::ItemDisplays* displays, const ui_action::Spells* spells,
                                net::NetCommands* commands) {
    qs::QuestLogDetail d;
    d.description = npc_text::substitute_checked(t.details_text, states, player).text;
    d.objectives_text = npc_text::substitute_checked(t.objectives_text, states, player).text;
    // The array is flat, item id then count: {100, 2, 0, 0} gives one line, two of item 100.
    // Testing i + 1 keeps the count's read inside the array.
    for (size_t i = 0; i + 1 < t.reward_items.size(); i += 2)
        if (t.reward_items[i] != 0)
            d.rewards.push_back(resolve_template_item(t.reward_items[i], t.reward_items[i + 1], items, displays, commands));
    for (size_t i = 0; i + 1 < t.choice_items.size(); i += 2)
        if (t.choice_items[i] != 0)
            d.choices.push_back(resolve_template_item(t.choice_items[i], t.choice_items[i + 1], items, displays, commands));
    d.reward_spell = ui_quest::reward_spell_view(t.reward_spell, spells);
    // The money word is signed: below 0 it is what the quest asks for.
    const auto money = static_cast<int32_t>(t.money);
    // Widening to 64 bits before negating keeps the lowest value defined: -2147483648 becomes
    // 2147483648, which 32 signed bits cannot hold. An ordinary -500 gives 500.
    if (money < 0) d.required_money = static_cast<uint32_t>(-static_cast<int64_t>(money));
    else d.reward_money = static_cast<uint32_t>(money);
    return d;
}

}  // namespace quarnel_app::ui_quest_log

// The item set feed: the interface's set asks answered from the item-set table, each set watched
// and stored again as the names of its members arrive, and the sets whose bonus texts depend on the
// player brought back under watch when the player's skills or spell modifiers change.
#include <utility>

#include "engine/ecs/world.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/interface/ui_items/item_views.hpp"
#include "quarnel_app/interface/ui_items/tables.hpp"
#include "quarnel_app/interface/ui_script/gate/gate.hpp"
#include "quarnel_app/interface/ui_script/gate/trace.hpp"
#include "quarnel_formats/itemsets.hpp"
#include "quarnel_formats/skill_lines.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_items::feed {

namespace set_feed_detail {

constexpr std::string_view kFeed = "feed_item_sets";

using quarnel_ui::script::item_stats::ItemSetBonus;
using quarnel_ui::script::item_stats::ItemSetMember;

// Every member has a name, or never will: the server answered that the item does not exist.
bool members_settled(const ItemSetView& view, const items::Items& templates) {
    // With item 10 named and item 11 neither named nor answered, this gives false and the set
    // stays watched; a name or an unknown answer for 11 turns it true. A set without members
    // counts as settled at once.
    for (const ItemSetMember& member : view.items)
        if (!member.name && !templates.template_answered_unknown(member.item_id)) return false;
    return true;
}

// One bonus spell with tokens is enough. The answer decides whether the set is kept in the memo's
// tokens and so rebuilt when the player's skills or modifiers change.
bool bonus_texts_have_tokens(const quarnel_formats::itemsets::ItemSetInfo& row, const ui_action::Spells* spells) {
    for (const auto& [threshold, spell] : row.bonuses)
        if (spell_has_tokens(spells, spell)) return true;
    return false;
}

}  // namespace set_feed_detail

// Builds the whole view anew from the table row on each call, so the caller can compare it with
// the last one. An id without a row gives an empty view.
ItemSetView item_set_view(const quarnel_formats::itemsets::ItemSetCatalog& sets, uint32_t set_id,
                          const items::Items& templates, ::quarnel_app::net::NetCommands* commands,
                          const quarnel_formats::skill_lines::SkillLineCatalog* skill_lines, const SpellTextSources& text) {
    using namespace set_feed_detail;
    ItemSetView view;
    const auto* row = sets.set(set_id);
    if (!row) return view;
    view.name = row->name;
    for (const uint32_t item : row->items) {
        const ItemInfo* info = templates.template_of(item, 0, commands);
        // A member whose template is not held yet keeps its place with an empty name;
        // members_settled needs its id to tell a late answer from an unknown item.
        view.items.push_back(ItemSetMember{item, info ? std::optional<std::string>(info->name) : std::nullopt});
    }
    // A bonus whose spell gives no text is left out, so the view can hold fewer bonuses than the
    // row.
    for (const auto& [threshold, spell] : row->bonuses)
        if (std::optional<std::string> desc = spell_desc_text(spell, text))
            view.bonuses.push_back(ItemSetBonus{threshold, std::move(*desc)});
    view.required_skill = row->required_skill;
    view.required_skill_rank = row->required_skill_rank;
    // Skill 0 means the set requires none. Without the skill catalog, or with a line it does not
    // hold, only the name stays empty; the id and rank are already set.
    if (row->required_skill != 0 && skill_lines)
        if (const auto* line = skill_lines->line(row->required_skill)) view.required_skill_name = line->name;
    return view;
}

// Asks and player changes put sets under watch, and each run rebuilds the watched ones, stores
// those whose view changed and releases the settled ones. A settled set comes back only through a
// new ask or, if its bonus texts have tokens, a player change.
void run_item_sets(SetFeedState& state, const SetFeedInputs& in, ItemViewPort& port) {
    using namespace set_feed_detail;
    auto [memo, reset] = state.memo.get_reset(port);

    const std::vector<uint32_t> asks = port.take_item_set_asks();
    // try_emplace leaves the last view of a set already watched in place, so a repeated ask does
    // not store the same view twice. A set released earlier starts again from an empty view, and
    // the ask is answered anew.
    for (const uint32_t id : asks) memo.watched.try_emplace(id);

    const spell::SkillSnapshot skills = spell::skill_snapshot(in.player.player);
    // The comparison must come before the memo is overwritten; the change is visible in this run
    // only, so it is turned into watched sets below before any early return.
    const bool skills_changed = memo.skills != skills;
    memo.skills = skills;
    const bool player_changed = skills_changed || in.player.modifiers_changed;
    if (player_changed)
        for (const uint32_t id : memo.tokens) memo.watched.try_emplace(id);

    ui_script::gate::trace(kFeed, {{"vm_reset", reset},
                                   {"asks", !asks.empty()},
                                   {"skills", skills_changed},
                                   {"modifiers", in.player.modifiers_changed},
                                   {"watched", !memo.watched.empty()}});
    // A non-empty watch list keeps the gate open by itself, since a member's name can arrive
    // without an ask or a player change.
    const ui_script::gate::Gate gate(reset || !asks.empty() || player_changed || !memo.watched.empty());
    // The asks are already in the watch list here, so a run without the set table or the templates
    // loses none of them; they wait for a later run.
    if (gate.closed() || memo.watched.empty() || !in.sets || !in.templates) return;

    // Bonus texts name no bind location.
    const SpellTextSources text{in.player.spells, skill_values(in.player.player, in.player.skill_lines), std::nullopt,
                                in.player.modifiers,
                                [&port](std::string_view key) { return port.global_text(key); }};
    std::vector<std::pair<uint32_t, ItemSetView>> pushes;
    for (auto it = memo.watched.begin(); it != memo.watched.end();) {
        const uint32_t id = it->first;
        const auto* row = in.sets->set(id);
        // An id the table lacks is dropped without an answer, as no later run could build a view
        // for it.
        if (!row) {
            it = memo.watched.erase(it);
            continue;
        }
        if (bonus_texts_have_tokens(*row, in.player.spells)) memo.tokens.insert(id);
        else memo.tokens.erase(id);
        ItemSetView view = item_set_view(*in.sets, id, *in.templates, in.commands, in.player.skill_lines, text);
        const bool done = members_settled(view, *in.templates);
        // A set with two unnamed members is stored at once with both names empty, stored again
        // when the first name arrives and once more with the second, then released. Runs in
        // between find an equal view and store nothing.
        if (view != it->second) {
            it->second = view;
            pushes.emplace_back(id, std::move(view));
        }
        it = done ? memo.watched.erase(it) : std::next(it);
    }
    if (!pushes.empty()) ui_script::gate::audit(gate, kFeed, "item sets");
    for (auto& [id, view] : pushes) port.set_item_set(id, std::move(view));
}

// Without a script host nothing is read or taken. The host and the command queue are reached past
// change detection, so a run does not by itself mark them as changed.
void feed_item_sets(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                    engine::Option<engine::Res<ItemSets>> sets, engine::Res<items::Items> items,
                    engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> net, PlayerTextParams player,
                    engine::Local<SetFeedState> state) {
    if (!host) return;
    SetFeedInputs in;
    in.sets = sets ? &(*sets)->catalog : nullptr;
    in.templates = &items.get();
    in.commands = net ? &(*net).bypass_change_detection() : nullptr;
    in.player = player.texts();
    ScriptViewPort port((*host).bypass_change_detection());
    run_item_sets(*state, in, port);
}

}  // namespace quarnel_app::ui_items::feed

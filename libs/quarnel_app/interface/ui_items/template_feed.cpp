// The item template feed: the interface's template asks answered once the item template cache holds
// the template, the templates whose spell texts depend on the player stored again when that
// changes, and the interface's bind location.
#include <utility>

#include "engine/ecs/world.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/item_sub_classes.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/session/spell/mods.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_items/item_views.hpp"
#include "quarnel_app/interface/ui_items/tables.hpp"
#include "quarnel_app/interface/ui_quest/header_names.hpp"
#include "quarnel_app/interface/ui_script/gate/gate.hpp"
#include "quarnel_app/interface/ui_script/gate/trace.hpp"
#include "quarnel_app/game/ui_spellbook/skill_lines.hpp"
#include "quarnel_formats/factions.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_items::feed {

namespace template_feed_detail {

constexpr std::string_view kFeed = "feed_item_stats";

// Whether the interface's bind location must be told again; the memo keeps the new name.
bool bind_location_moved(TemplateFeedMemory& memo, const std::optional<std::string>& now) {
    // Two missing names are equal, so a first run without a known location reports no move. Going
    // from a name to none does count as one.
    if (memo.bind_location == now) return false;
    memo.bind_location = now;
    return true;
}

}  // namespace template_feed_detail

// Everything that calls for a view is gathered into the pending ids, which are then worked off as
// far as the template cache allows. Ids still waiting for the server stay pending from run to run.
void run_item_stats(TemplateFeedState& state, const TemplateFeedInputs& in, ItemViewPort& port) {
    using namespace template_feed_detail;
    auto [memo, reset] = state.memo.get_reset(port);

    // The skills as the spell texts read them; a first table after a reset counts as a change.
    const spell::SkillSnapshot skills = spell::skill_snapshot(in.player.player);
    // The memo is overwritten right after the comparison, so a change shows in one run only. It
    // therefore has to open the gate and reach the pending ids in that same run.
    const bool skills_changed = memo.skills != skills;
    memo.skills = skills;

    const bool bind_changed = bind_location_moved(memo, in.bind_location);
    const std::vector<uint32_t> asks = port.take_item_stat_asks();
    const bool player_changed = skills_changed || in.player.modifiers_changed;
    ui_script::gate::trace(kFeed, {{"vm_reset", reset},
                                   {"skills", skills_changed},
                                   {"modifiers", in.player.modifiers_changed},
                                   {"bind_location", bind_changed},
                                   {"arrived", !in.arrived.empty()},
                                   {"asks", !asks.empty()},
                                   {"pending", !memo.pending.empty()}});
    // Pending ids hold the gate open until the last of them is answered or dropped.
    const ui_script::gate::Gate gate(reset || player_changed || bind_changed || !in.arrived.empty() || !asks.empty() ||
                                     !memo.pending.empty());
    if (gate.closed()) return;

    // A new bind location may be named by any cached template's spell texts.
    if (bind_changed) {
        ui_script::gate::audit(gate, kFeed, "the bind location");
        // A lost location is told as an empty string, so the interface does not keep the old name.
        port.set_bind_location(in.bind_location.value_or(std::string()));
        if (in.templates)
            for (const uint32_t id : in.templates->cached_template_ids()) memo.pending.insert(id);
    }
    // An arrived template is built even if the interface has not asked for it in this run.
    memo.pending.insert(in.arrived.begin(), in.arrived.end());
    memo.pending.insert(asks.begin(), asks.end());
    // Only templates noted as having player-dependent texts are rebuilt; views of the others would
    // come out the same.
    if (player_changed) memo.pending.insert(memo.tokens.begin(), memo.tokens.end());
    // The ids are merged before this return, so without a template cache they wait instead of
    // being lost.
    if (memo.pending.empty() || !in.templates) return;

    // The texts are put together once per run and shared by all templates built in it. The last
    // entry refers to the port, so this value must not outlive the call.
    const SpellTextSources text{in.player.spells, skill_values(in.player.player, in.player.skill_lines),
                                in.bind_location, in.player.modifiers,
                                [&port](std::string_view key) { return port.global_text(key); }};
    std::vector<std::pair<uint32_t, ItemTemplateView>> ready;
    // With 5, 7 and 9 pending, where 5 is cached, 7 unanswered and 9 unknown to the server, 5 is
    // removed and gets a view, 7 stays for the next run and 9 is removed without a view.
    for (auto it = memo.pending.begin(); it != memo.pending.end();) {
        const uint32_t id = *it;
        const ItemInfo* info = in.templates->template_of(id, 0, in.commands);
        if (!info) {
            // Asked once; the answer's arrival brings the id back. One the server does not know is
            // dropped: it will never have a view, and the interface asks again when it needs it.
            it = in.templates->template_answered_unknown(id) ? memo.pending.erase(it) : std::next(it);
            continue;
        }
        // The erase invalidates the iterator's element, which is why the id was copied out first;
        // the iterator it returns is already the next one.
        it = memo.pending.erase(it);
        ready.emplace_back(id, template_view(*info, in.catalogs, text));
        // Judged anew at each build, so a template whose new data no longer has tokens stops being
        // rebuilt on player changes.
        if (template_has_tokens(*info, in.player.spells)) memo.tokens.insert(id);
        else memo.tokens.erase(id);
    }
    if (!ready.empty()) ui_script::gate::audit(gate, kFeed, "item templates");
    // Unlike the set feed, there is no comparison with an earlier view: a template that arrives or
    // is asked for again is stored again.
    for (auto& [id, view] : ready) port.set_item_template(id, std::move(view));
}

// The port adds no state of its own: each call goes straight to the interpreter, and the memos use
// this number to notice a new or reloaded interface.
uint64_t ScriptViewPort::session() const { return vm_->session(); }
std::vector<uint32_t> ScriptViewPort::take_item_stat_asks() { return vm_->take_item_stat_asks(); }
void ScriptViewPort::set_item_template(uint32_t item_id, ItemTemplateView view) {
    vm_->set_item_template(item_id, std::move(view));
}
void ScriptViewPort::set_bind_location(std::string_view name) { vm_->set_bind_location(name); }
std::vector<uint32_t> ScriptViewPort::take_item_set_asks() { return vm_->take_item_set_asks(); }
void ScriptViewPort::set_item_set(uint32_t set_id, ItemSetView view) { vm_->set_item_set(set_id, std::move(view)); }
// Looks the name up through the interpreter's own Lua state, so spell texts use the strings of the
// interface now running.
std::optional<std::string> ScriptViewPort::global_text(std::string_view name) const {
    return quarnel_ui::strings::global(vm_->lua(), name);
}

// Gathers pointers to the player's fields and resources without copying them, so the result is
// meant for the current system run. Whatever is absent stays null.
PlayerTexts PlayerTextParams::texts() const {
    PlayerTexts out;
    if (const auto self = player.single()) out.player = &std::get<0>(*self).fields;
    out.spells = spells ? &(*spells).get() : nullptr;
    out.modifiers = modifiers ? &(*modifiers).get() : nullptr;
    // Missing modifiers read as unchanged, so their absence does not trigger a rebuild on every
    // run.
    out.modifiers_changed = modifiers && (*modifiers).is_changed();
    if (skill_lines) out.skill_lines = &(*skill_lines)->catalog;
    return out;
}

// Turns the system's parameters into plain inputs for run_item_stats, with null for each missing
// table, so the feed itself can run without a world.
void feed_item_stats(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                     engine::ResMut<items::Items> items, engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> net,
                     PlayerTextParams player, TemplateTableParams tables, engine::Local<TemplateFeedState> state) {
    using namespace template_feed_detail;
    // This return comes before the arrivals are taken, so without a script host they stay in the
    // cache for a later run.
    if (!host) return;
    TemplateFeedInputs in;
    in.templates = &items.get();
    in.commands = net ? &(*net).bypass_change_detection() : nullptr;
    // Taking the arrivals marks the cache only when there are some.
    if (!items.get().arrived.empty()) in.arrived = std::exchange(items.edit().arrived, {});
    // The name is worked out again on each run; run_item_stats compares it with its memo to find a
    // move.
    in.bind_location = ui_quest::home_area_name(tables.home ? &(*tables.home).get() : nullptr,
                                                tables.area_names ? &(*tables.area_names).get() : nullptr);
    in.catalogs.classes = tables.classes ? &(*tables.classes)->catalog : nullptr;
    in.catalogs.subclasses = tables.subclasses ? &(*tables.subclasses)->catalog : nullptr;
    in.catalogs.factions = tables.factions ? &(*tables.factions)->catalog : nullptr;
    in.catalogs.displays = tables.displays ? &(*tables.displays)->catalog : nullptr;
    in.player = player.texts();
    // Taken from the player's texts, so it must follow the line that fills them; views and spell
    // texts then read the same skill catalog.
    in.catalogs.skill_lines = in.player.skill_lines;
    ScriptViewPort port((*host).bypass_change_detection());
    run_item_stats(*state, in, port);
}

}  // namespace quarnel_app::ui_items::feed

/*
 * Rebuilds the spellbook when one of its gate inputs has moved and hands it to the script host
 * only when the result differs from the last one pushed. feed_spellbook collects the inputs, takes
 * the queue of learned spells, has rebuild make tabs and slots, and compares the book with the
 * memo. push then stores the book, replaces the host's copy and fires the change events. Tab
 * flashes come last, so their handlers find the new spells already in the host's book.
 */
#include "quarnel_app/interface/ui_spellbook/feed.hpp"

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/spell/cooldowns.hpp"
#include "quarnel_app/interface/ui_action/attack_icons.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_items/self_view.hpp"
#include "quarnel_app/interface/ui_script/gate/gate.hpp"
#include "quarnel_app/interface/ui_script/gate/trace.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_app/interface/ui_spellbook/book.hpp"
#include "quarnel_app/game/ui_spellbook/learned_in_tab.hpp"
#include "quarnel_app/game/ui_spellbook/skill_lines.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_spellbook {

namespace feed_detail {

namespace qnet = ::quarnel_app::net;
using Clock = std::chrono::steady_clock;
using quarnel_ui::script::UiScript;

constexpr std::string_view kFeed = "feed_spellbook";

// A resource exists and was changed since this system last ran.
template <class R>
bool changed_since_last_run(const engine::World& w) {
    return w.res_changed_tick<R>() > w.last_run();
}

// The twelve labelled inputs in the gate trace's order; the three watches are stored as they are
// read, whatever the gate decides.
std::array<ui_script::gate::TraceInput, 12> gate_inputs(engine::World& w, SpellbookFeedState& state,
                                                        FeedMemory& memo, bool reset, Clock::time_point now) {
    // Finished cooldowns are dropped here, so that one that ended opens the gate once rather than
    // every frame; the prune's count is read in this same run.
    bool sweep = false;
    // The question is asked through read access, and write access is taken only when there is
    // something to prune.
    if (const auto* held = w.res<spell::cooldowns::Cooldowns>(); held && held->sweep_pending(now)) {
        w.res_mut<spell::cooldowns::Cooldowns>()->prune(now);
        sweep = true;
    }
    // These pointers are fetched after the prune, so the cooldown counters read below already
    // include it.
    const auto* items = w.res<items::Items>();
    const auto* cooldowns = w.res<spell::cooldowns::Cooldowns>();
    const auto* learned = w.res<LearnedInTab>();
    bool present = false;
    // Only the existence of the player's entity matters, so the first match ends the loop.
    for ([[maybe_unused]] auto [e] : w.query<engine::Entity, engine::With<qnet::SelfPlayer>>()) {
        present = true;
        break;
    }
    bool self = false;
    // The same search, narrowed to a player whose object store has changed; a player that merely
    // exists does not set this input.
    for ([[maybe_unused]] auto [e] :
         w.query<engine::Entity, engine::With<qnet::SelfPlayer>, engine::Changed<qnet::ObjectStore>>()) {
        self = true;
        break;
    }
    // Each watch is read into its own local before any result is combined. Joining them with a
    // short-circuiting "or" would leave later watches holding old values, and they would open the
    // gate again on a later frame.
    const bool objects = state.changes.moved(w);
    const bool templates = memo.templates.changed(items ? items->cache.revision() : 0, reset);
    // One watch covers two counters through their sum: revision 4 and expiries 2 give 6, and one
    // more expiry gives 7. This holds only while neither counter goes down, since a rise in one
    // could then hide a fall in the other. A missing resource counts as 0.
    const bool cooldowns_moved = memo.cooldowns.changed(cooldowns ? cooldowns->revision + cooldowns->expiries : 0, reset);
    const bool presence = memo.presence.changed(present ? 1 : 0, reset);
    // Unlike the inputs that report a change, "learned" stays true for as long as the queue holds
    // spells, so it relies on feed_spellbook taking the queue once the gate is open.
    return {{{"vm_reset", reset},
             {"objects", objects},
             {"templates", templates},
             {"cooldowns", cooldowns_moved},
             {"sweep", sweep},
             {"presence", presence},
             {"self", self},
             {"actions", changed_since_last_run<ui_action::PlayerActions>(w)},
             {"spells", changed_since_last_run<ui_action::Spells>(w)},
             {"skill_lines", changed_since_last_run<SkillLines>(w)},
             {"icons", changed_since_last_run<entities::ItemDisplays>(w)},
             {"learned", learned && !learned->spells.empty()}}};
}

// The player's race, class and form, 0 each without the player's object.
BookOwner owner_of(const qnet::ObjectFields* player) {
    if (!player) return {};
    return {player->unit_race().value_or(0), player->unit_class().value_or(0), player->unit_shapeshift_form()};
}

// The book as it stands now, with the ordered tabs it was made from.
struct Rebuilt {
    std::vector<TabRecord> tabs;
    SpellBookState book;
};

// The steps build on one another: the tabs give the order, make_views turns them into slots, and
// the form mark and the cooldowns are then written into those slots.
Rebuilt rebuild(engine::World& w, const ui_action::Spells& spells, const SkillLineCatalog* lines,
                const ui_items::SelfView& self, const BookOwner& owner, Clock::time_point now) {
    // Stands in for a missing resource, so build_book still runs, with the known spells of a
    // default PlayerActions.
    static const ui_action::PlayerActions kNoActions;
    const auto* actions = w.res<ui_action::PlayerActions>();
    Rebuilt out;
    out.tabs = build_book((actions ? *actions : kNoActions).known_spells, spells.catalog, lines, owner);

    const auto* items = w.res<items::Items>();
    const auto* displays = w.res<entities::ItemDisplays>();
    std::optional<ui_action::HeldIconTables> held;
    // A weapon's template the cache lacks is asked for; asking changes nothing another system reads.
    if (self.objects && items)
        held.emplace(ui_action::HeldIconTables{*self.objects, *items, displays ? &displays->catalog : nullptr,
                                               w.res_mut_untracked<qnet::NetCommands>()});
    // Without the player's objects or the item store, held stays empty and no spell gets a weapon
    // icon from here. The lambda refers to locals of this function and must not be kept beyond it.
    const WeaponIcon weapon = [&](const SpellDisplay& row) -> std::optional<std::string> {
        return held ? ui_action::auto_attack_icon(row, self.fields(), &spells.forms, *held) : std::nullopt;
    };
    out.book = make_views(out.tabs, spells.catalog, weapon);
    if (self.fields()) mark_current_form(out.book, spells.catalog, owner.form);
    // The cooldowns are measured against the frame's steady-clock instant, while clock->at and
    // clock->now supply the interface clock as an instant and a number. Without that clock the
    // pair becomes now and 0.0.
    if (const auto* cooldowns = w.res<spell::cooldowns::Cooldowns>()) {
        const auto* clock = w.res<ui_script::UiClock>();
        fill_cooldowns(out.book, spells.catalog, *cooldowns, now, clock ? clock->at : now, clock ? clock->now : 0.0);
    }
    // The tabs travel with the book because the flashes still need them after the book itself has
    // been moved into the host.
    return out;
}

void push(UiScript& vm, FeedMemory& memo, SpellBookState book) {
    // The comparison has to come before the memo is overwritten; afterwards both sides would be
    // equal and no event would fire.
    const BookChanges changes = book_changes(memo.book, book);
    engine::log::debug("ui_spellbook: fed {} tab(s), {} spell(s) (book {}, ring {})", book.tabs.size(),
                       book.slots.size(), changes.book, changes.ring);
    memo.book = book;
    // The host gets the book before the events fire, so a handler that reads it sees the new
    // state.
    vm.set_spellbook(std::move(book));
    // The two flags are independent: one push can fire both events, or neither when the books
    // differ only in something book_changes does not flag.
    if (changes.book) vm.fire_event("SPELLS_CHANGED", {});
    if (changes.ring) vm.fire_event("CURRENT_SPELL_CAST_CHANGED", {});
}

void fire_tab_flashes(UiScript& vm, const std::vector<uint32_t>& learned, const std::vector<TabRecord>& tabs,
                      const ui_action::Spells& spells, const SkillLineCatalog* lines, const BookOwner& owner) {
    // The tabs must be the freshly built ones, since a spell just learned may be missing from the
    // earlier book. A learned spell for which tab_flashes returns no pair fires nothing.
    for (const auto& [spell, tab] : tab_flashes(learned, tabs, spells.catalog, lines, owner)) {
        engine::log::debug("ui_spellbook: spell {} landed in tab {} — flash", spell, tab);
        vm.fire_event("LEARNED_SPELL_IN_TAB", {quarnel_ui::script::types::ScriptValue(tab)});
    }
}

}  // namespace feed_detail

void feed_spellbook(engine::World& world, engine::Local<SpellbookFeedState> state) {
    using namespace feed_detail;
    UiScript* vm = ui_script::installed_vm(world);
    if (!vm) return;
    // One instant serves both the prune and the cooldown fill, so a cooldown cannot count as
    // running in one and as ended in the other.
    const Clock::time_point now = Clock::now();
    auto [memo, reset] = state->memo.get_reset(*vm);
    const auto inputs = gate_inputs(world, *state, memo, reset, now);
    ui_script::gate::trace(kFeed, inputs);
    bool any = false;
    for (const auto& input : inputs) any = any || input.changed;
    const ui_script::gate::Gate gate(any);
    if (gate.closed()) return;

    std::vector<uint32_t> learned;
    // The queue is emptied even when the spell catalog turns out to be missing; left full, it
    // would hold the gate open on every frame.
    if (auto* queued = world.res_mut<LearnedInTab>(); queued && !queued->spells.empty()) learned = queued->take();
    const auto* spells = world.res<ui_action::Spells>();
    if (!spells) return;  // the learned spells taken are dropped: there is no book to flash
    const auto* skill_lines = world.res<SkillLines>();
    const SkillLineCatalog* lines = skill_lines ? &skill_lines->catalog : nullptr;
    const ui_items::SelfView self = ui_items::SelfView::of(world);
    const BookOwner owner = owner_of(self.fields());

    Rebuilt fresh = rebuild(world, *spells, lines, self, owner, now);
    // An open gate only means that something may have changed. An item change that leaves every
    // slot as it was ends here, without a push or a change event.
    if (fresh.book != memo.book) {
        ui_script::gate::audit(gate, kFeed, "the spellbook snapshot");
        push(*vm, memo, std::move(fresh.book));
    }
    // This stands outside the comparison, so a learned spell can flash even when the book came out
    // equal. Only fresh.book was moved from above; fresh.tabs is still intact.
    fire_tab_flashes(*vm, learned, fresh.tabs, *spells, lines, owner);
}

}  // namespace quarnel_app::ui_spellbook

/*
 * Rebuilds the talent pages when one of the traced inputs changed, and hands them to the script
 * host only if they differ from those last pushed to that interpreter. The memory has two parts:
 * the pages, which decide on a push, and the points, from which the event's moves are counted.
 * push reads the old points, so feed_talents must store the new ones after it.
 */
#include "quarnel_app/interface/ui_talent/feed.hpp"

#include <array>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "quarnel_app/interface/ui_script/gate/gate.hpp"
#include "quarnel_app/interface/ui_script/gate/trace.hpp"
#include "quarnel_app/interface/ui_talent/pages.hpp"
#include "quarnel_app/interface/ui_tooltip/keyed.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_talent {

namespace {

using quarnel_ui::script::UiScript;
using quarnel_ui::script::types::ScriptValue;
namespace gate = ui_script::gate;

// A field without a value counts as 0.
PageOwner owner_of(const ::quarnel_app::net::ObjectFields& fields) {
    return {fields.unit_race().value_or(0), fields.unit_class().value_or(0), fields.player_talent_points().value_or(0),
            fields.player_free_professions().value_or(0)};
}

// The push and its event: the moves are against the points last announced, none on a new
// interpreter's first push.
void push(UiScript& ui, FeedMemory& memory, TalentUiState pages) {
    // Widened before the subtraction so that a loss stays negative: going from 5 points to 4 gives
    // -1, where uint32_t would wrap.
    const PointsMemo& last = memory.points;
    const int64_t points_moved = last.seen ? int64_t(pages.talent_points) - int64_t(last.talent_points) : 0;
    const int64_t professions_moved = last.seen ? int64_t(pages.free_professions) - int64_t(last.free_professions) : 0;
    engine::log::debug("ui_talent: fed {} tab(s), {} points", pages.tabs.size(), pages.talent_points);
    // The memory takes its copy before the pages are moved away, and the event comes after
    // set_talents so that its handlers read the new pages.
    memory.pages = pages;
    ui.set_talents(std::move(pages));
    ui.fire_event("CHARACTER_POINTS_CHANGED", {ScriptValue(points_moved), ScriptValue(professions_moved)});
}

}  // namespace

void feed_talents(ScriptHost vm, engine::Option<engine::Res<Talents>> talents,
                  engine::Res<ui_action::PlayerActions> actions, engine::Option<engine::Res<ui_action::Spells>> spells,
                  SelfFields self, SelfChanged self_changed, engine::Local<ui_script::VmMemo<FeedMemory>> memo) {
    if (!vm) return;
    UiScript& ui = (*vm).bypass_change_detection();
    // A new interpreter counts as an input of its own: it holds no pages yet, so it must be fed
    // even when no game data changed.
    auto [memory, reset] = memo->get_reset(ui);
    const std::array<gate::TraceInput, 5> inputs{{{"vm_reset", reset},
                                                  {"self", !self_changed.is_empty()},
                                                  {"actions", actions.is_changed()},
                                                  {"talents", talents && (*talents).is_changed()},
                                                  {"spells", spells && (*spells).is_changed()}}};
    gate::trace(kFeed, inputs);
    bool any = false;
    for (const auto& input : inputs) any = any || input.changed;
    const gate::Gate g(any);
    if (g.closed()) return;

    // These returns leave the memory untouched, so the first run that finds the tables and the
    // player still counts as a first push.
    if (!talents || !spells) return;
    const auto mine = self.single();
    if (!mine) return;
    const PageOwner owner = owner_of(std::get<0>(*mine).fields);
    TalentUiState pages =
        build_pages((*talents)->catalog, actions->known_spells, (*spells)->catalog, owner, ui_tooltip::global_strings(ui));
    if (!memory.pages || *memory.pages != pages) {
        gate::audit(g, kFeed, "the talent pages");
        push(ui, memory, std::move(pages));
    }
    // A fresh memo is unseen and so differs even when both counts are 0; from then on the moves
    // are real differences.
    const PointsMemo announced{true, owner.talent_points, owner.free_professions};
    if (memory.points != announced) {
        gate::audit(g, kFeed, "the points memo");
        memory.points = announced;
    }
}

}  // namespace quarnel_app::ui_talent

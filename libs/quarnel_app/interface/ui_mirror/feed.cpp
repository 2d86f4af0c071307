/*
 * Empties the list of mirror timer edges and fires one interface event for each edge whose kind
 * has a name. feed_mirror_timers owns the side effects: it takes the edges, writes the tutorial
 * triggers and fires the events. mirror_report and timer_label only compute, the first by visiting
 * the edge with Report.
 */
#include "quarnel_app/interface/ui_mirror/feed.hpp"

#include <utility>
#include <variant>

#include "engine/core/log.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_mirror {

namespace {

constexpr engine::log::Target kLog{"quarnel_app::ui_mirror"};
using quarnel_ui::script::types::ScriptValue;

// One overload for each kind of edge. The spell table may be null, which timer_label accepts.
struct Report {
    std::string_view name;
    const ui_action::Spells* spells;

    MirrorReport operator()(const MirrorStart& e) const {
        const auto& t = e.timer;
        std::optional<uint32_t> tutorial;
        if (t.kind == kBreath) tutorial = kBreathTutorial;
        if (t.kind == kFatigue) tutorial = kFatigueTutorial;
        // Scripts get these arguments by position, so their order is part of the event.
        return {"MIRROR_TIMER_START",
                {ScriptValue(name), ScriptValue(t.remaining_ms), ScriptValue(t.duration_ms), ScriptValue(t.scale),
                 ScriptValue(t.paused ? 1 : 0), ScriptValue(timer_label(t.kind, t.spell_id, spells))},
                tutorial};
    }
    MirrorReport operator()(const MirrorPause& e) const {
        return {"MIRROR_TIMER_PAUSE", {ScriptValue(name), ScriptValue(e.paused)}, std::nullopt};
    }
    MirrorReport operator()(const MirrorStop&) const { return {"MIRROR_TIMER_STOP", {ScriptValue(name)}, std::nullopt}; }
};

}  // namespace

std::string timer_label(uint32_t kind, uint32_t spell_id, const ui_action::Spells* spells) {
    // An id the table lacks, or a spell with an empty name, falls through to the kind's own word:
    // breath with an unknown spell gives "Breath".
    if (spell_id != 0 && spells)
        if (const auto* spell = spells->get(spell_id); spell && !spell->name.empty()) return spell->name;
    if (kind == kFatigue) return "Fatigue";
    if (kind == kBreath) return "Breath";
    return {};
}

std::optional<MirrorReport> mirror_report(const MirrorTimerEdge& edge, const ui_action::Spells* spells) {
    const std::optional<std::string_view> name = timer_name(kind_of(edge));
    if (!name) return std::nullopt;
    return std::visit(Report{*name, spells}, edge);
}

void feed_mirror_timers(ScriptHost vm, engine::ResMut<MirrorTimerFeed> feed,
                        engine::Option<engine::Res<ui_action::Spells>> spells,
                        engine::Option<engine::MessageWriter<tutorial::TutorialEvent>> tutorials) {
    if (feed.get().edges.empty()) return;
    // Taken before the interface is checked, so that edges do not pile up and fire late once an
    // interface appears.
    std::vector<MirrorTimerEdge> edges = std::exchange(feed.edit().edges, {});
    if (!vm) return;
    quarnel_ui::script::UiScript& ui = (*vm).bypass_change_detection();
    const ui_action::Spells* catalog = spells ? &**spells : nullptr;
    for (const MirrorTimerEdge& edge : edges) {
        std::optional<MirrorReport> report = mirror_report(edge, catalog);
        if (!report) continue;
        if (report->tutorial && tutorials) (*tutorials).write(tutorial::TutorialEvent::trigger(*report->tutorial));
        // Logged before the event is fired, because firing moves the name and arguments out of the
        // report.
        engine::log::debug(kLog, "net: mirror timer {} {}", report->event, describe(edge));
        ui.fire_event(std::move(report->event), std::move(report->args));
    }
}

}  // namespace quarnel_app::ui_mirror

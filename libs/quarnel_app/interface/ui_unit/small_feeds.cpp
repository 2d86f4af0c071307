/*
 * Turns engine state and messages into interface events, and interface requests into network
 * commands. The control and far-sight feeds compare the current value with a memo held per
 * interpreter and fire only on a change; the feeds that turn messages into events read their queue
 * first and then drop the batch if no host is there. Melee impacts take two steps:
 * melee_unit_combat writes feedback messages, and fire_unit_combat has to run after it to show
 * them in the same frame. The drains go the other way and take requests only once there is a
 * command channel to send them on.
 */
#include "quarnel_app/interface/ui_unit/small_feeds.hpp"

#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/interface_tables.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/script/unit/state.hpp"
#include "quarnel_ui/script/worn_display/state.hpp"

namespace quarnel_app::ui_unit {

namespace {

using quarnel_ui::script::UiScript;
using quarnel_ui::script::types::ScriptValue;
using Kind = net::ClientCommandKind;

// Bits of a swing's hit_info. Several may be set at once; the order of the tests in melee_feedback
// decides which one is named.
constexpr uint32_t kCritical = 0x80, kGlancing = 0x4000, kCrushing = 0x8000;
constexpr uint32_t kAbsorbed = 0x20, kBlocked = 0x800, kResisted = 0x40;

// Dereferences the option unchecked, so callers test vm first. The host is reached without marking
// the resource as changed.
UiScript& host(ScriptHost& vm) { return (*vm).bypass_change_detection(); }

void send(net::NetCommands& commands, net::ClientCommand command) {
    // The writer thread gone: the command is dropped, as a closed connection drops everything.
    [[maybe_unused]] const bool sent = commands.send(std::move(command));
}

// An empty string that is present stays a string; only an absent one becomes nil.
ScriptValue optional_text(const std::optional<std::string>& text) {
    return text ? ScriptValue(*text) : ScriptValue(ScriptValue::Nil{});
}

}  // namespace

// The victim state is decided first and returns at once, so a dodge ignores hit_info but still
// carries the damage passed in. Otherwise damage 120 with hit_info 0x8080 gives "WOUND",
// "CRITICAL", 120, because critical is tested before crushing.
UnitCombatFeedback melee_feedback(engine::Entity victim, uint32_t victim_state, uint32_t hit_info, uint32_t damage) {
    UnitCombatFeedback out{victim, "WOUND", "", damage, 0};
    switch (victim_state) {
        case 2: out.action = "DODGE"; return out;
        case 3: out.action = "PARRY"; return out;
        case 5: out.action = "BLOCK"; return out;
        case 6: out.action = "EVADE"; return out;
        case 7: out.action = "IMMUNE"; return out;
        case 8: out.action = "DEFLECT"; return out;
        default: break;
    }
    // What stopped the blow is looked at only when no damage is left: damage 50 with the absorbed
    // bit set is a "WOUND" with an empty descriptor, damage 0 with the same bit is a "WOUND" with
    // "ABSORB".
    if (damage > 0) {
        if (hit_info & kCritical) out.descriptor = "CRITICAL";
        else if (hit_info & kGlancing) out.descriptor = "GLANCING";
        else if (hit_info & kCrushing) out.descriptor = "CRUSHING";
    } else if (hit_info & kAbsorbed) {
        out.descriptor = "ABSORB";
    } else if (hit_info & kBlocked) {
        out.descriptor = "BLOCK";
    } else if (hit_info & kResisted) {
        out.descriptor = "RESIST";
    } else {
        out.action = "MISS";
    }
    return out;
}

void fire_leaving_world_on_worldport(ScriptHost vm, engine::ResMut<ui_script::LeavingWorldArmed> armed,
                                     engine::MessageReader<net::WorldportMessage> worldports) {
    bool ported = false;
    // Goes through the whole batch and only notes whether a port was among it, so two ports in one
    // frame fire one event. Messages with flag 0 do not count.
    for (const net::WorldportMessage* m : worldports.read()) ported = ported || m->flag != 0;
    if (!ported || !armed.get().armed) return;
    // Disarmed before the host is tested: without a host the event is dropped, not fired late into
    // the next interface.
    armed.edit().armed = false;
    if (vm) host(vm).fire_event("PLAYER_LEAVING_WORLD", {});
}

void feed_player_control(ScriptHost vm, engine::Option<engine::Res<player::Player>> player,
                         engine::Local<ui_script::VmMemo<bool>> lost) {
    if (!vm || !player) return;
    UiScript& ui = host(vm);
    bool& last = lost->get(ui);
    const bool now = (*player)->control_lost;
    if (last == now) return;
    last = now;
    // The flag is stored before the event fires, so a handler that asks for it finds the new
    // value.
    ui.set_player_control(!now);
    ui.fire_event(now ? "PLAYER_CONTROL_LOST" : "PLAYER_CONTROL_GAINED", {});
}

void feed_farsight_focus(ScriptHost vm,
                         engine::Query<const net::ObjectStore&, engine::With<net::SelfPlayer>> self,
                         engine::Local<ui_script::VmMemo<std::optional<uint64_t>>> focus) {
    if (!vm) return;
    const auto mine = self.single();
    // Leaves before the memo is touched, so a player object that goes and comes back with the same
    // focus fires nothing.
    if (!mine) return;
    UiScript& ui = host(vm);
    std::optional<uint64_t> now = std::get<0>(*mine).fields.player_farsight();
    // A zero GUID means no focus. Folding it into the empty value keeps a change between an absent
    // field and a zero one from firing the event.
    if (now == 0u) now.reset();
    std::optional<uint64_t>& last = focus->get(ui);
    if (last == now) return;
    last = now;
    ui.fire_event("PLAYER_FARSIGHT_FOCUS_CHANGED", {});
}

void melee_unit_combat(engine::MessageReader<creature_anim::SwingImpact> impacts,
                       engine::MessageWriter<UnitCombatFeedback> feedback) {
    // Impacts without a victim entity are read and skipped, since there is no unit whose frame
    // could show them.
    for (const creature_anim::SwingImpact* i : impacts.read())
        if (i->victim) feedback.write(melee_feedback(*i->victim, i->victim_state, i->hit_info, i->damage));
}

void fire_unit_combat(ScriptHost vm, engine::MessageReader<UnitCombatFeedback> feedback,
                      engine::Query<engine::Entity, engine::With<net::SelfPlayer>> self,
                      engine::Option<engine::Res<target::Selection>> selection) {
    // Without an interface the feedback is old news by the time one comes.
    const auto list = feedback.read();
    if (!vm) return;
    UiScript& ui = host(vm);
    const target::Selection* chosen = selection ? &(*selection).get() : nullptr;
    const auto fire = [&ui](const char* token, const UnitCombatFeedback& f) {
        ui.fire_event("UNIT_COMBAT", {token, f.action, f.descriptor, f.amount, f.school});
    };
    for (const UnitCombatFeedback* f : list) {
        if (self.contains(f->entity)) fire("player", *f);
        // A separate test, not an else, so feedback about a player who has selected himself fires
        // twice. An empty selection matches nothing.
        if (chosen && chosen->entity && *chosen->entity == f->entity) fire("target", *f);
    }
}

void fire_combat_text(ScriptHost vm, engine::MessageReader<CombatTextEvent> events) {
    // Read before the host is tested, so texts from a time without an interface are used up and do
    // not burst out when one appears.
    const auto list = events.read();
    if (!vm) return;
    UiScript& ui = host(vm);
    for (const CombatTextEvent* e : list)
        ui.fire_event("COMBAT_TEXT_UPDATE", {e->kind, optional_text(e->value), optional_text(e->extra)});
}

void load_exhaustion_rows(ScriptHost vm, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets,
                          engine::Local<ui_script::VmMemo<bool>> done) {
    // These tests come before the claim below: a frame in which the assets are not there yet must
    // not use up the interpreter's one attempt.
    if (!vm || !assets || !(*assets)->chain) return;
    UiScript& ui = host(vm);
    // Claimed before loading: a table that fails is not read again for this interpreter.
    if (!done->claim(ui)) return;
    auto table = quarnel_formats::exhaustion::load_exhaustion(*(*assets)->chain);
    if (!table) {
        engine::log::error("ui_unit: Exhaustion.dbc failed — shipped-table fallback holds: {}",
                           table.error().to_string());
        return;
    }
    std::vector<quarnel_ui::script::unit::ExhaustionRow> rows;
    rows.reserve(table->size());
    for (auto& row : *table) {
        // The interface numbers rest states with a byte; a larger id would alias another state.
        if (row.id > 0xFF) {
            engine::log::warn("ui_unit: Exhaustion.dbc rest state {} does not fit a byte — left out", row.id);
            continue;
        }
        // The check above makes the narrowing lossless; without it id 256 would arrive as 0 and
        // 257 as 1. The name is moved out, so the loaded table's names must not be read after this
        // loop.
        rows.push_back({uint8_t(row.id), std::move(row.name), double(row.factor)});
    }
    engine::log::info("ui_unit: {} Exhaustion.dbc rest states", rows.size());
    ui.set_exhaustion_rows(rows);
}

void drain_pvp_toggles(ScriptHost vm, engine::Option<engine::ResMut<net::NetCommands>> commands) {
    if (!vm || !commands) return;
    net::NetCommands& out = (*commands).bypass_change_detection();
    // The count is taken once, in the loop's initialiser. Three requests send three commands; they
    // are not reduced to the one that would have the same net effect.
    for (uint32_t n = host(vm).take_pvp_toggles(); n > 0; --n) send(out, net::ClientCommand::make<Kind::TogglePvp>());
}

void drain_worn_display_toggles(ScriptHost vm, engine::Option<engine::ResMut<net::NetCommands>> commands) {
    if (!vm || !commands) return;
    net::NetCommands& out = (*commands).bypass_change_detection();
    using quarnel_ui::script::worn_display::WornDisplay;
    // The queue is taken only after both guards have passed, so requests stay with the host until
    // they can be sent. A value other than Helm is sent as a cloak toggle.
    for (const WornDisplay which : host(vm).take_worn_display_toggles())
        send(out, which == WornDisplay::Helm ? net::ClientCommand::make<Kind::ToggleHelm>()
                                             : net::ClientCommand::make<Kind::ToggleCloak>());
}

void drain_action_bar_toggles(ScriptHost vm, engine::Option<engine::ResMut<net::NetCommands>> commands) {
    if (!vm || !commands) return;
    net::NetCommands& out = (*commands).bypass_change_detection();
    // Each queued byte is sent as it was taken, so intermediate settings go out too and the last
    // one queued is sent last.
    for (const uint8_t bits : host(vm).take_action_bar_toggle_sends())
        send(out, net::ClientCommand::make<Kind::SetActionBarToggles>(bits));
}

}  // namespace quarnel_app::ui_unit

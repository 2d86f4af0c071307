// The player's own values in the unit feed's pass: experience, rest and play time, level, the extra
// action bars, entering and leaving the world, the target, combat, the PvP wish, the worn display
// and combo points. Each step is an edge against the memo and acts only on a difference; leaving the
// world resets the edges so that the next player is announced afresh.
#include <vector>

#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/interface/ui_unit/feed.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/strings.hpp"

namespace quarnel_app::ui_unit::player_values {

namespace {

using quarnel_ui::script::types::ScriptValue;

constexpr std::string_view kTag = "ui_unit";

namespace player_bit {
constexpr uint32_t kResting = 0x20;
constexpr uint32_t kPvpWished = 0x200;
constexpr uint32_t kHelmHidden = 0x400;
constexpr uint32_t kCloakHidden = 0x800;
constexpr uint32_t kPartialPlayTime = 0x1000;
constexpr uint32_t kNoPlayTime = 0x2000;
}  // namespace player_bit
// Tested against the unit flags, whereas the masks above belong to the player flags.
constexpr uint32_t kUnitInCombat = 0x80000;

// The rest states that announce themselves when entered.
constexpr uint8_t kRested = 1;
constexpr uint8_t kNormal = 2;

// With a mask of several bits, one set bit is enough: 0x1000 tested against 0x3000 is true.
bool bit(uint32_t word, uint32_t mask) { return (word & mask) != 0; }

void fire(quarnel_ui::script::UiScript& vm, std::string_view event, std::vector<ScriptValue> args = {}) {
    vm.fire_event(std::string(event), std::move(args));
}

// A chat line of the interface's global string; none when the global is missing, not text or empty.
std::optional<ui_action::Shown> verbose_line(const quarnel_ui::script::UiScript& vm, std::string_view key) {
    auto text = quarnel_ui::strings::global(vm.lua(), key);
    if (!text || text->empty()) return std::nullopt;
    return ui_action::Shown{std::move(*text), nullptr, ui_action::MsgKind::Chat};
}

}  // namespace

// Only the newest message counts when several arrived. The early return keeps the host from being
// opened for editing when there is none, and guarantees that back() has an element.
void billing_rested_time(engine::NonSendMut<quarnel_ui::script::UiScript>& host,
                         engine::Option<engine::MessageReader<net::EnteredWorldMessage>>& entered) {
    if (!entered || (*entered).is_empty()) return;
    const auto messages = (*entered).read();
    host.edit().set_billing_time_rested(messages.back()->billing_rested);
}

// Absent fields read as 0. The comparison uses the memo alone, and the interpreter and the memo
// are opened for writing only after a difference is found; the other steps follow the same
// pattern.
void experience(PlayerPass& pass) {
    if (!pass.player) return;
    const std::pair<uint32_t, uint32_t> xp{pass.player->player_xp().value_or(0),
                                           pass.player->player_next_level_xp().value_or(0)};
    if (pass.memo.xp == xp) return;
    auto& vm = pass.push("the XP pair");
    pass.store().xp = xp;
    vm.set_player_xp(xp.first, xp.second);
    // Fired after the values are set, so a handler that reads the XP sees the new pair.
    fire(vm, "PLAYER_XP_UPDATE");
}

void rest_snapshot(PlayerPass& pass, ui_action::MessageSink& sink) {
    if (!pass.player) return;
    const ObjectFields& f = *pass.player;
    const RestSnapshot now{f.player_rest_state_experience().value_or(0), f.player_rest_state().value_or(0),
                           f.player_flags()};
    if (pass.memo.rest == now) return;
    auto& vm = pass.push("the rest snapshot");
    // Swaps in the new snapshot and keeps the old one, which the comparisons below need; it is
    // empty on the first pass after a reset.
    const std::optional<RestSnapshot> before = std::exchange(pass.store().rest, now);
    vm.set_rest_state(now.rest_state, now.rested_xp, bit(now.player_flags, player_bit::kResting));
    vm.set_play_time(bit(now.player_flags, player_bit::kPartialPlayTime), bit(now.player_flags, player_bit::kNoPlayTime));
    if (!before || before->rest_state != now.rest_state || before->rested_xp != now.rested_xp)
        fire(vm, "UPDATE_EXHAUSTION");
    // The first snapshot sets the values and fires UPDATE_EXHAUSTION, but with nothing to compare
    // against it prints no line and fires neither of the flag events below.
    if (!before) return;
    std::optional<ui_action::Shown> line;
    if (before->rest_state != now.rest_state) {
        if (now.rest_state == kRested) line = ui_action::keyed_line(vm, "ERR_EXHAUSTION_RESTED");
        else if (now.rest_state == kNormal) line = ui_action::keyed_line(vm, "ERR_EXHAUSTION_NORMAL");
    }
    ui_action::show_messages(vm, sink, kTag, std::move(line));
    // XOR leaves the bits that differ. Going from 0x20 to 0x1020 gives 0x1000, so PLAYTIME_CHANGED
    // fires and PLAYER_UPDATE_RESTING does not.
    const uint32_t moved = before->player_flags ^ now.player_flags;
    if (bit(moved, player_bit::kResting)) fire(vm, "PLAYER_UPDATE_RESTING");
    if (bit(moved, player_bit::kPartialPlayTime | player_bit::kNoPlayTime)) fire(vm, "PLAYTIME_CHANGED");
}

void level_edge(PlayerPass& pass, ui_action::MessageSink& sink) {
    const auto level = pass.player ? pass.player->unit_level() : std::nullopt;
    if (!level || pass.memo.level == level) return;
    const std::optional<uint32_t> before = pass.memo.level;
    // The first level seen is only a baseline: it is stored without an event, so entering the
    // world is not taken for a level-up.
    if (!before) {
        pass.store().level = level;
        return;
    }
    auto& vm = pass.push("the level edge");
    pass.store().level = level;
    // The gains record of the new level leaves the chat log; until it arrives the gains read 0.
    const auto gains = sink.chat.bypass_change_detection().take_level_up_gains(*level);
    // The take above bypasses change detection, so the chat log is opened for editing only when a
    // record was really removed from it.
    if (gains) (void)sink.chat.edit();
    // Index 0 is the level, 1 health, 2 to 6 the powers and 7 to 11 the stats. The event passes
    // health, the first power, the talent points and the stats, leaving out 3 to 6.
    const auto value = [&](size_t i) -> int64_t { return gains ? gains->first.values[i] : 0; };
    // The record holds the level, health, the five powers and the five stats; talent points beside it.
    fire(vm, "PLAYER_LEVEL_UP",
         {*level, value(1), value(2), gains ? int64_t(gains->second) : 0, value(7), value(8), value(9), value(10),
          value(11)});
}

// No event goes with this byte. After a reset even a value of 0 is pushed, since an empty memo
// equals no byte.
void bar_toggles(PlayerPass& pass) {
    if (!pass.player) return;
    const uint8_t bits = pass.player->player_action_bar_toggles().value_or(0);
    if (pass.memo.bar_toggles == bits) return;
    auto& vm = pass.push("the action-bar toggle byte");
    pass.store().bar_toggles = bits;
    vm.set_action_bar_toggles(bits);
}

// Two edges share the entered flag: a player appearing while it is clear fires the event once, and
// a player disappearing while it is set clears the memo. The second sets no value in the
// interpreter and fires nothing.
void entering_world(PlayerPass& pass) {
    if (pass.player && !pass.memo.entered) {
        auto& vm = pass.push("the PLAYER_ENTERING_WORLD arm");
        pass.store().entered = true;
        fire(vm, "PLAYER_ENTERING_WORLD");
        return;
    }
    if (pass.player || !pass.memo.entered) return;
    ui_script::gate::audit(pass.gate, "feed_units", "the world-exit disarm");
    UnitFeedState& m = pass.store();
    m.entered = false;
    m.in_combat.reset();
    m.pvp_desired.reset();
    // Clearing the helm half is enough for worn_display to push both halves again, because it
    // skips only when both match.
    m.helm_hidden.reset();
    m.xp.reset();
    m.rest.reset();
    m.level.reset();
    m.combo.reset();
    m.bar_toggles.reset();
}

// Losing the target is an edge as much as gaining or swapping one. The event carries no arguments.
void target_changed(PlayerPass& pass, std::optional<uint64_t> target) {
    if (pass.memo.target_seen == target) return;
    auto& vm = pass.push("the PLAYER_TARGET_CHANGED edge");
    pass.store().target_seen = target;
    fire(vm, "PLAYER_TARGET_CHANGED");
}

// Reads the player's fields without a check, so the caller must run this step, pvp_desired and
// worn_display only while there is a player.
void combat(PlayerPass& pass) {
    const bool in_combat = bit(pass.player->unit_flags(), kUnitInCombat);
    if (pass.memo.in_combat == in_combat) return;
    auto& vm = pass.push("the combat-flag edge");
    // Tells whether an earlier flag was known: a first reading out of combat is stored silently,
    // while a first reading in combat does fire PLAYER_REGEN_DISABLED.
    const bool known = std::exchange(pass.store().in_combat, in_combat).has_value();
    if (in_combat) fire(vm, "PLAYER_REGEN_DISABLED");
    else if (known) fire(vm, "PLAYER_REGEN_ENABLED");
}

void pvp_desired(PlayerPass& pass, ui_action::MessageSink& sink) {
    const bool wished = bit(pass.player->player_flags(), player_bit::kPvpWished);
    // The first reading is a baseline and prints nothing, so a wish already set on entering is not
    // announced as a toggle.
    if (!pass.memo.pvp_desired) {
        pass.store().pvp_desired = wished;
        return;
    }
    if (*pass.memo.pvp_desired == wished) return;
    auto& vm = pass.push("the PvP-desired edge");
    // Holds up to two lines, the keyed one first; one that is missing is dropped without holding
    // back the other.
    std::vector<ui_action::Shown> lines;
    if (auto line = ui_action::keyed_line(vm, wished ? "ERR_PVP_TOGGLE_ON" : "ERR_PVP_TOGGLE_OFF"))
        lines.push_back(std::move(*line));
    if (auto line = verbose_line(vm, wished ? "PVP_TOGGLE_ON_VERBOSE" : "PVP_TOGGLE_OFF_VERBOSE"))
        lines.push_back(std::move(*line));
    ui_action::show_messages(vm, sink, kTag, lines);
    pass.store().pvp_desired = wished;
}

void worn_display(PlayerPass& pass) {
    const uint32_t flags = pass.player->player_flags();
    const bool helm = bit(flags, player_bit::kHelmHidden);
    const bool cloak = bit(flags, player_bit::kCloakHidden);
    if (pass.memo.helm_hidden == helm && pass.memo.cloak_hidden == cloak) return;
    auto& vm = pass.push("the worn-display pair");
    pass.store().helm_hidden = helm;
    pass.store().cloak_hidden = cloak;
    // The flags say hidden and the setter takes shown, hence the negation: flags of 0x400 give
    // false for the helm and true for the cloak.
    vm.set_worn_display(!helm, !cloak);
}

void combo_points(PlayerPass& pass) {
    if (!pass.player) return;
    const ComboPoints now{pass.player->player_combo_points().value_or(0), pass.player->player_combo_target()};
    if (pass.memo.combo == now) return;
    auto& vm = pass.push("the combo-point edge");
    // Must be worked out before the memo is overwritten below. With 3 points moving to another
    // holder, the interpreter gets the new pair but no event fires.
    const bool due = !pass.memo.combo || pass.memo.combo->points != now.points;
    pass.store().combo = now;
    vm.set_combo_points(now.points, now.holder);
    if (due) fire(vm, "PLAYER_COMBO_POINTS");
}

}  // namespace quarnel_app::ui_unit::player_values

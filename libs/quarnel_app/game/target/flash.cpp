/*
 * Follows the selected unit while the player is engaged and may attack it, and computes the pulse
 * colour from frame time. drive_flash decides whom to follow, flash_step advances a copy of the
 * state, and the resource is written only when that copy differs.
 */
#include "quarnel_app/game/target/flash.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "engine/ecs/entity_format.hpp"

namespace quarnel_app::target::flash {

namespace detail {
std::string entity_text(std::optional<engine::Entity> e) {
    return e ? fmt::format("Some({})", *e) : std::string("None");
}
}  // namespace detail

uint32_t frame_ms(double elapsed_secs) {
    const double whole = std::floor(std::max(elapsed_secs, 0.0));
    const auto secs = uint64_t(whole);
    const auto ms = uint64_t((elapsed_secs - whole) * 1e9) / 1000000;
    return uint32_t(secs * 1000 + ms);  // wraps
}

void flash_step(CombatFlash& flash, std::optional<engine::Entity> on, uint32_t t) {
    if (flash.entity != on)
        engine::log::debug("combat flash: {} → {}", detail::entity_text(flash.entity), detail::entity_text(on));
    flash.entity = on;
    // Switching off keeps the colour, direction and toggle time; the next unit followed continues
    // from them and toggles at once if half a period has passed.
    if (!on) return;
    // Unsigned subtraction stays right across the wrap: t = 10 with a toggle at 4294967290 gives
    // 16.
    if (t - flash.toggled_ms >= kHalfPeriodMs) {
        flash.rising = !flash.rising;
        flash.toggled_ms = t;
    }
    // f falls from 1 to 0 over the half period. At 125 ms it is 0.75, so green is 96/255 when
    // falling and 32/255 when rising; the peak is 128/255.
    float f = float(int64_t(kHalfPeriodMs) - int64_t(uint32_t(t - flash.toggled_ms))) / float(kHalfPeriodMs);
    if (flash.rising) f = 1.0f - f;
    const float g = std::trunc(std::clamp(f * 128.0f, 0.0f, 255.0f)) / 255.0f;
    flash.colour = {1.0f, g, 0.0f, 1.0f};
}

void drive_flash(engine::Res<engine::FrameTime> time, engine::Res<Selection> selection,
                 engine::Query<const net::ObjectStore&, engine::Opt<const creature_anim::Engaged>, engine::With<net::SelfPlayer>> me,
                 engine::Query<const net::ObjectStore&, engine::Opt<const net::NetEntity>> units,
                 engine::Option<engine::Res<relations::Factions>> factions,
                 engine::Option<engine::Res<net::Reputations>> reputations, engine::ResMut<CombatFlash> flash) {
    std::optional<engine::Entity> on;
    auto player = me.begin();
    // The engaged component is optional in the query, so its pointer is tested here: without it
    // nothing is followed.
    if (selection->entity && player != me.end() && std::get<1>(*player)) {
        if (const auto unit = units.get(*selection->entity)) {
            const auto& [store, body] = *unit;
            static const net::Reputations none{};
            const bool is_player = body && body->kind == net::EntityKind::Player;
            if (relations::can_attack_from_player(factions ? &(*factions).get() : nullptr,
                                                  reputations ? (*reputations).get() : none, &store.fields,
                                                  &std::get<0>(*player).fields, is_player))
                on = selection->entity;
        }
    }
    // Only a change of the entity or the pulse writes.
    CombatFlash next = flash.get();
    flash_step(next, on, frame_ms(time->elapsed_secs_f64()));
    if (next.entity != flash.get().entity || next.colour != flash.get().colour || next.rising != flash.get().rising ||
        next.toggled_ms != flash.get().toggled_ms)
        flash.edit() = next;
}

}  // namespace quarnel_app::target::flash

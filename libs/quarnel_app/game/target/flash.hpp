// The combat flash: while the player auto-attacks the selected unit, its ring pulses from red to
// orange and back, one second a full cycle.
#pragma once

#include <cstdint>
#include <optional>

#include <glm/vec4.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/core/time.hpp"

namespace quarnel_app::net {
struct ObjectStore;
struct NetEntity;
struct Reputations;
struct SelfPlayer;
}  // namespace quarnel_app::net
namespace quarnel_app::creature_anim {
struct Engaged;
}
namespace quarnel_app::target::relations {
struct Factions;
}

namespace quarnel_app::target {
struct Selection;
}

namespace quarnel_app::target::flash {

inline constexpr uint32_t kHalfPeriodMs = 500;

struct CombatFlash {
    std::optional<engine::Entity> entity;  // the selected entity while the player auto-attacks it
    glm::vec4 colour{1.0f, 0.0f, 0.0f, 1.0f};
    uint32_t toggled_ms = 0;
    bool rising = false;
};

// The frame's elapsed time in wrapping milliseconds.
uint32_t frame_ms(double elapsed_secs);
// One frame of the flash: `on` the entity it follows (none: off), `t` the frame's milliseconds.
void flash_step(CombatFlash& flash, std::optional<engine::Entity> on, uint32_t t);

void drive_flash(engine::Res<engine::FrameTime> time, engine::Res<Selection> selection,
                 engine::Query<const net::ObjectStore&, engine::Opt<const creature_anim::Engaged>, engine::With<net::SelfPlayer>> me,
                 engine::Query<const net::ObjectStore&, engine::Opt<const net::NetEntity>> units,
                 engine::Option<engine::Res<relations::Factions>> factions,
                 engine::Option<engine::Res<net::Reputations>> reputations, engine::ResMut<CombatFlash> flash);

}  // namespace quarnel_app::target::flash

namespace quarnel_app::target {
using flash::CombatFlash;
}

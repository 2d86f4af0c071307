/*
 * Registers the aura systems and fixes their order: base opacity is brought up to date first, then
 * the arm and reap messages change the stacks, and only then are the results drawn.
 */
#include "quarnel_app/game/aura_visual/chain.hpp"

#include "engine/ecs/commands.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/aura_visual/appliers.hpp"
#include "quarnel_app/game/aura_visual/state.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/entities/mount.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/model_mat/instance_tint.hpp"
#include "quarnel_world/rig_palette.hpp"

namespace quarnel_app::aura_visual {

engine::SystemConfigs aura_chain() {
    // The inner group is a single link of the chain and is not chained itself, so opacity and tint
    // have no order between them.
    return engine::group(engine::system<&refresh_base_alpha>("quarnel_app::aura_visual::refresh_base_alpha"),
                         engine::system<&drain_aura_procs>("quarnel_app::aura_visual::drain_aura_procs"),
                         engine::group(engine::system<&apply_aura_alpha>("quarnel_app::aura_visual::apply_aura_alpha"),
                                       engine::system<&apply_aura_tint>("quarnel_app::aura_visual::apply_aura_tint")))
        .chain();
}

engine::SystemConfigs anim_rate_system() {
    // A rate node that drain_aura_procs adds to an existing AuraNodes is thus already there when
    // the freeze is decided.
    return engine::system<&apply_aura_anim_rate>("quarnel_app::aura_visual::apply_aura_anim_rate")
        .after<&drain_aura_procs>();
}

}  // namespace quarnel_app::aura_visual

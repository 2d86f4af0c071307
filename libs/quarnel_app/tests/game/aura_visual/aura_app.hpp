// A headless app with the aura chain and the animation-rate freeze on a hand-stepped frame clock.
#pragma once

#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/game/aura_visual/appliers.hpp"
#include "quarnel_app/game/aura_visual/chain.hpp"
#include "quarnel_app/game/aura_visual/state.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_world/model_mat/fade.hpp"

namespace aura_app {

namespace av = quarnel_app::aura_visual;
using quarnel_app::net::EntityKind;
using quarnel_app::net::NetEntity;

// Runs the aura systems through whole app updates on a clock that moves only when a test steps it,
// so ramps can be checked at known times. The small builders make the nodes a test hands to arm.
// Both arm and reap merely queue a message; its effect is seen after the next frame, and messages
// queued together are handled in that one update.
inline av::AuraNode alpha(float a) { return {av::AuraNode::Alpha{a}}; }
inline av::AuraNode tint(uint8_t r, uint8_t g, uint8_t b) { return {av::AuraNode::Tint{r, g, b}}; }
inline av::AuraNode rate(float r) { return {av::AuraNode::AnimRate{r}}; }

struct AuraApp {
    engine::App app;
    double now = 0;

    AuraApp() {
        engine::install_hierarchy_hooks(app.world());
        app.world().init_resource<engine::FrameTime>();
        app.add_message<av::AuraProc>();
        app.add_systems(engine::Update, av::aura_chain());
        app.add_systems(engine::Update, av::anim_rate_system());
    }
    engine::World& w() { return app.world(); }
    float clock() { return w().res<engine::FrameTime>()->elapsed_secs(); }
    // One frame, `dt` seconds after the last.
    void frame(double dt = 0.1) {
        now += dt;
        // Time moves before the update, so the systems already see the new frame's clock.
        w().res_mut_untracked<engine::FrameTime>()->advance_to(engine::duration_from_secs(now), engine::duration_from_secs(dt));
        app.update();
    }
    void frames_until(double t) {
        while (now + 1e-9 < t) frame();
    }
    engine::Entity unit(std::optional<uint32_t> display = std::nullopt) {
        return w().spawn(NetEntity{EntityKind::Unit, display, 1.0f});
    }
    void arm(engine::Entity e, uint32_t spell, std::vector<av::AuraNode> nodes) {
        w().write(av::AuraProc{av::AuraProc::Arm{std::move(nodes), e, spell}});
    }
    void reap(engine::Entity e, uint32_t spell) { w().write(av::AuraProc{av::AuraProc::Reap{e, spell}}); }
    // Null until the unit has aura state, which comes with a first aura or a translucent display.
    const av::AuraNodes* nodes(engine::Entity e) { return w().get<av::AuraNodes>(e); }
    // A creature catalog whose display 7 draws at `alpha` of 255.
    void creatures_with_display_alpha(uint32_t alpha) {
        quarnel_app::entities::Creatures c;
        // For example, 128 gives the display an opacity of 128/255, about 0.502.
        c.catalog.displays[7].creature_model_alpha = alpha;
        w().insert_resource(std::move(c));
    }
};

}  // namespace aura_app

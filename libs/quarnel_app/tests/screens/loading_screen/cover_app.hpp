// An application with only the loading screen's plug-in and the neighbours it reads, driven frame
// by frame with a hand-stepped real clock.
#pragma once

#include <memory>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/state.hpp"
#include "engine/render/image.hpp"
#include "quarnel_app/session/loading_screen.hpp"
#include "quarnel_app/screens/loading_screen.hpp"
#include "quarnel_app/screens/loading_screen/driver.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/chain.hpp"

namespace quarnel_app::loading_screen::testing {

using char_select::ClientState;
namespace terrain = quarnel_world::terrain;

struct CoverApp {
    engine::App app;
    engine::World& w = app.world();

    // With a chain, the installation's assets and an image store exist before start-up.
    explicit CoverApp(std::shared_ptr<const quarnel_formats::chain::Chain> chain = nullptr) {
        w.insert_resource(engine::RealTime{});
        w.init_resource<terrain::WorldLoadProgress>();
        w.init_resource<terrain::ViewFocus>();
        engine::init_state(w, ClientState::Login);
        if (chain) {
            w.insert_resource(quarnel_assets::WorldAssets(std::move(chain)));
            w.init_resource<engine::Assets<engine::Image>>();
        }
        app.add_plugin(LoadingScreenPlugin{});
    }

    void frame(double seconds = 0.1) {
        w.res_mut<engine::RealTime>()->advance_by(engine::duration_from_secs(seconds));
        app.update();
    }
    const LoadingScreen& cover() { return *w.res<LoadingScreen>(); }
    LoadingScreen& edit_cover() { return *w.res_mut<LoadingScreen>(); }
    uint32_t entry_cover() { return w.res<EntryCover>()->frames; }
    template <class M>
    void send(M m) {
        w.write(std::move(m));
    }
    void in_world(bool yes) {
        w.res_mut<engine::State<ClientState>>()->current = yes ? ClientState::InWorld : ClientState::Login;
    }
    // Presentable: every wanted tile resident and the focus ready; else a quarter resident.
    void world(bool presentable, uint64_t done = 1, uint64_t total = 4) {
        auto& p = *w.res_mut<terrain::WorldLoadProgress>();
        p = {};
        p.focus_ready = true;
        p.done = presentable ? total : done;
        p.total = total;
        p.near_ready = presentable;
    }
};

}  // namespace quarnel_app::loading_screen::testing

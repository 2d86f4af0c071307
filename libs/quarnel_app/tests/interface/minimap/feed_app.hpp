// The minimap's resources, feeds, ping and tooltip on a headless app with a recording interface
// and a queue of the commands it sends; the mask textures come from a small archive in memory.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/channel.hpp"
#include "engine/ecs/state.hpp"
#include "quarnel_app/interface/minimap/feeds.hpp"
#include "quarnel_app/interface/minimap/ping.hpp"
#include "quarnel_app/session/net/clock.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/tests/interface/minimap/recording_host.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "tests/fixtures/blp_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace quarnel_app_test {

using Calls = std::vector<std::string>;

inline std::vector<uint8_t> blp4() {
    auto w = quarnel_fixtures::BlpWriter::raw_bgra(4, 4, false);
    // One level of 4 x 4 pixels at 4 bytes each, so 64 bytes, all of them 200.
    w.levels = {std::vector<uint8_t>(4 * 4 * 4, 200)};
    return w.bytes();
}

// The resources the minimap's plug-in would insert, with the player.
inline void insert_minimap_resources(engine::World& w) {
    w.insert_resource(quarnel_app::minimap::MinimapWidget{});
    w.insert_resource(quarnel_app::minimap::MinimapZoom{});
    w.insert_resource(quarnel_app::minimap::MinimapInside{});
    w.insert_resource(quarnel_app::minimap::ping::MinimapPing{});
    w.insert_resource(quarnel_app::minimap::MinimapBlipHover{});
    w.insert_resource(quarnel_app::player::Player{});
}

// A test changes the world through w, calls frame() for one update and compares the calls the
// feeds made. The app stands before w because w refers into it, and the host is shared with the
// installed slot, so the test reads the very object the feeds call.
struct FeedApp {
    quarnel_fixtures::MemoryChain chain{{{"Textures\\MinimapMask.blp", blp4()}, {"Interface\\Round.blp", blp4()}}};
    engine::App app;
    engine::World& w = app.world();
    std::shared_ptr<MinimapRecordingHost> host = std::make_shared<MinimapRecordingHost>();
    // The sending end is copied into NetCommands and the receiving end stays here, where sent()
    // empties it.
    std::pair<engine::Sender<quarnel_app::net::ClientCommand>, engine::Receiver<quarnel_app::net::ClientCommand>> channel =
        engine::unbounded<quarnel_app::net::ClientCommand>();

    FeedApp() {
        w.insert_resource(quarnel_app::net::NetCommands{channel.first});
        insert_minimap_resources(w);
        w.insert_resource(quarnel_app::net::ServerTime{});
        in_world(true);
        // The first interpreter is number 1, so a reload needs another number, such as 2, to count
        // as new.
        w.insert_non_send_resource(quarnel_app::ui_script::InstalledHost(host, 1));
        quarnel_app::minimap::add_minimap_feeds(app);
    }
    // In the world (the in-game interface up) or back at character selection.
    void in_world(bool yes) {
        using quarnel_app::char_select::ClientState;
        // Replaces the state resource directly instead of asking for a transition, so the next
        // update already runs in the new state.
        w.insert_resource(engine::State<ClientState>{yes ? ClientState::InWorld : ClientState::CharSelect});
    }
    // A new interpreter, as after an interface reload.
    void reload(uint64_t instance) { w.insert_non_send_resource(quarnel_app::ui_script::InstalledHost(host, instance)); }
    // The calls are sorted so that a test does not depend on the order in which the feeds run. An
    // expected list must therefore be in alphabetical order: event, facing, inside, time.
    Calls frame() {
        app.update();
        Calls c = host->take();
        std::sort(c.begin(), c.end());
        return c;
    }
    // Takes out what is queued without waiting. Each command is returned once, so a second call
    // gives only what was sent in between.
    std::vector<quarnel_app::net::ClientCommand> sent() {
        std::vector<quarnel_app::net::ClientCommand> out;
        while (auto c = channel.second.try_recv()) out.push_back(std::move(*c));
        return out;
    }
    // Must be called before mask_of() or mask(), which dereference these resources without a
    // check.
    void with_assets() {
        w.insert_resource(engine::Assets<engine::Image>{});
        w.insert_resource(quarnel_assets::WorldAssets(chain.shared()));
        w.insert_resource(quarnel_app::minimap::MinimapAssets{});
    }
    // Asks the same WorldAssets and image store as the app holds, so the result can be compared
    // with the handle the feed kept.
    std::optional<quarnel_app::minimap::ImageHandle> mask_of(std::string_view path) {
        return w.res_mut<quarnel_assets::WorldAssets>()->mask_texture(path, *w.res_mut<engine::Assets<engine::Image>>());
    }
    // A reference into the resource, so a test can clear the mask and see whether a feed fills it
    // again.
    std::optional<quarnel_app::minimap::ImageHandle>& mask() { return w.res_mut<quarnel_app::minimap::MinimapAssets>()->mask; }
};

}  // namespace quarnel_app_test

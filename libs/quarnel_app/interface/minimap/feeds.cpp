/*
 * Carries values between the world's state and the script interface. Most systems here read a
 * resource, such as the player or the server time, and push a plain value through the installed
 * host's seam; the mask feed goes the other way, reading a texture path from the interface and
 * storing the loaded mask. Without a host nothing is pushed and no memo changes, so the value
 * still goes out once a host appears. The indoor flag is also kept in `MinimapInside`, which the
 * ping reads later in the same frame, so the order set in `add_minimap_feeds` matters.
 */
#include "quarnel_app/interface/minimap/feeds.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/assets/server.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/window.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/interface/minimap/blip_tooltip.hpp"
#include "quarnel_app/interface/minimap/interior.hpp"
#include "quarnel_app/interface/minimap/ping.hpp"
#include "quarnel_app/interface/minimap/view.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/clock.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/render2d/ui_pass/quad.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_app/interface/ui_script/lifecycle/entry_load.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/terrain/world_point.hpp"
#include "quarnel_world/wmo_portal/tracking.hpp"

namespace quarnel_app::minimap {

namespace {

const engine::log::Target kFeedsLog{"quarnel_app::minimap"};

// Only whether the variable is set counts here; its value is not looked at.
bool read_mm_probe() { return quarnel_app::switches::mm_probe.var().has_value(); }
const engine::env::Once<bool> kMmProbe(&read_mm_probe);

}  // namespace

uint8_t zoom_level(std::string_view text) {
    const float v = cvars::parse_number(text).value_or(0.0f);
    // fmax/fmin keep a NaN out; the level is truncated toward zero.
    return uint8_t(std::fmin(std::fmax(v, 0.0f), 5.0f));
}

float interface_facing(float radians) {
    constexpr float kTurn = 6.2831855f;
    // fmod keeps the sign of its first argument, so a negative facing needs one turn added: -1
    // becomes about 5.283, while 7 becomes about 0.717.
    float f = std::fmod(radians, kTurn);
    if (f < 0) f += kTurn;
    // fmod of a value just below zero plus a turn can round up to a whole turn.
    return f >= kTurn ? 0.0f : f;
}

ui_pass::UiRect probe_rect(glm::vec2 logical) {
    // For a 1920 × 1080 window the side is 237.6 and the margin 35.64, so the square runs from x
    // 1646.76 to 1884.36 and from y 35.64 to 273.24.
    const float side = 0.22f * std::min(logical.x, logical.y);
    const float margin = 0.15f * side;
    return ui_pass::UiRect{logical.x - side - margin, margin, logical.x - margin, margin + side};
}

void feed_game_time(engine::Option<engine::NonSend<ui_script::InstalledHost>> host,
                    engine::Option<engine::Res<net::ServerTime>> time,
                    engine::Local<ui_script::VmMemo<std::optional<uint32_t>>> memo) {
    if (!host) return;
    auto& last = memo->get(**host);
    // While the server time is unknown no minute is recorded, so the first known one is still
    // pushed.
    if (!time || !(*time)->time) return;
    const uint32_t minute = (*time)->time->minute_of_day(net::LocalClock::now());
    // An empty memo equals no minute, so the first value passes. Minute 605 goes out as 10 hours
    // and 5 minutes.
    if (last == minute) return;
    last = minute;
    (*host)->seam().set_game_time(minute / 60, minute % 60);
}

void feed_minimap_player_facing(engine::Option<engine::NonSend<ui_script::InstalledHost>> host,
                                engine::Option<engine::Res<player::Player>> player) {
    // This feed has no memo: the facing is pushed on each run that has both a host and a player.
    if (!host || !player) return;
    (*host)->seam().set_minimap_player_facing(interface_facing((*player)->facing));
}

void feed_minimap_mask(engine::Option<engine::NonSend<ui_script::InstalledHost>> host,
                       engine::Option<engine::ResMut<MinimapAssets>> assets,
                       engine::Option<engine::ResMut<quarnel_assets::WorldAssets>> world,
                       engine::Option<engine::ResMut<engine::Assets<engine::Image>>> images,
                       engine::Local<ui_script::VmMemo<MaskMemo>> memo) {
    // All four must be present before the memo is touched; otherwise a request could be recorded
    // as handled without its texture having been looked up.
    if (!host || !assets || !world || !images) return;
    std::optional<std::string> requested = (*host)->seam().minimap_mask_texture();
    MaskMemo& last = memo->get(**host);
    // The outer optional tells whether anything was recorded, the inner one whether the interface
    // named a path. A first request for none therefore still differs from an empty memo and loads
    // the default mask.
    if (last && *last == requested) return;
    // Recorded before the lookup, so a path that fails is warned about once and not on each frame.
    // Another attempt needs a changed request or another interpreter.
    last = requested;
    const std::string path = requested.value_or(std::string(kDefaultMask));
    auto handle = (*world).edit().mask_texture(path, (*images).edit());
    if (!handle) {
        engine::log::warn(kFeedsLog, "minimap: SetMaskTexture(\"{}\") — no such texture; keeping the current mask", path);
        return;
    }
    (*assets).edit().mask = std::move(*handle);
}

void push_minimap_inside(UiScript& ui, const ui_script::InstalledHost& slot, bool inside, InsideMemos& memos) {
    const uint64_t widgets = ui.minimap_widgets_created();
    // Taken before the two `get` calls, so it describes the memo as the previous call left it.
    const bool same_vm = memos.flag.belongs_to(slot);
    std::optional<bool>& flag = memos.flag.get(slot);
    uint64_t& seen = memos.widgets.get(slot);
    // A first call finds `flag` empty, so even `false` is pushed and announced.
    if (same_vm && flag == inside) {
        if (seen == widgets) return;
        // A minimap frame created since: tell it too, without another zoom switch.
        ui.set_minimap_inside(inside);
        seen = widgets;
        return;
    }
    // The flag is set before the event fires, so a handler of the event finds the new state.
    // `widgets` was read at the top, so a minimap frame created by such a handler raises the count
    // and is given the flag on the next call.
    ui.set_minimap_inside(inside);
    seen = widgets;
    flag = inside;
    ui.fire_event("MINIMAP_UPDATE_ZOOM");
}

namespace {

// The interior test of the minimap drawing, over the world's placed buildings.
bool player_inside(engine::World& w) {
    const auto* player = w.res<player::Player>();
    auto* server = w.res_mut<engine::AssetServer>();
    if (!player || !server) return false;
    // A missing model store leaves the placed buildings without models, and a missing area
    // resource counts as not being in a building area. Either way the test below finds nothing.
    const auto* models = w.res<engine::Assets<interior::WmoModel>>();
    const auto* area = w.res<quarnel_world::wmo_portal::interior::CurrentAreaInterior>();
    const auto placed = interior::placed_wmos(w.query<const interior::WmoPortalInstance&>(), models, *server);
    const quarnel_world::terrain::WorldPoint point(w);
    return interior::minimap_interior(*player, area && area->keys, placed,
                                      [&](glm::vec3 p) { return point.terrain_height_under(p); })
        .has_value();
}

}  // namespace

void feed_minimap_inside(engine::World& w) {
    const bool inside = player_inside(w);
    if (auto* flag = w.res_mut<MinimapInside>()) flag->inside = inside;
    const auto* slot = w.non_send_mut<ui_script::InstalledHost>();
    if (!slot) return;
    push_minimap_inside(slot->seam(), *slot, inside, w.init_resource<MinimapInsideFeed>().memos);
}

void probe_minimap_widget(engine::ResMut<MinimapWidget> widget, engine::Query<const engine::platform::Window&> windows) {
    // A widget that is already placed is left alone, so the probe neither overrides one set
    // elsewhere nor repeats its own work.
    if (widget.get().placed || !kMmProbe.get()) return;
    auto first = windows.begin();
    // With no window yet nothing is marked as placed, so the next run tries again.
    if (first == windows.end()) return;
    const engine::platform::Window& window = std::get<0>(*first);
    MinimapWidget placed;
    placed.placed = true;
    placed.rect = probe_rect(window.logical());
    placed.z = std::numeric_limits<int64_t>::max();
    placed.alpha = 1.0f;
    placed.zoom = 3;
    placed.inside_zoom = 3;
    widget.edit() = placed;
}

void on_cvar(engine::Trigger<cvars::CvarChanged> ev, engine::ResMut<MinimapZoom> zoom) {
    const cvars::CvarChanged& change = ev.event();
    // Other settings fall through without `edit()` being called, and a change of one level leaves
    // the other as it was.
    if (change.is("minimapZoom")) zoom.edit().outdoor = zoom_level(change.value);
    else if (change.is("minimapInsideZoom")) zoom.edit().inside = zoom_level(change.value);
}

void add_minimap_feeds(engine::App& app) {
    using engine::system;
    ping::register_ping_handler(app);
    app.add_observer("quarnel_app::minimap::on_cvar", &on_cvar);
    // Three of these orders carry meaning. The probe runs before the minimap is emitted, so its
    // widget can be drawn in the same frame. The mask feed sits between input and quad building,
    // so a mask chosen during input is in place for that frame's quads. The ping follows the
    // indoor feed because its view radius depends on the flag written there.
    app.add_systems(
        engine::Update,
        engine::group(system<&probe_minimap_widget>("quarnel_app::minimap::probe_minimap_widget")
                          .in_set(ui_pass::UiQuadAppend)
                          .before<&view::emit_minimap>(),
                      system<&feed_minimap_inside>("quarnel_app::minimap::feed_minimap_inside").in_set(UiFeed),
                      system<&feed_minimap_player_facing>("quarnel_app::minimap::feed_minimap_player_facing")
                          .in_set(UiFeed),
                      system<&feed_minimap_mask>("quarnel_app::minimap::feed_minimap_mask")
                          .after(UiInput)
                          .before(ui_pass::UiQuadAppend),
                      // A ping that arrives before the in-game interface is up waits for it, so that
                      // its one event reaches the interface that shows it.
                      system<&ping::drive_minimap_ping>("quarnel_app::minimap::ping::drive_minimap_ping")
                          .in_set(UiFeed)
                          .after<&feed_minimap_inside>()
                          .run_if(ui_script::lifecycle::ingame_ui_up()),
                      system<&feed_game_time>("quarnel_app::minimap::feed_game_time").in_set(UiFeed),
                      system<&blips::drive_blip_tooltip>("quarnel_app::minimap::blips::drive_blip_tooltip")
                          .in_set(UiFeed)
                          .after(UnitFeed)));
}

}  // namespace quarnel_app::minimap

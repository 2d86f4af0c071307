// The small systems that carry the minimap's facts between the game and the interface's own minimap
// frame: the game time for its clock, the player's facing for its arrow, the indoor flag (which
// switches the frame to its indoor zoom levels), the mask texture the frame chose, the zoom levels
// kept from the settings, and the diagnostic probe that places a minimap without any interface.
// Each feed keeps a memo per script interpreter, so an unchanged value is pushed once and a reloaded
// interface is fed everything anew.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/interface/minimap/types.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_app/session/ui_script_host.hpp"

namespace engine {
class App;
template <class T>
class Assets;
namespace platform {
struct Window;
}
}  // namespace engine
namespace quarnel_assets {
struct WorldAssets;
}
namespace quarnel_app::net {
struct ServerTime;
}
namespace quarnel_app::player {
struct Player;
}
namespace quarnel_app::cvars {
struct CvarChanged;
}

namespace quarnel_app::minimap {

inline constexpr std::string_view kDefaultMask = "Textures\\MinimapMask";

// A zoom setting's text as a level: a float (white space trimmed, 0 when unreadable) clamped into
// 0–5 and truncated.
uint8_t zoom_level(std::string_view text);
// A facing in radians moved into [0, 2π).
float interface_facing(float radians);
// The probe's minimap: a square of 0.22 × the window's smaller side, 0.15 of its side in from the
// top right corner of a window of that logical size.
ui_pass::UiRect probe_rect(glm::vec2 logical);

// The memo of `feed_minimap_mask`: nothing recorded yet, or the path last asked for (itself
// possibly none).
using MaskMemo = std::optional<std::optional<std::string>>;
// The memos of `feed_minimap_inside`: the flag last pushed, and the widget count last seen.
struct InsideMemos {
    ui_script::VmMemo<std::optional<bool>> flag;
    ui_script::VmMemo<uint64_t> widgets;
};
// The memos of the indoor feed, kept as a resource: the feed takes the whole world.
struct MinimapInsideFeed {
    InsideMemos memos;
};

void feed_game_time(engine::Option<engine::NonSend<ui_script::InstalledHost>> host,
                    engine::Option<engine::Res<net::ServerTime>> time,
                    engine::Local<ui_script::VmMemo<std::optional<uint32_t>>> memo);
void feed_minimap_player_facing(engine::Option<engine::NonSend<ui_script::InstalledHost>> host,
                                engine::Option<engine::Res<player::Player>> player);
void feed_minimap_mask(engine::Option<engine::NonSend<ui_script::InstalledHost>> host,
                       engine::Option<engine::ResMut<MinimapAssets>> assets,
                       engine::Option<engine::ResMut<quarnel_assets::WorldAssets>> world,
                       engine::Option<engine::ResMut<engine::Assets<engine::Image>>> images,
                       engine::Local<ui_script::VmMemo<MaskMemo>> memo);
// Pushes the indoor flag; the event "MINIMAP_UPDATE_ZOOM" goes with a change of the flag or a new
// interpreter, a grown widget count only re-pushes the flag.
void push_minimap_inside(UiScript& ui, const ui_script::InstalledHost& slot, bool inside, InsideMemos& memos);
// Each frame: whether the minimap shows a building's floor plan (`MinimapInside`, written with or
// without an interface), pushed to the interface as `push_minimap_inside` says.
void feed_minimap_inside(engine::World& world);
void probe_minimap_widget(engine::ResMut<MinimapWidget> widget, engine::Query<const engine::platform::Window&> windows);
void on_cvar(engine::Trigger<cvars::CvarChanged> ev, engine::ResMut<MinimapZoom> zoom);

// The feeds, the zoom observer, the ping and the blip tooltip, each in its set (the minimap's
// plug-in calls this).
void add_minimap_feeds(engine::App& app);

}  // namespace quarnel_app::minimap

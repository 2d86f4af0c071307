// The tip under the loading screen of a world entry: one line of GameTips.dbc, rotating from one
// entry to the next through the setting "gameTip" (so the rotation survives a restart), switched off
// by "showGameTips", and taken away when the cover drops.
//
// Systems and where they run:
// - load_game_tips: once at start-up, after the world asset set.
// - drive_game_tip: every frame after the world's present stage, in every client state; the loading
//   screen's tip cue gates its work.
// - on_cvar: observer of the two settings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/app/plugin.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/window.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/session/loading_screen.hpp"

namespace quarnel_assets {
struct WorldAssets;
}
namespace quarnel_app::cvars {
struct Cvars;
struct CvarChanged;
}  // namespace quarnel_app::cvars
namespace quarnel_app::char_select {
struct Roster;
}

namespace quarnel_app::game_tip {

inline constexpr std::string_view kTipFont = "mpq://Fonts/FRIZQT__.ttf";
// Where the tip sits in the loading screen's frame, in percent, and its size against the window's
// logical height.
inline constexpr float kTipLeft = 24.853515625f, kTipWidth = 50.29296875f, kTipBottom = 10.0f;
inline constexpr float kFontPerHeight = 0.018f, kShadowPerHeight = 0.001f;
inline constexpr float kHeightWithoutWindow = 768.0f;

// The tips of GameTips.dbc in table order (empty until read) and the one on screen.
struct GameTips {
    std::vector<std::string> tips;
    std::optional<std::string> current;
};

// The two settings: the index of the next tip, and whether tips show at all.
struct GameTipSetting {
    int64_t tip = 0;
    bool show = true;
};

// One run of a tip's text in one colour (linear, as the interface nodes take it).
struct TipSpan {
    std::string text;
    glm::vec4 colour{1.0f};
    bool operator==(const TipSpan&) const = default;
};

// The grey of a tip's text outside its colour codes.
glm::vec4 default_span_colour();

// The tip's text cut at its colour codes: line breaks become line feeds, an escaped bar one bar,
// hyperlink codes are dropped (their visible text stays); trailing line feeds of the last run and
// empty runs go.
std::vector<TipSpan> spans(std::string_view text);

// "gameTip": the trimmed text read as a number, truncated toward zero and held within the signed
// 64-bit range; anything else (a word, NaN) reads 0.
int64_t tip_index_of(std::string_view value);

// The tip to show from a tip index: the index when it lies within the list, else the first.
size_t chosen_index(int64_t tip, size_t count);

// The window's logical height (768 without a window).
float logical_height(const engine::platform::Window* window);

void on_cvar(engine::Trigger<cvars::CvarChanged> change, engine::ResMut<GameTipSetting> setting);

// Start-up: reads GameTips.dbc into GameTips; a table that cannot be read logs one warning.
void load_game_tips(engine::ResMut<GameTips> tips, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets);

using TipNodes = engine::Query<engine::Mut<engine::Node>, engine::Mut<engine::Text>, engine::Mut<engine::TextFont>,
                               engine::Mut<engine::TextShadow>, engine::Mut<engine::Visibility>,
                               engine::With<loading_screen::LoadingTip>>;

void drive_game_tip(engine::Option<engine::ResMut<loading_screen::LoadingScreen>> screen,
                    engine::ResMut<GameTips> tips, engine::ResMut<GameTipSetting> setting,
                    engine::Option<engine::ResMut<cvars::Cvars>> cvars,
                    engine::Option<engine::Res<char_select::Roster>> roster,
                    engine::Query<const engine::platform::Window&> windows, TipNodes nodes);

struct GameTipPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::game_tip::GameTipPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::game_tip

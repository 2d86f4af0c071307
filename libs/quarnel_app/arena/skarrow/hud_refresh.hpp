// The in-run HUD as the run goes on: the top bar's texts, the experience bar and its numbers, the
// announcement banner, the results title and statistics line, the ability and passive rows (rebuilt
// when the loadout changes), the hero plate over the hero, the cooldown sweeps, the mobility slot,
// the filling of spell icons and served-game art, and the two systems that turn keys and panel
// buttons into phase changes.
//
// Every system finds its nodes through the markers of hud.hpp and writes a text, visibility,
// display or material only when the value differs, except the level, timer and kill texts, which
// are rewritten every frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <glm/vec2.hpp>

#include "engine/app/app.hpp"
#include "engine/app/app_exit.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/mut.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/image.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/ui/material_node.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/arena/skarrow/hud.hpp"
#include "quarnel_app/arena/skarrow/input.hpp"
#include "quarnel_app/arena/skarrow/phase.hpp"
#include "quarnel_app/arena/skarrow/run.hpp"

namespace quarnel_assets {
struct WorldAssets;
}
namespace quarnel_app::ui_action {
struct Spells;
}
namespace quarnel_world::view {
struct WorldCamera;
}
namespace engine::platform {
struct Window;
struct PrimaryWindow;
}
namespace quarnel_app::skarrow::hero {
struct Hero;
}

namespace quarnel_app::skarrow::hud {

struct SweepUiMaterial;  // fill.hpp
struct BagCursor;        // panels.hpp

// The icon every spell without a catalog record or without an icon shows.
inline constexpr std::string_view QUESTION_MARK = "Interface\\Icons\\INV_Misc_QuestionMark";

// Experience needed for the next level: base + step × n + curve × n², n = level − 1 (0 at level 0).
[[nodiscard]] float xp_need(const Run& run);
// A float truncated toward zero into 0 … 4294967295 (NaN gives 0).
[[nodiscard]] std::uint32_t whole(float v);
// The run clock as "mm:ss": whole seconds (negative gives 0); minutes are not capped.
[[nodiscard]] std::string clock_text(float seconds);
// The served game's race name by race id; "?" for any other id.
[[nodiscard]] std::string_view race_name(std::uint8_t race);
// The results panel's statistics line: race, class, zone and rung, then the replay hint.
[[nodiscard]] std::string stats_line(const Run& run, const Selection& selection);
// The cooldown an owned ability gets on its casts, with the hero's recharge.
[[nodiscard]] float ability_cooldown(const Run& run, const Owned& owned, float recharge);
// The sweep of an ability slot: timer over cooldown, clamped to 0 … 1.
[[nodiscard]] float ability_sweep(const Run& run, const Owned& owned, float recharge);
// The mobility slot's sweep: cooldown left over the ability's cooldown (at least 0.01), 0 … 1.
[[nodiscard]] float mobility_sweep(float cooldown_left, float cooldown);

// Where the hero plate's nodes go, in interface px (already divided by the interface scale).
struct PlateLayout {
    float frame_left = 0, frame_top = 0, frame_width = 0, frame_height = 0;
    float bar_left = 0, bar_top = 0, bar_width = 0, bar_height = 0;
    float seat_left = 0, seat_top = 0;
    float level_size = 0;  // font size of the level number, in interface px
    bool operator==(const PlateLayout&) const = default;
};
// The plate for the hero's feet at `feet` in a logical viewport of `viewport` at interface scale
// `ui_scale`; it grows half as fast beyond a diagonal of 1280 logical pixels.
[[nodiscard]] PlateLayout plate_layout(glm::vec2 feet, glm::vec2 viewport, float ui_scale);

// The bag keys of one frame (the Bag phase): cursor moves, number keys, confirm; true when the bag
// is to be left (the cursor is then 0).
bool bag_keys(const input::Actions& actions, Run& run, std::size_t& cursor);

// What `fill_icons` has already found: one texture per spell for the whole program.
struct IconCache {
    std::unordered_map<std::uint32_t, engine::Handle<engine::Image>> icons;
};

// What `refresh_hud` built last: the loadout revision of the rows (none before the first frame).
struct BuiltRows {
    std::optional<std::uint32_t> revision;
};

using TextQ = engine::Mut<engine::Text>;

// The text nodes of the top bar, the banner and the results title and statistics line.
struct HudTexts {
    engine::Query<TextQ, engine::With<LevelText>> level;
    engine::Query<TextQ, engine::With<TimerText>> timer;
    engine::Query<TextQ, engine::With<KillText>> kills;
    engine::Query<TextQ, engine::With<RungText>> rung;
    engine::Query<TextQ, engine::With<BannerText>> banner;
    engine::Query<TextQ, engine::With<OverTitle>> over_title;
    engine::Query<TextQ, engine::With<OverStats>> over_stats;
    engine::Query<TextQ, engine::With<XpText>> xp;
    using bundle = engine::Bundle<decltype(level), decltype(timer), decltype(kills), decltype(rung), decltype(banner),
                                  decltype(over_title), decltype(over_stats), decltype(xp)>;
};

// The ability and passive rows and what their slots need.
struct HudRows {
    engine::Query<engine::Entity, engine::With<AbilityRow>> ability;
    engine::Query<engine::Entity, engine::With<PassiveRow>> passive;
    engine::Option<engine::Res<HudFont>> font;
    engine::Local<BuiltRows> built;
    using bundle = engine::Bundle<decltype(ability), decltype(passive), decltype(font), decltype(built)>;
};

// The hero plate's nodes.
struct PlateNodes {
    engine::Query<engine::Mut<engine::Node>, engine::Mut<engine::Visibility>, engine::With<HpFrame>> frame;
    engine::Query<engine::Mut<engine::Node>, engine::With<HpBar>, engine::Without<HpFrame>> bar;
    engine::Query<engine::Mut<engine::Node>, engine::With<HpFill>, engine::Without<HpFrame>, engine::Without<HpBar>> fill;
    engine::Query<engine::Mut<engine::Node>, engine::With<ShieldFill>, engine::Without<HpFrame>, engine::Without<HpBar>,
                  engine::Without<HpFill>>
        shield;
    engine::Query<engine::Mut<engine::Node>, engine::With<HpLevelSeat>, engine::Without<HpFrame>, engine::Without<HpBar>,
                  engine::Without<HpFill>, engine::Without<ShieldFill>>
        seat;
    engine::Query<engine::Mut<engine::Text>, engine::Mut<engine::TextFont>, engine::With<HpLevel>> level;
    using bundle = engine::Bundle<decltype(frame), decltype(bar), decltype(fill), decltype(shield), decltype(seat),
                                  decltype(level)>;
};

// Systems, in the orders of the arena's chains.
void refresh_hud(engine::Commands commands, engine::Res<engine::VirtualTime> time,
                 engine::Res<engine::State<Phase>> phase, engine::ResMut<Run> run, engine::Res<Selection> selection,
                 HudTexts texts, engine::Query<engine::Mut<engine::Node>, engine::With<XpFill>> xp_fill, HudRows rows);
void fill_icons(engine::Commands commands,
                engine::Query<engine::Entity, engine::Mut<engine::ImageNode>, const SpellIcon&, engine::Without<IconDone>> icons,
                engine::Option<engine::Res<ui_action::Spells>> spells,
                engine::Option<engine::ResMut<quarnel_assets::WorldAssets>> assets,
                engine::Option<engine::ResMut<engine::Assets<engine::Image>>> images, engine::Local<IconCache> cache);
void fill_art(engine::Commands commands,
              engine::Query<engine::Entity, engine::Mut<engine::ImageNode>, const UiArt&, engine::Without<ArtDone>> art,
              engine::Option<engine::ResMut<quarnel_assets::WorldAssets>> assets,
              engine::Option<engine::ResMut<engine::Assets<engine::Image>>> images);
void update_cooldown_sweeps(engine::Res<Run> run,
                            engine::Query<const AbilitySweep&, const engine::MaterialNode<SweepUiMaterial>&> sweeps,
                            engine::Option<engine::ResMut<engine::Assets<SweepUiMaterial>>> materials);
void refresh_mobility(engine::Res<Run> run, engine::Commands commands,
                      engine::Query<engine::Mut<engine::Node>, engine::With<MobilitySlot>> slot,
                      engine::Query<engine::Entity, engine::Opt<const SpellIcon>, engine::With<MobilityIcon>> icon,
                      engine::Query<const engine::MaterialNode<SweepUiMaterial>&, engine::With<MobilitySweep>> sweep,
                      engine::Option<engine::ResMut<engine::Assets<SweepUiMaterial>>> materials);
void xp_hover(engine::Query<const engine::Interaction&, engine::With<XpBar>, engine::Changed<engine::Interaction>> bars,
              engine::Query<engine::Mut<engine::Visibility>, engine::With<XpText>> texts);
void hero_plate(engine::Res<Run> run, engine::Option<engine::Res<engine::UiScale>> scale,
                engine::Query<const engine::Transform&, engine::With<hero::Hero>> heroes,
                engine::Query<const engine::Transform&, const engine::Camera&, const engine::Projection&,
                              engine::With<quarnel_world::view::WorldCamera>>
                    cameras,
                engine::Query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>> windows, PlateNodes plate);
void keys(engine::Res<input::Actions> actions, engine::Res<engine::State<Phase>> phase,
          engine::ResMut<engine::NextState<Phase>> next, engine::ResMut<Run> run, engine::ResMut<Selection> selection,
          engine::Option<engine::ResMut<BagCursor>> cursor);
void buttons(engine::Query<const engine::Interaction&, const UiAction&, const BaseColor&, engine::Mut<engine::BackgroundColor>,
                           engine::Changed<engine::Interaction>>
                 pressed,
             engine::Res<engine::State<Phase>> phase, engine::ResMut<engine::NextState<Phase>> next,
             engine::MessageWriter<engine::AppExit> exit);

// The systems as the arena's chains place them.
engine::SystemConfigs make_refresh_hud();
engine::SystemConfigs make_fill_icons();
engine::SystemConfigs make_fill_art();
engine::SystemConfigs make_update_cooldown_sweeps();
engine::SystemConfigs make_refresh_mobility();
engine::SystemConfigs make_xp_hover();
engine::SystemConfigs make_hero_plate();
engine::SystemConfigs make_keys();
engine::SystemConfigs make_buttons();

}  // namespace quarnel_app::skarrow::hud

// The arena's start menu: the actions its buttons and keys apply to the `Selection`, the looks a
// class may wear, the pick file that remembers the last complete pick, the preview hero that stands
// in the world while the player chooses, the start of a run, and the menu screen's widget tree
// (menu_screen.cpp) that mirrors the selection.
//
// Every change to the pick goes through `menu::act`; the screen and the preview follow the
// selection's revision.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/mut.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/image.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/screens/glue/add_material.hpp"
#include "quarnel_app/screens/glue/widgets.hpp"
#include "quarnel_app/arena/skarrow/ground.hpp"
#include "quarnel_app/arena/skarrow/hud.hpp"
#include "quarnel_app/arena/skarrow/input.hpp"
#include "quarnel_app/arena/skarrow/phase.hpp"
#include "quarnel_app/arena/skarrow/run.hpp"

namespace quarnel_assets {
struct WorldAssets;
}
namespace quarnel_formats::creatures {
class CreatureCatalog;
}
namespace quarnel_app::entities {
struct Creatures;
}
namespace quarnel_app::glue {
struct GlueClicks;
namespace art {
struct GlueArt;
}
}  // namespace quarnel_app::glue
namespace quarnel_app::skarrow::hero {
struct Hero;
}

namespace quarnel_app::skarrow::menu {

// What a menu button does (component of every menu button). Race and Sex carry their byte in
// `payload`; Class, Zone and Rung their table index in `index`.
struct MenuAction {
    enum class Kind : std::uint8_t { Race = 0, Sex = 1, Class = 2, Zone = 3, Rung = 4, Randomize = 5, Start = 6 };
    Kind kind = Kind::Start;
    std::uint8_t payload = 0;
    std::size_t index = 0;

    static MenuAction race(std::uint8_t id) { return {Kind::Race, id, 0}; }
    static MenuAction sex(std::uint8_t s) { return {Kind::Sex, s, 0}; }
    static MenuAction class_(std::size_t n) { return {Kind::Class, 0, n}; }
    static MenuAction zone(std::size_t z) { return {Kind::Zone, 0, z}; }
    static MenuAction rung(std::size_t d) { return {Kind::Rung, 0, d}; }
    static MenuAction randomize() { return {Kind::Randomize, 0, 0}; }
    static MenuAction start() { return {Kind::Start, 0, 0}; }
    bool operator==(const MenuAction&) const = default;
};

// The screen's markers: the root once its tree exists, a race icon's picture (race id 1 to 8), the
// pick's name and the rung's goal line.
struct MenuBuilt {};
struct RaceFace {
    std::uint8_t race = 0;
};
struct PickName {};
struct RungBlurb {};

// The looks of every row of CLASSES, in table order.
using AllLooks = std::vector<std::vector<Look>>;

AllLooks all_looks(const quarnel_formats::creatures::CreatureCatalog& catalog);

// Makes the class and its look chosen, with the class's looks copied in, and advances the revision.
void set(Selection& selection, const AllLooks& looks, std::size_t class_, std::size_t look);

// The first look matching every criterion given; with none, 0 of a non-empty list.
std::optional<std::size_t> find(std::span<const Look> looks, std::optional<std::uint8_t> race,
                                std::optional<std::uint8_t> sex);

// The chosen look when the pick is complete.
[[nodiscard]] const Look* chosen_look(const Selection& selection);

// Applies one action: the one way clicks and keys change the pick. Writes the pick file afterwards
// while the pick is complete (not after look actions ignored for want of the creature catalog).
void act(const MenuAction& action, const entities::Creatures* creatures, Selection& selection, Run& run, Rng& rng,
         engine::NextState<Phase>& next);

// The action a navigation command sends in the menu, or none (rung at its end, race commands
// without looks, number payloads past the zones).
std::optional<MenuAction> command_action(const input::MenuCommand& command, const Selection& selection,
                                         const AllLooks* looks);

// --- the pick file -------------------------------------------------------------------------------

inline constexpr std::string_view kPickFile = "skarrow-pick.txt";

// The file's one line for a complete pick: class, race, sex, map and the rung's name; none otherwise.
std::optional<std::string> pick_line(const Selection& selection);
// The rung the file names in its fifth field: 0 to 3, Normal for anything unknown.
std::size_t rung_of(std::string_view text);
// The file's four numbers (class, race, sex, zone), when there are exactly four.
struct SavedPick {
    std::uint64_t class_ = 0, race = 0, sex = 0, zone = 0;
    bool operator==(const SavedPick&) const = default;
};
std::optional<SavedPick> saved_pick(std::string_view text);
// Whether the saved pick restored the class and look, the zone, both or neither.
struct Restored {
    bool zone = false;
    bool look = false;
};
Restored restore(const SavedPick& pick, const AllLooks& looks, Selection& selection);

// The file's text, or none without a per-user folder or a readable file.
std::optional<std::string> read_pick_file();
// Writes the line for a complete pick into the per-user folder; failures are dropped.
void write_pick_file(const Selection& selection);

// --- systems -------------------------------------------------------------------------------------

struct RestoreMemory {
    bool rung = false;
    bool pick = false;
};
void restore_pick(engine::Option<engine::Res<entities::Creatures>> creatures, engine::ResMut<Selection> selection,
                  engine::Local<RestoreMemory> memory);

void menu_clicks(engine::Option<engine::Res<glue::GlueClicks>> clicks, engine::Query<engine::Entity, const MenuAction&> buttons,
                 engine::Res<engine::State<Phase>> phase, engine::Option<engine::Res<entities::Creatures>> creatures,
                 engine::ResMut<Selection> selection, engine::ResMut<Run> run, engine::ResMut<Rng> rng,
                 engine::ResMut<engine::NextState<Phase>> next);

void menu_keys(engine::Option<engine::Res<input::Actions>> actions, engine::Res<engine::State<Phase>> phase,
               engine::Option<engine::Res<entities::Creatures>> creatures, engine::ResMut<Selection> selection,
               engine::ResMut<Run> run, engine::ResMut<Rng> rng, engine::ResMut<engine::NextState<Phase>> next);

// --- the screen (menu_screen.cpp) ------------------------------------------------------------------

// The race's name, "?" for ids outside 1 to 8.
std::string_view race_name(std::uint8_t race);
// The (column, row) of the race's male face in the 4 × 4 races atlas.
std::optional<std::pair<std::uint8_t, std::uint8_t>> race_cell(std::uint8_t race);
// The class icon's (left, right, top, bottom) in fractions of the classes atlas, by class id.
std::optional<std::array<float, 4>> class_cell(std::uint8_t class_id);
// The zone indices in the order the zone list shows them: lowest foe level, then name.
std::array<std::size_t, 17> zone_order();
// The zone row's detail line: "Level 12-18  Region".
std::string zone_detail(std::size_t zone);

// Builds the root's children.
void the_screen(engine::Commands& commands, engine::Entity root, const glue::art::GlueArt& art, const std::string& font);
void tower(engine::Commands& commands, engine::Entity parent, const glue::art::GlueArt& art, const std::string& font);
void zone_frame(engine::Commands& commands, engine::Entity parent, const glue::art::GlueArt& art, const std::string& font);
void difficulty_row(engine::Commands& commands, engine::Entity parent, const glue::art::GlueArt& art, const std::string& font);

// Builds the tree once, when there is exactly one unbuilt menu root and game data to draw it with
// (the glue art, the image stores and the HUD font are there whenever the world is).
void build_menu(engine::Commands commands,
                engine::Query<engine::Entity, engine::With<hud::MenuRoot>, engine::Without<MenuBuilt>> roots,
                engine::Option<engine::ResMut<quarnel_assets::WorldAssets>> assets,
                engine::Option<engine::ResMut<glue::art::GlueArt>> art,
                engine::Option<engine::ResMut<engine::Assets<engine::Image>>> images,
                engine::Option<engine::ResMut<engine::Assets<glue::add_material::AddUiMaterial>>> overlays,
                engine::Option<engine::Res<hud::HudFont>> font);

struct RefreshMemory {
    std::optional<std::uint32_t> revision;
    bool had_creatures = false;
    AllLooks looks;
};
struct MenuButtons {
    engine::Query<const MenuAction&, const engine::Interaction&, engine::Opt<const engine::Children>,
                  engine::Opt<engine::Mut<glue::widgets::LockHighlight>>, engine::Opt<engine::Mut<glue::widgets::GlueDisabled>>,
                  engine::Mut<engine::Node>, engine::Mut<engine::Visibility>>
        buttons;
    engine::Query<engine::Mut<engine::Visibility>, engine::With<glue::widgets::HoverLabel>, engine::Without<MenuAction>> labels;
    using bundle = engine::Bundle<decltype(buttons), decltype(labels)>;
};
struct MenuTexts {
    engine::Query<const RaceFace&, engine::Mut<engine::ImageNode>> faces;
    engine::Query<engine::Mut<engine::Text>, engine::With<PickName>> pick;
    engine::Query<engine::Mut<engine::Text>, engine::With<RungBlurb>, engine::Without<PickName>> blurb;
    using bundle = engine::Bundle<decltype(faces), decltype(pick), decltype(blurb)>;
};
void refresh_menu_ui(engine::Res<Selection> selection, engine::Option<engine::Res<entities::Creatures>> creatures,
                     engine::Option<engine::Res<glue::art::GlueArt>> art, MenuButtons buttons, MenuTexts texts,
                     engine::Local<RefreshMemory> memory);

engine::SystemConfigs make_restore_pick();
engine::SystemConfigs make_build_menu();
engine::SystemConfigs make_menu_clicks();
engine::SystemConfigs make_menu_keys();
engine::SystemConfigs make_refresh_menu_ui();

}  // namespace quarnel_app::skarrow::menu

namespace quarnel_app::skarrow::hud {

// The looks of one class row: the first display of each (race, sex) the catalog resolves, sorted by
// (race, sex).
std::vector<Look> looks_for(const data::ClassDef& row, const quarnel_formats::creatures::CreatureCatalog& catalog);

// Turns a complete pick into a fresh run (the map becomes the stage); false, with nothing changed,
// without one. The caller requests Playing.
bool start_run(Run& run, Selection& selection);

// The preview hero last spawned: class index, display id and stage.
struct Preview {
    std::size_t class_ = 0;
    std::uint32_t display = 0;
    std::size_t stage = 0;
    bool operator==(const Preview&) const = default;
};
struct PreviewMemory {
    std::optional<Preview> last;
};
void menu_preview(engine::Commands commands, engine::Res<engine::State<Phase>> phase, engine::Res<Selection> selection,
                  engine::ResMut<Run> run, engine::Query<engine::Entity, engine::With<hero::Hero>> heroes, ground::Terrain terrain,
                  engine::Local<PreviewMemory> memory);

// Fills the looks of a class chosen before the creature catalog came.
void refresh_menu(engine::ResMut<Selection> selection, engine::Option<engine::Res<entities::Creatures>> creatures);

engine::SystemConfigs make_menu_preview();
engine::SystemConfigs make_refresh_menu();

}  // namespace quarnel_app::skarrow::hud

namespace quarnel_app::skarrow {
using menu::MenuAction;
}

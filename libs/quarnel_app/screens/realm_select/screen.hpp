// The realm-list dialog: a modal panel over the login or character-select screen with its title,
// four sortable column headers, 18 realm rows, a highlight bar, up to eight category tabs, OK,
// Cancel and a close button; built while the dialog is open and filled from `Realms` every frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <glm/vec4.hpp>

#include "engine/assets/assets.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/mut.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/image.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/screens/glue.hpp"
#include "quarnel_app/screens/glue/add_material.hpp"
#include "quarnel_app/screens/glue/widgets.hpp"
#include "quarnel_app/screens/glue_strings.hpp"
#include "quarnel_app/screens/realm_select/realms.hpp"

namespace quarnel_assets {
struct WorldAssets;
}

namespace quarnel_app::realm_select {

// What a button of the dialog does: Row (slot 0–17), Ok, Cancel, Close, Sort (a column) or Tab
// (number 1–8).
struct RealmAction {
    enum Kind : uint8_t { Row = 0, Ok = 1, Cancel = 2, Close = 3, Sort = 4, Tab = 5 };
    Kind kind = Row;
    size_t slot = 0;                         // Row
    SortColumn column = SortColumn::Name;    // Sort
    size_t tab = 1;                          // Tab
    static RealmAction row(size_t s) { return {Row, s, SortColumn::Name, 1}; }
    static RealmAction ok() { return {Ok, 0, SortColumn::Name, 1}; }
    static RealmAction cancel() { return {Cancel, 0, SortColumn::Name, 1}; }
    static RealmAction close() { return {Close, 0, SortColumn::Name, 1}; }
    static RealmAction sort_by(SortColumn c) { return {Sort, 0, c, 1}; }
    static RealmAction tab_number(size_t k) { return {Tab, 0, SortColumn::Name, k}; }
    bool operator==(const RealmAction&) const = default;
};

}  // namespace quarnel_app::realm_select

namespace quarnel_app::realm_select::screen {

// On the dialog's root: the scale it was built at and whether the panel art was there.
struct RealmListUi {
    float scale = 1.0f;
    bool with_art = false;
    bool operator==(const RealmListUi&) const = default;
};
// A row slot 0–17: on the row's button and its four cell texts.
struct RowOf {
    size_t slot = 0;
    bool operator==(const RowOf&) const = default;
};
// A cell's column.
enum class Column : uint8_t { Name = 0, Type = 1, Characters = 2, Load = 3 };
struct RowHighlight {};
struct OkButton {};
// A tab number 1–8: on the tab's button, its two art images and its label.
struct TabOf {
    size_t tab = 1;
    bool operator==(const TabOf&) const = default;
};
// True on the active-tab image, false on the inactive one.
struct TabArt {
    bool active = false;
    bool operator==(const TabArt&) const = default;
};

// The dialog's colours.
namespace palette {
inline const glm::vec4 kGold = glue::widgets::srgb(1.0f, 0.78f, 0.0f);
inline const glm::vec4 kYellow = glue::widgets::srgb(1.0f, 0.82f, 0.0f);
inline const glm::vec4 kWhite = glue::widgets::srgb(1.0f, 1.0f, 1.0f);
inline const glm::vec4 kGreen = glue::widgets::srgb(0.1f, 1.0f, 0.1f);
inline const glm::vec4 kRed = glue::widgets::srgb(1.0f, 0.1f, 0.1f);
inline const glm::vec4 kLightRed = glue::widgets::srgb(1.0f, 0.5f, 0.5f);
inline const glm::vec4 kGrey = glue::widgets::srgb(0.5f, 0.5f, 0.5f);
inline const glm::vec4 kBlue = glue::widgets::srgb(0.0f, 0.749f, 0.953f);
}  // namespace palette

// A cell's glue-string key and colour.
struct CellLook {
    std::string_view key;
    glm::vec4 colour{1.0f};
    bool operator==(const CellLook&) const = default;
};
// The type column by the realm's type.
[[nodiscard]] CellLook type_look(uint32_t realm_type);
// The load column: down first, then the flags, then the population against the statistics.
[[nodiscard]] CellLook load_look(const quarnel_protocol::RealmInfo& realm, LoadStats stats);
// The name's colour: grey when down; red (light red when lit) when flagged red; else white when
// lit, green with characters, gold without.
[[nodiscard]] glm::vec4 name_colour(const quarnel_protocol::RealmInfo& realm, bool lit);
// How many tab buttons show: the tab names when categories are loaded and there are two or more.
[[nodiscard]] size_t visible_tabs(const Realms& realms);

// What a builder needs: the commands, the art, the texts, the font and the scale.
struct Builder {
    engine::Commands& commands;
    const glue::art::GlueArt& art;
    const glue_strings::GlueStrings& strings;
    std::string font;
    float scale = 1.0f;
    // The glue string of the key, or the key itself.
    [[nodiscard]] std::string text(std::string_view key) const { return strings.text(key, key); }
};

// The root over the whole window, the panel and everything in it; answers the root.
engine::Entity spawn_screen(const Builder& b, bool with_art);
void spawn_plate(const Builder& b, engine::Entity panel, bool with_art);
void spawn_header(const Builder& b, engine::Entity panel);
void spawn_close(const Builder& b, engine::Entity panel);
void spawn_sort_headers(const Builder& b, engine::Entity panel);
void spawn_tabs(const Builder& b, engine::Entity panel);
void spawn_highlight(const Builder& b, engine::Entity panel);
void spawn_row(const Builder& b, engine::Entity panel, size_t slot);

struct ScreenSources {
    engine::Res<Realms> realms;
    engine::Option<engine::Res<glue_strings::GlueStrings>> strings;
    glue::PrimaryWindows windows;
    engine::Option<engine::Res<engine::FrameTime>> time;
    engine::Query<engine::Entity, const RealmListUi&> roots;
    using bundle = engine::Bundle<engine::Res<Realms>, decltype(strings), glue::PrimaryWindows, decltype(time),
                                  decltype(roots)>;
};
struct ArtSources {
    engine::ResMut<glue::art::GlueArt> art;
    engine::Option<engine::ResMut<quarnel_assets::WorldAssets>> assets;
    engine::Option<engine::ResMut<engine::Assets<engine::Image>>> images;
    engine::Option<engine::ResMut<engine::Assets<glue::add_material::AddUiMaterial>>> overlays;
    using bundle = engine::Bundle<engine::ResMut<glue::art::GlueArt>, decltype(assets), decltype(images),
                                  decltype(overlays)>;
};

// Every frame: removes the dialog when it is closed; builds it when it is open (at once with the
// panel art, else once the clock passes one second) and again when the scale changes or the art
// arrives after a build without it.
void drive_screen(engine::Commands commands, ScreenSources in, ArtSources art);

// The three tab queries: buttons, art images and labels.
struct TabNodes {
    engine::Query<const TabOf&, const engine::Interaction&, engine::Mut<engine::Visibility>,
                  engine::Mut<glue::widgets::GlueDisabled>, engine::With<engine::Button>>
        buttons;
    engine::Query<const TabOf&, const TabArt&, engine::Mut<engine::Visibility>> art;
    engine::Query<const TabOf&, engine::Mut<engine::Text>, engine::Without<TabArt>, engine::Without<engine::Button>>
        labels;
    using bundle = engine::Bundle<decltype(buttons), decltype(art), decltype(labels)>;
};
// The rows' buttons and cells, the highlight bar and OK.
struct ListNodes {
    engine::Query<const RowOf&, const engine::Interaction&, engine::Mut<engine::Visibility>, engine::With<engine::Button>>
        rows;
    engine::Query<const RowOf&, const Column&, engine::Mut<engine::Text>> cells;
    engine::Query<engine::Mut<engine::Node>, engine::Mut<engine::Visibility>, engine::Mut<engine::ImageNode>,
                  engine::With<RowHighlight>>
        bar;
    engine::Query<engine::Mut<glue::widgets::GlueDisabled>, engine::With<OkButton>> ok;
    using bundle = engine::Bundle<decltype(rows), decltype(cells), decltype(bar), decltype(ok)>;
};

// Every frame while the dialog is open: the tabs, the rows' visibility, texts and colours, the
// highlight bar and whether OK can be pressed, each written only when it changes.
void refresh_list(engine::Res<Realms> realms, engine::Option<engine::Res<glue_strings::GlueStrings>> strings,
                  glue::PrimaryWindows windows, ListNodes list, TabNodes tabs);

}  // namespace quarnel_app::realm_select::screen

/*
 * Checks that the character-select widgets, the banner and the model preview follow the roster.
 * Most tests change the Roster, and sometimes the NetStatus, of a small app, run one update and
 * read back the text, visibility and flags of the widgets; the wording of the level line and the
 * banner is also tested by calling level_line and banner_text directly. The three systems run
 * chained over the same roster, and several tests add a further update to show that an unchanged
 * roster causes no writes and undoes nothing the player did.
 */
#include "quarnel_app/screens/char_select/refresh.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "engine/app/app.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/screens/glue_strings.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/game/portrait/glue_booth.hpp"

namespace quarnel_app::char_select::refresh {
namespace {

using engine::Entity;
using screen::SelectAction;
using Tag = screen::SelectAction::Tag;
namespace booth = portrait::glue_booth;

// Zone and flags default to 0 for the tests that do not look at them; gender and equipment are
// left for the caller to set.
Character listed(std::string name, uint8_t race, uint8_t class_id, uint8_t level, uint32_t zone = 0, uint32_t flags = 0) {
    Character c;
    c.name = std::move(name);
    c.race = race, c.class_ = class_id, c.level = level, c.zone = zone, c.flags = flags;
    return c;
}

quarnel_protocol::RealmInfo realm(std::string name, uint32_t type) {
    quarnel_protocol::RealmInfo r;
    r.name = std::move(name);
    r.realm_type = type;
    return r;
}

// A running total that is not reset, so a test compares it before and after a frame.
struct TextWrites {
    int n = 0;
};
// Counts the entities whose Text was written since this system last ran. It sits in Last, so it
// sees what the refresh systems wrote in the same frame.
void count_text_writes(engine::Query<Entity, engine::Changed<engine::Text>> changed, engine::ResMut<TextWrites> writes) {
    for ([[maybe_unused]] auto [e] : changed) ++writes->n;
}

// The screen's marked widgets as the builder spawns them, with the three systems in their order.
struct Screen {
    engine::App app;
    std::vector<Entity> rows, row_text;  // row_text: row i's line k at 3 * i + k
    Entity name{}, banner{};
    std::vector<std::pair<Tag, Entity>> buttons;

    Screen() {
        app.init_resource<Roster>();
        app.init_resource<booth::GluePreview>();
        app.init_resource<TextWrites>();
        app.add_systems(engine::Update,
                        engine::group(engine::system<&refresh_list>("t::refresh_list"),
                                      engine::system<&refresh_banner_and_buttons>("t::refresh_banner_and_buttons"),
                                      engine::system<&feed_glue_preview>("t::feed_glue_preview"))
                            .chain());
        app.add_systems(engine::Last, engine::system<&count_text_writes>("t::count_text_writes"));
        engine::World& w = app.world();
        for (uint32_t i = 0; i < 10; ++i) {
            rows.push_back(w.spawn(SelectAction::row_at(i), engine::Button{}, engine::Visibility::Hidden,
                                   glue::widgets::LockHighlight{}, glue::widgets::GlueDisabled{}));
            for (uint32_t k = 0; k < 3; ++k) row_text.push_back(w.spawn(screen::RowText{k, i}, engine::Text{}));
        }
        name = w.spawn(screen::SelectedName{}, engine::Text{});
        banner = w.spawn(screen::RealmBanner{}, engine::Text{});
        for (Tag t : {Tag::EnterWorld, Tag::Back, Tag::Delete, Tag::CreateNew, Tag::ChangeRealm, Tag::AddOns}) {
            buttons.emplace_back(t, w.spawn(SelectAction::of(t), engine::Button{}, glue::widgets::GlueBtn{},
                                            engine::Visibility::Inherited, glue::widgets::GlueDisabled{}));
        }
    }
    Roster& roster() { return *app.world().res_mut<Roster>(); }
    // Reads the first span. A text without spans gives an empty string too, so a blank line passes
    // in either form.
    std::string text(Entity e) {
        const engine::Text* t = app.world().get<engine::Text>(e);
        return t && !t->spans.empty() ? t->spans[0].text : std::string();
    }
    std::string line(uint32_t row, uint32_t k) { return text(row_text[3 * row + k]); }
    engine::Visibility visibility(Entity e) { return *app.world().get<engine::Visibility>(e); }
    // Meant for the six tags spawned above; for another tag it returns a default Entity, on which
    // disabled() and visibility() would find no component.
    Entity button(Tag t) {
        for (auto [tag, e] : buttons)
            if (tag == t) return e;
        return {};
    }
    bool disabled(Tag t) { return app.world().get<glue::widgets::GlueDisabled>(button(t))->v; }
    const booth::GluePreview& preview() { return *app.world().res<booth::GluePreview>(); }
    int text_writes() { return app.world().res<TextWrites>()->n; }
};

// Rows past the list's end are hidden and blank; the others show name, level line and zone.
TEST(CharSelectRefresh, RowsFollowTheListWithTheirThreeLines) {
    Screen s;
    // The table knows zone 12 and nothing else, so Aldra's zone gets a name and Brim's zone 99
    // leaves the line blank.
    area::AreaTableRes areas{quarnel_formats::area_table::AreaTableCatalog::from_rows({{12, {.name = "Elwynn Forest"}}})};
    s.app.insert_resource(std::move(areas));
    s.roster().characters = {listed("Aldra", 1, 1, 60, 12, 0x2000), listed("Brim", 3, 6, 60, 99), listed("Cael", 2, 11, 7)};
    s.roster().assign_selection(1);
    s.app.update();
    for (uint32_t i = 0; i < 10; ++i)
        EXPECT_EQ(s.visibility(s.rows[i]), i < 3 ? engine::Visibility::Inherited : engine::Visibility::Hidden) << "row " << i;
    EXPECT_EQ(s.line(0, 0), "Aldra");
    EXPECT_EQ(s.line(0, 1), "Level 60 Warrior (Ghost)");
    EXPECT_EQ(s.line(0, 2), "Elwynn Forest");
    EXPECT_EQ(s.line(1, 1), "Level 60 ?") << "class id 6 has no name";
    EXPECT_EQ(s.line(1, 2), "") << "an id the table does not know";
    EXPECT_EQ(s.line(2, 1), "Level 7 Druid");
    EXPECT_EQ(s.line(3, 0), "");
    EXPECT_EQ(s.text(s.name), "Brim");

    // A quiet frame writes nothing; a shrunken list blanks and hides the rows it lost.
    const int writes = s.text_writes();
    s.app.update();
    EXPECT_EQ(s.text_writes(), writes);
    // The selection stays at 1 while the list shrinks to one character, so the index now points
    // past the end and the name must go blank instead of keeping "Brim".
    s.roster().characters.resize(1);
    s.app.update();
    EXPECT_EQ(s.visibility(s.rows[1]), engine::Visibility::Hidden);
    EXPECT_EQ(s.line(1, 0), "");
    EXPECT_EQ(s.text(s.name), "") << "the selected row is past the end";
}

// Glue strings replace the templates by exact key; a missing key keeps its fallback.
TEST(CharSelectRefresh, LevelLineTemplatesComeFromTheGlueStrings) {
    glue_strings::GlueStrings strings;
    // Puts the class first, to show that the placeholders are filled by kind and not by position:
    // %s takes "Mage", %d takes 42, and the second %s is left as it stands.
    strings.texts["CHARACTER_SELECT_INFO"] = "%s of level %d %s";
    const Character c = listed("A", 1, 8, 42);
    EXPECT_EQ(level_line(&strings, c), "Mage of level 42 %s") << "only the first %d and %s are filled";
    // The ghost line has a template key of its own, which these strings lack, so it falls back to
    // the built-in wording and order even though the plain line was replaced.
    EXPECT_EQ(level_line(&strings, listed("B", 1, 8, 42, 0, 0x2000)), "Level 42 Mage (Ghost)");
    EXPECT_EQ(level_line(nullptr, listed("C", 1, 255, 1)), "Level 1 ?");
}

TEST(CharSelectRefresh, BannerShowsRealmTypeAndServerDown) {
    struct Case {
        std::optional<uint32_t> type;  // none: no realm
        bool down;
        std::string want;
    };
    // Types 1 and 5 share a suffix, as do 6 and 7, while 0 and 4 have none. When the server is
    // down, its note starts a second line and the type follows it. Without a realm the banner is
    // empty, down or not.
    const std::vector<Case> cases = {
        {8, false, "Alpha (RPPVP)"},        {0, false, "Alpha"},        {1, false, "Alpha (PVP)"},
        {5, false, "Alpha (PVP)"},          {6, false, "Alpha (RP)"},   {7, false, "Alpha (RP)"},
        {4, false, "Alpha"},                {8, true, "Alpha\n(Server down) (RPPVP)"},
        {0, true, "Alpha\n(Server down)"},  {std::nullopt, true, ""},
    };
    for (const Case& c : cases) {
        Roster r;
        if (c.type) r.realm = realm("Alpha", *c.type);
        EXPECT_EQ(banner_text(nullptr, r, c.down), c.want) << "type " << c.type.value_or(99) << " down " << c.down;
    }
    glue_strings::GlueStrings strings;
    // Replaces just the words: the line break and the parentheses are put around them, and the
    // type suffix keeps its fallback.
    strings.texts["SERVER_DOWN"] = "Offline";
    Roster r;
    r.realm = realm("Alpha", 6);
    EXPECT_EQ(banner_text(&strings, r, true), "Alpha\n(Offline) (RP)");
}

// The world's end shows on the banner unless a login is still waiting for its answer.
TEST(CharSelectRefresh, BannerFollowsTheNetworkStatus) {
    Screen s;
    // The Screen itself has no NetStatus, so the other tests also show that the refresh copes
    // without one.
    s.app.insert_resource(net::NetStatus{});
    s.roster().realm = realm("Alpha", 8);
    s.app.update();
    EXPECT_EQ(s.text(s.banner), "Alpha (RPPVP)");
    s.app.world().res_mut<net::NetStatus>()->last_end = "closed";
    s.app.update();
    EXPECT_EQ(s.text(s.banner), "Alpha\n(Server down) (RPPVP)");
    // last_end is still set here; the waiting login alone takes the note off the banner again.
    s.roster().pending = 7;
    s.app.update();
    EXPECT_EQ(s.text(s.banner), "Alpha (RPPVP)");
}

// Two banners mean a rebuild is in progress: neither is touched that frame.
TEST(CharSelectRefresh, SeveralBannersAreLeftAlone) {
    Screen s;
    const Entity second = s.app.world().spawn(screen::RealmBanner{}, engine::Text{});
    s.roster().realm = realm("Alpha", 0);
    s.app.update();
    EXPECT_EQ(s.text(s.banner), "");
    EXPECT_EQ(s.text(second), "");
}

TEST(CharSelectRefresh, ButtonsAndTheCreateButtonFollowTheList) {
    struct Case {
        size_t characters;
        bool realm;
        bool create_shown;
    };
    // The limit lies at ten: with 9 characters the create button shows, with 10 or 11 it is
    // hidden. Without a realm it is hidden even for 3.
    for (const Case& c : std::vector<Case>{{0, true, true}, {9, true, true}, {10, true, false}, {11, true, false}, {3, false, false}}) {
        Screen s;
        // No row is selected, so Enter World and Delete are enabled by the list having characters,
        // not by a selection.
        s.roster().characters.assign(c.characters, listed("X", 1, 1, 1));
        if (c.realm) s.roster().realm = realm("Alpha", 0);
        s.app.update();
        EXPECT_EQ(s.visibility(s.button(Tag::CreateNew)), c.create_shown ? engine::Visibility::Inherited : engine::Visibility::Hidden)
            << c.characters << " characters, realm " << c.realm;
        const bool empty = c.characters == 0;
        EXPECT_EQ(s.disabled(Tag::EnterWorld), empty);
        EXPECT_EQ(s.disabled(Tag::Delete), empty);
        // Create New stays enabled even where it is hidden: the full list acts on its visibility
        // alone.
        for (Tag t : {Tag::Back, Tag::ChangeRealm, Tag::AddOns, Tag::CreateNew}) EXPECT_FALSE(s.disabled(t));
    }
}

TEST(CharSelectRefresh, OnlyTheSelectedRowKeepsItsHighlight) {
    Screen s;
    s.roster().characters = {listed("A", 1, 1, 1), listed("B", 1, 1, 1), listed("C", 1, 1, 1)};
    s.roster().assign_selection(2);
    s.app.update();
    // Goes over the ten rows, including the seven hidden ones, so a highlight left on an unused
    // row would show up as well.
    for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(s.app.world().get<glue::widgets::LockHighlight>(s.rows[i])->v, i == 2) << i;
    s.roster().assign_selection(std::nullopt);
    s.app.update();
    EXPECT_FALSE(s.app.world().get<glue::widgets::LockHighlight>(s.rows[2])->v);
}

TEST(CharSelectRefresh, PreviewFollowsTheSelectionAndItsRevision) {
    Screen s;
    s.app.update();
    EXPECT_TRUE(std::holds_alternative<booth::NoLook>(s.preview().look)) << "no character selected";
    // With nobody selected there is still a backdrop, that of race 2.
    EXPECT_EQ(s.preview().scene, booth::GlueScene{booth::RaceScene{2}});

    Character a = listed("A", 4, 1, 10);
    a.gender = 1;
    a.equipment[4] = {1234, 5};
    s.roster().characters = {a, listed("B", 5, 1, 10)};
    s.roster().assign_selection(0);
    s.app.update();
    // Points into the preview resource, so it is read before the next update can replace the look.
    const auto* look = std::get_if<booth::SelectLook>(&s.preview().look);
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->race, 4);
    EXPECT_TRUE(look->female);
    EXPECT_EQ(look->items[4], (booth::SelectItem{1234, 5}));
    EXPECT_EQ(s.preview().scene, booth::GlueScene{booth::RaceScene{4}});

    // The model was turned; a frame without a new selection keeps the turn and leaves the preview unwritten.
    s.app.world().res_mut<booth::GluePreview>()->yaw = 1.5f;
    s.app.update();
    const auto written = s.app.world().res_changed_tick<booth::GluePreview>();
    s.app.update();
    EXPECT_EQ(s.app.world().res_changed_tick<booth::GluePreview>(), written);
    EXPECT_EQ(s.preview().yaw, 1.5f);

    // Another row faces front again, once.
    s.roster().assign_selection(1);
    s.app.update();
    EXPECT_EQ(s.preview().yaw, 0.0f);
    EXPECT_EQ(s.preview().scene, booth::GlueScene{booth::RaceScene{5}});
    s.app.world().res_mut<booth::GluePreview>()->yaw = 0.5f;
    s.app.update();
    EXPECT_EQ(s.preview().yaw, 0.5f);
}

}  // namespace
}  // namespace quarnel_app::char_select::refresh

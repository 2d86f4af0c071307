// The creation screen's refresh: the texts, icons and tints derived from the selection, and the
// systems over a small marked tree (class buttons, the facial-hair row, hover faces and labels,
// Accept, and the information panel's scrolling with its scroll bar).
#include "quarnel_app/screens/char_create/refresh.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "quarnel_formats/characters/customization.hpp"

namespace quarnel_app::char_create {
namespace {

using engine::Entity;
using engine::Interaction;
using engine::Visibility;
namespace widgets = glue::widgets;
using Image = engine::Handle<engine::Image>;

// Race 1 (Human) takes 1, 2, 4; race 5 (Scourge) takes 4, 8 and its females have no facial hair.
Catalog small_catalog() {
    Catalog c;
    // The order of the pairs matters as well as their content: a race's classes are numbered by
    // slot in this order, so slot 1 is class 2 for race 1 and class 8 for race 5.
    c.combinations = {{1, 1}, {1, 2}, {1, 4}, {5, 4}, {5, 8}};
    // Race 2 is left out on purpose of the table, so a test can ask for a race that has no file
    // name and see the token fall back to HUMAN.
    c.race_files = {{1, "Human"}, {5, "Scourge"}};
    // The inner pair holds the facial-hair tokens by gender, male first, and the last string is
    // the hair token. For race 5 that gives FEATURES for gender 0, NONE for gender 1 and HORNS for
    // both.
    c.customization_kinds[1] = {{"NORMAL", "NORMAL"}, "NORMAL"};
    c.customization_kinds[5] = {{"FEATURES", "NONE"}, "HORNS"};
    return c;
}

glue_strings::GlueStrings some_strings() {
    glue_strings::GlueStrings s;
    // The gaps are as important as the entries. There is no Horde text and no colour text for
    // HORNS, so those lookups must use their fallbacks, and the ability keys jump from 2 to 4 to
    // show that the list ends at the first gap.
    s.texts = {{"ALLIANCE", "The Alliance"},
               {"HAIR_HORNS_STYLE", "Horn Style"},
               {"FACIAL_HAIR_FEATURES", "Features"},
               {"RACE_INFO_SCOURGE", "The dead walk."},
               {"CLASS_MAGE", "Masters of the arcane."},
               {"ABILITY_INFO_SCOURGE1", "Shadow Resistance"},
               {"ABILITY_INFO_SCOURGE2", "Underwater Breathing"},
               {"ABILITY_INFO_SCOURGE4", "never shown: key 3 is missing"}};
    return s;
}

// Sets just the three fields the derived texts and icons depend on here; the dials, the name and
// the pending flag keep the defaults of a new selection.
CreateSelection chosen(uint8_t race, uint8_t gender, uint8_t class_id) {
    CreateSelection s;
    s.race = race, s.gender = gender, s.class_id = class_id;
    return s;
}

TEST(CharCreateRefresh, TextsFollowTheSelectionWithGlueStringsOrFallbacks) {
    const Catalog catalog = small_catalog();
    const glue_strings::GlueStrings strings = some_strings();
    // One row of the table. The two flags decide whether the catalog and the strings are passed or
    // replaced by a null pointer, which is how the functions under test are told that a resource
    // is absent.
    struct Case {
        const char* what;
        CreateSelection selection;
        bool with_catalog, with_strings;
        DynText marker;
        // No value means the marker is not one this function fills, so its text must be left
        // alone. An empty string is different: the marker is handled and its text becomes blank.
        std::optional<std::string> want;
    };
    // A marker is a kind and a sub-index, and the sub-index is read per kind: a dial number,
    // faction/race/class for names and descriptions, or a position in the race's class list. For
    // race 5, ClassSlot 1 is the second entry of {4, 8}, hence Mage, and ClassSlot 2 is past the
    // end, hence blank.
    const std::vector<Case> cases = {
        {"skin label fallback", chosen(1, 0, 1), true, true, {DynText::DialLabel, 0}, "Skin Color"},
        {"hair style by the race's token", chosen(5, 0, 4), true, true, {DynText::DialLabel, 2}, "Horn Style"},
        {"hair colour key missing", chosen(5, 0, 4), true, true, {DynText::DialLabel, 3}, "Hair Color"},
        {"a dial above 4 reads as the facial hair", chosen(5, 0, 4), true, true, {DynText::DialLabel, 9}, "Features"},
        {"Alliance by glue string", chosen(4, 0, 1), true, true, {DynText::Name, 0}, "The Alliance"},
        {"Horde by fallback", chosen(6, 0, 1), true, true, {DynText::Name, 0}, "Horde"},
        {"race name", chosen(8, 1, 1), false, false, {DynText::Name, 1}, "Troll"},
        {"unknown race name", chosen(9, 0, 1), false, false, {DynText::Name, 1}, "?"},
        {"a sub above 2 names the class", chosen(1, 0, 9), false, false, {DynText::Name, 7}, "Warlock"},
        {"class 6 has no name", chosen(1, 0, 6), false, false, {DynText::Name, 2}, "?"},
        {"race description by the file name", chosen(5, 0, 4), true, true, {DynText::Info, 1}, "The dead walk."},
        {"without a catalog every race is HUMAN", chosen(5, 0, 4), false, true, {DynText::Info, 1}, ""},
        {"class description", chosen(5, 0, 8), true, true, {DynText::Info, 2}, "Masters of the arcane."},
        {"faction description has no fallback", chosen(1, 0, 1), true, false, {DynText::Info, 0}, ""},
        {"abilities stop at the first missing key", chosen(5, 0, 4), true, true, {DynText::Abilities, 0},
         "Shadow Resistance\nUnderwater Breathing"},
        {"abilities without strings", chosen(5, 0, 4), true, false, {DynText::Abilities, 0}, ""},
        {"class slot of the race's list", chosen(5, 0, 4), true, false, {DynText::ClassSlot, 1}, "Mage"},
        {"class slot beyond the list", chosen(5, 0, 4), true, false, {DynText::ClassSlot, 2}, ""},
        {"without a catalog the nine classes", chosen(5, 0, 4), false, false, {DynText::ClassSlot, 8}, "Druid"},
        {"the name field is not ours", chosen(1, 0, 1), true, true, {DynText::NameField, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        // The facts are derived once from the selection and the catalog, and the text function
        // then works from them and the strings alone, so each row can drop either source
        // independently.
        const CreateFacts f = create_facts(c.selection, c.with_catalog ? &catalog : nullptr);
        EXPECT_EQ(dyn_text(c.marker, f, c.with_strings ? &strings : nullptr), c.want) << c.what;
    }
}

// The tokens build the glue-string keys, so they must always have a usable value: the same
// selection is resolved with the catalog and without it, and the second pass has to give HUMAN,
// NORMAL and all nine classes rather than blanks.
TEST(CharCreateRefresh, TokensFactionsAndCustomizationFallBackWithoutTheCatalog) {
    const Catalog catalog = small_catalog();
    const CreateFacts scourge = create_facts(chosen(5, 1, 4), &catalog);
    EXPECT_EQ(scourge.race_token, "SCOURGE");
    EXPECT_EQ(scourge.hair_token, "HORNS");
    EXPECT_EQ(scourge.facial_hair_token, "NONE");
    EXPECT_EQ(scourge.classes, (std::vector<uint8_t>{4, 8}));
    const CreateFacts bare = create_facts(chosen(5, 1, 4), nullptr);
    EXPECT_EQ(bare.race_token, "HUMAN");
    EXPECT_EQ(bare.hair_token, "NORMAL");
    EXPECT_EQ(bare.facial_hair_token, "NORMAL");
    EXPECT_EQ(bare.classes.size(), 9u);
    EXPECT_EQ(create_facts(chosen(2, 0, 1), &catalog).race_token, "HUMAN") << "a race the catalog has no file for";
    // The range goes one past each end of the races 1 to 8. Races 0 and 9 are expected to count as
    // Horde, because whatever is not listed as Alliance falls on that side.
    for (uint8_t race = 0; race <= 9; ++race) {
        const bool alliance = race == 1 || race == 3 || race == 4 || race == 7;
        EXPECT_EQ(faction_of(race), alliance ? Faction::Alliance : Faction::Horde) << int(race);
    }
    // An id without a class still yields a token, WARRIOR, although the displayed name for the
    // same id is "?" and its icon is missing.
    EXPECT_EQ(class_token(6), "WARRIOR");
    EXPECT_EQ(class_token(11), "DRUID");
}

TEST(CharCreateRefresh, IconsPickTheirSheetAndCell) {
    // Without a catalog the class list is the full nine, so slots 0 to 8 are valid in the table
    // below and slot 9 is the first one past the end.
    const CreateFacts tauren_druid_female = create_facts(chosen(6, 1, 11), nullptr);
    struct Case {
        const char* what;
        DynIcon marker;
        std::optional<IconPick> want;
    };
    // Cells are fractions of the sheet given as left, top, right, bottom. The race sheet is a grid
    // of quarters: race 2 as a female lies in the last column of the last row, {0.75, 0.75, 1, 1}.
    // The class cells are not all exact quarters: on a 256-pixel sheet the Druid's runs from 190
    // to 253 across.
    const std::vector<Case> cases = {
        {"a race button in the female rows", {DynIcon::Race, 2}, IconPick{IconSheet::Races, {0.75f, 0.75f, 1, 1}}},
        {"a race outside 1-8", {DynIcon::Race, 9}, std::nullopt},
        {"class slot 1 (Paladin)", {DynIcon::ClassSlot, 1}, IconPick{IconSheet::Classes, {0, 0.5f, 0.25f, 0.75f}}},
        {"class slot past the list", {DynIcon::ClassSlot, 9}, std::nullopt},
        {"the Horde emblem", {DynIcon::Chosen, 0}, IconPick{IconSheet::Factions, {0.5f, 0, 1, 1}}},
        {"the chosen race", {DynIcon::Chosen, 1}, IconPick{IconSheet::Races, {0, 0.75f, 0.25f, 1}}},
        {"the chosen class", {DynIcon::Chosen, 5}, IconPick{IconSheet::Classes, {0.7421875f, 0, 0.98828125f, 0.25f}}},
    };
    for (const Case& c : cases) EXPECT_EQ(dyn_icon(c.marker, tauren_druid_female), c.want) << c.what;
    EXPECT_EQ(dyn_icon({DynIcon::Chosen, 2}, create_facts(chosen(1, 0, 6), nullptr)), std::nullopt) << "class 6 has no icon";
    EXPECT_EQ(race_cell(4, 0), (IconCell{0.75f, 0, 1, 0.25f}));
    // Fractions are scaled by each side separately, which a sheet that is not square brings out:
    // 0.25 of 256 and 0.5 of 128 both give 64, and the far corner is 128 by 96.
    EXPECT_EQ(cell_texels({0.25f, 0.5f, 0.5f, 0.75f}, {256, 128}), (engine::URect{{64, 64}, {128, 96}}));
}

// Layout sizes are in physical pixels while the scroll offset is in logical ones, so the
// conversion has to happen exactly once, in the maximum. The numbers here use a scale of 0.5 so
// that a missing or doubled conversion changes the result.
TEST(CharCreateRefresh, TheMaximumScrollIsTheContentBeyondTheNodeInLogicalPixels) {
    engine::ComputedNode node;
    node.position = {0, 100};
    node.size = {200, 100};
    node.padding.top = node.padding.bottom = 5;
    node.inverse_scale_factor = 0.5f;  // two physical pixels per logical one
    // A child that is not displayed gets no height, as it would after layout.
    auto child = [](float top, float height, bool displayed = true) {
        engine::ComputedNode c;
        c.position = {0, top};
        c.size = {200, displayed ? height : 0};
        c.displayed = displayed;
        return c;
    };
    // Children shifted up by a scroll still measure the same.
    const std::vector<engine::ComputedNode> kids = {child(-95, 150), child(55, 100), child(0, 0, false)};
    // The displayed children run from -95 to 155, which is 250 physical pixels, and the padding of
    // 5 above and 5 below makes 260. The first child lies well above the node's own top at 100, so
    // the height must not be measured from the node.
    EXPECT_FLOAT_EQ(content_height(node, kids), 260);
    // 260 of content less 100 of node leaves 160 physical pixels, or 80 logical ones at a factor
    // of 0.5.
    EXPECT_FLOAT_EQ(max_scroll(node, content_height(node, kids)), 80);
    EXPECT_FLOAT_EQ(max_scroll(node, content_height(node, {})), 0) << "nothing inside";
    EXPECT_FLOAT_EQ(max_scroll(node, 40), 0) << "content that fits";
    // The sum is clamped at both ends: 10 - 30 stops at 0 and 70 + 30 stops at 80. With a maximum
    // of 0 the offset cannot leave the top.
    EXPECT_FLOAT_EQ(scrolled(10, -30, 80), 0);
    EXPECT_FLOAT_EQ(scrolled(70, 30, 80), 80);
    EXPECT_FLOAT_EQ(scrolled(0, 30, 0), 0);
}

// --- the systems over a small tree ---------------------------------------------------------------

constexpr glm::vec2 kSheet{256, 256};

// Takes three consecutive image ids starting at the given one, so the first ids of two buttons
// must be at least three apart for a comparison of images to tell them apart. The callers use 10
// and 20, with the thumb at 30.
glue::art::ScrollBtnArt scroll_button(uint32_t first) {
    return {Image::fixed(first), Image::fixed(first + 1), Image::fixed(first + 2), {}, {32, 32}};
}

// A world with the refresh systems installed and one entity for each kind of marker they look for.
// Tests change the selection or the input through the helpers, run a frame and read the components
// back.
struct Screen {
    engine::App app;
    // Refers into the app declared just above, so it has to stay after it: members are initialised
    // in the order of declaration.
    engine::World& w = app.world();
    std::vector<Entity> race_buttons, race_labels, class_buttons, race_faces;
    Entity facial_row{}, skin_row{}, emblem{}, chosen_class{}, backdrop{}, accent_panel{}, accent_image{};
    Entity race_name{}, accept{}, gender_female{};
    Entity panel{}, up{}, down{}, thumb{}, track{}, stray{};
    std::vector<Entity> lines;

    // Each flag removes one source the systems can do without: the catalog resource, the race
    // sheet or the scroll-bar art. The class and faction sheets are present in every variant.
    explicit Screen(bool catalog = true, bool race_art = true, bool scroll_art = true) {
        // Comes before build(), which spawns children with ChildOf; the hooks must be in place by
        // then for the parents to know their children.
        engine::install_hierarchy_hooks(w);
        w.insert_resource(chosen(1, 0, 1));
        if (catalog) w.insert_resource(entities::CharCreate{small_catalog()});
        glue::art::GlueArt art;
        if (race_art) art.races = glue::art::SizedImage{Image::fixed(1), kSheet};
        art.classes = glue::art::SizedImage{Image::fixed(2), kSheet};
        // Twice as wide as high, so each faction's half is a 64 by 64 square and the chosen side
        // shows in the rectangle's x values.
        art.factions = glue::art::SizedImage{Image::fixed(3), {128, 64}};
        if (scroll_art) art.scroll = glue::art::ScrollArt{scroll_button(10), scroll_button(20), {Image::fixed(30), {16, 16}}, {}, {}};
        w.insert_resource(std::move(art));
        w.insert_resource(glue::GlueClicks{});
        w.insert_resource(engine::platform::InputState{});
        app.add_message<engine::platform::MouseWheel>();
        // The chain fixes the order within a frame. Wheel and arrow input move the offset before
        // scroll_visuals runs, so a test can click once, run one frame and already see the thumb
        // and the content at the new place.
        app.add_systems(engine::Update, engine::group(engine::system<&refresh_dynamic>("t::refresh_dynamic"),
                                                      engine::system<&refresh_hover>("t::refresh_hover"),
                                                      engine::system<&scroll_info>("t::scroll_info"),
                                                      engine::system<&scroll_drive>("t::scroll_drive"),
                                                      engine::system<&scroll_visuals>("t::scroll_visuals"))
                                            .chain());
        build();
    }

    // Race buttons without panel art (a translucent face and a hover label), three class buttons,
    // two dial rows, the emblem and chosen-class icons, tints, and one information panel 100 pixels
    // high holding two 80-pixel lines, with its scroll bar.
    void build() {
        // The three vectors are filled in step, so race r is at index r - 1 in each of them: index
        // 0 is the Human and index 1 the Orc.
        for (uint8_t r = 1; r <= 8; ++r) {
            const Entity b = w.spawn(CreateAction{CreateAction::Race, r}, engine::Button{}, Interaction::None,
                                     engine::BackgroundColor{widgets::kFallbackFace}, widgets::FallbackFace{},
                                     widgets::LockHighlight{}, engine::Node{});
            race_buttons.push_back(b);
            race_faces.push_back(w.spawn(DynIcon{DynIcon::Race, r}, engine::ImageNode{}, engine::ChildOf{b}));
            race_labels.push_back(w.spawn(widgets::HoverLabel{}, Visibility::Hidden, engine::ChildOf{b}));
        }
        gender_female = w.spawn(CreateAction{CreateAction::Gender, 1}, engine::Button{}, widgets::GlueBtn{},
                                widgets::LockHighlight{}, Interaction::None);
        // The value is a slot and not a class id. Which class a button stands for depends on the
        // chosen race, and a slot beyond that race's list has its button taken out of the layout.
        for (uint8_t slot = 0; slot < 3; ++slot)
            class_buttons.push_back(w.spawn(CreateAction{CreateAction::Class, slot}, engine::Button{}, widgets::GlueBtn{},
                                            widgets::LockHighlight{}, Interaction::None, engine::Node{}));
        accept = w.spawn(CreateAction{CreateAction::Accept}, engine::Button{}, widgets::GlueBtn{}, widgets::GlueDisabled{},
                         Interaction::None);
        // Rows 0 and 4 are enough to tell the two cases apart: the facial-hair row may vanish with
        // the race and gender, while the others keep their display.
        skin_row = w.spawn(DialRow{0}, engine::Node{});
        facial_row = w.spawn(DialRow{4}, engine::Node{});
        emblem = w.spawn(DynIcon{DynIcon::Chosen, 0}, engine::ImageNode{});
        chosen_class = w.spawn(DynIcon{DynIcon::Chosen, 2}, engine::ImageNode{});
        backdrop = w.spawn(DynTint{DynTint::Backdrop}, engine::BackgroundColor{});
        accent_panel = w.spawn(DynTint{DynTint::Accent}, engine::BackgroundColor{});
        // Carries both components that could take a tint, to show that the image wins and the
        // background is not coloured too.
        accent_image = w.spawn(DynTint{DynTint::Accent}, engine::ImageNode{}, engine::BackgroundColor{});
        race_name = w.spawn(DynText{DynText::Name, 1}, engine::Text::plain("", glm::vec4(1, 0.8f, 0, 1)));

        // The computed sizes are put in by hand, and the panel is spawned without a
        // ScrollPosition: the first frame adds it.
        panel = w.spawn(InfoScroll{}, Interaction::None, engine::Node{}, laid_out(0, 100));
        for (int i = 0; i < 2; ++i) lines.push_back(w.spawn(engine::Node{}, laid_out(80.0f * i, 80), engine::ChildOf{panel}));
        // Each arrow names the panel it moves, the step in logical pixels and whether it goes up.
        // Two steps of 30 cover the whole range of 60.
        up = w.spawn(ScrollArrow{panel, 30, true}, engine::Button{}, Interaction::None, widgets::GlueDisabled{}, engine::ImageNode{});
        down = w.spawn(ScrollArrow{panel, 30, false}, engine::Button{}, Interaction::None, widgets::GlueDisabled{},
                       engine::ImageNode{});
        // The second value is the distance the thumb can travel, so 120 pixels of travel stand for
        // 60 pixels of scrolling, two to one.
        thumb = w.spawn(ScrollThumb{panel, 120}, engine::Button{}, Interaction::None, engine::Node{});
        track = w.spawn(ScrollHides{panel}, Visibility::Inherited);
        // Aimed at an entity that is not an information panel, so there is no scroll state to
        // follow and its visibility has to stay as spawned.
        stray = w.spawn(ScrollHides{race_name}, Visibility::Inherited);
    }
    static engine::ComputedNode laid_out(float top, float height) {
        engine::ComputedNode c;
        c.position = {0, top};
        c.size = {190, height};
        return c;
    }

    // Clicks and mouse motion are emptied after the update so that each counts for one frame. If
    // they stayed, the next frame would scroll by the same step again.
    void frame() {
        app.update();
        w.res_mut<glue::GlueClicks>()->entities.clear();
        w.res_mut<engine::platform::InputState>()->motion.delta = {};
    }
    CreateSelection& sel() { return *w.res_mut<CreateSelection>(); }
    void choose(uint8_t race, uint8_t gender, uint8_t class_id) {
        CreateSelection& s = sel();
        s.race = race, s.gender = gender, s.class_id = class_id;
        frame();
    }
    engine::Display display(Entity e) { return w.get<engine::Node>(e)->display; }
    const engine::ImageNode& image(Entity e) { return *w.get<engine::ImageNode>(e); }
    glm::vec4 background(Entity e) { return w.get<engine::BackgroundColor>(e)->colour; }
    Visibility visibility(Entity e) { return *w.get<Visibility>(e); }
    bool lock(Entity e) { return w.get<widgets::LockHighlight>(e)->v; }
    bool disabled(Entity e) { return w.get<widgets::GlueDisabled>(e)->v; }
    // Needs at least one earlier frame, because the panel has no ScrollPosition until the systems
    // have run.
    float offset() { return w.get<ScrollPosition>(panel)->y; }
    // Only sets the state and runs no frame. The state stays until a test sets another, so a
    // button made Pressed here is still held in later frames.
    void hover(Entity e, Interaction i) { *w.get_mut<Interaction>(e) = i; }
    void wheel(engine::platform::ScrollUnit unit, float y) {
        w.write(engine::platform::MouseWheel{unit, 0, y});
        frame();
    }
    // The click is entered before the frame and cleared at its end, so a call stands for exactly
    // one click.
    void click(Entity e) {
        w.res_mut<glue::GlueClicks>()->entities.insert(e);
        frame();
    }
};

TEST(CharCreateRefresh, ClassButtonsAndTheFacialHairRowFollowTheRaceAndGender) {
    Screen s;
    s.frame();
    for (Entity b : s.class_buttons) EXPECT_EQ(s.display(b), engine::Display::Flex);
    // Race 5 has the list {4, 8}, so slots 0 and 1 remain and slot 2 has nothing to show.
    s.choose(5, 0, 4);
    EXPECT_EQ(s.display(s.class_buttons[1]), engine::Display::Flex);
    EXPECT_EQ(s.display(s.class_buttons[2]), engine::Display::None) << "the Scourge have two classes";
    EXPECT_EQ(s.display(s.facial_row), engine::Display::Flex);
    s.choose(5, 1, 4);
    EXPECT_EQ(s.display(s.facial_row), engine::Display::None) << "token NONE";
    EXPECT_EQ(s.display(s.skin_row), engine::Display::Flex) << "rows 0-3 are left alone";
    // Going back to a race with three classes has to restore what was hidden; a system that only
    // ever hid things would pass the checks above and fail here.
    s.choose(1, 1, 1);
    EXPECT_EQ(s.display(s.facial_row), engine::Display::Flex);
    EXPECT_EQ(s.display(s.class_buttons[2]), engine::Display::Flex);
}

TEST(CharCreateRefresh, IconsTintsAndTextsFollowTheRaceGenderAndFaction) {
    Screen s;
    s.choose(5, 0, 8);
    const glm::vec4 horde_backdrop = widgets::srgb(0.09f, 0.05f, 0.05f, 1.0f);
    EXPECT_EQ(s.background(s.backdrop), horde_backdrop);
    // The same accent is used at two opacities: 0.8 on a plain panel and 1.0 on an image, which
    // brings its own transparency.
    EXPECT_EQ(s.background(s.accent_panel), widgets::srgb(0.19f, 0.05f, 0.05f, 0.8f));
    EXPECT_EQ(s.image(s.accent_image).colour, widgets::srgb(0.19f, 0.05f, 0.05f, 1.0f));
    EXPECT_EQ(s.background(s.accent_image), glm::vec4(0.0f)) << "an image node takes the tint on its image";
    EXPECT_EQ(s.image(s.emblem).rect, (engine::URect{{64, 0}, {128, 64}})) << "the right half for the Horde";
    EXPECT_EQ(s.image(s.emblem).image, Image::fixed(3));
    // The cell ends at 127 and not 128: this class cell is slightly narrower than a quarter of the
    // 256-pixel sheet.
    EXPECT_EQ(s.image(s.chosen_class).rect, (engine::URect{{64, 0}, {127, 64}})) << "the Mage cell";
    const engine::Text& name = *s.w.get<engine::Text>(s.race_name);
    EXPECT_EQ(name.spans.at(0).text, "Undead");
    EXPECT_EQ(name.spans.at(0).colour, glm::vec4(1, 0.8f, 0, 1)) << "the screen's colour stays";

    // A gender switch moves every race button to the female rows at once.
    s.choose(5, 1, 8);
    for (size_t i = 0; i < s.race_faces.size(); ++i) {
        const std::optional<IconCell> cell = race_cell(uint8_t(i + 1), 1);
        EXPECT_EQ(s.image(s.race_faces[i]).rect, cell_texels(*cell, kSheet)) << "race " << i + 1;
        EXPECT_EQ(s.image(s.race_faces[i]).image, Image::fixed(1));
    }
    s.choose(3, 1, 1);
    EXPECT_EQ(s.background(s.backdrop), widgets::srgb(0.05f, 0.06f, 0.10f, 1.0f));
    EXPECT_EQ(s.image(s.emblem).rect, (engine::URect{{0, 0}, {64, 64}}));

    // Between changes of the selection nothing is rewritten; a fresh node is filled at once.
    s.w.insert(s.race_name, engine::Text::plain("edited"));
    s.frame();
    EXPECT_EQ(s.w.get<engine::Text>(s.race_name)->spans.at(0).text, "edited");
    // Spawned after the last change of selection, so it can only be filled because it is new. The
    // chosen class is still 1, hence Warrior.
    const Entity fresh = s.w.spawn(DynText{DynText::Name, 2}, engine::Text{});
    s.frame();
    EXPECT_EQ(s.w.get<engine::Text>(fresh)->spans.at(0).text, "Warrior");
}

TEST(CharCreateRefresh, IconsStayAsBuiltWithoutTheirSheet) {
    Screen s(true, /*race_art=*/false);
    s.choose(2, 1, 1);
    // Compared with a default node as a whole, so neither the image nor the rectangle may have
    // been touched, even though the race was changed and a race cell exists.
    EXPECT_EQ(s.image(s.race_faces[0]), engine::ImageNode{});
    EXPECT_EQ(s.image(s.chosen_class).image, Image::fixed(2)) << "the class sheet is there";
}

TEST(CharCreateRefresh, ArtlessButtonsLightWhenHotOrChosenAndLockTheirHighlight) {
    Screen s;
    s.choose(1, 0, 2);
    const Entity human = s.race_buttons[0], orc = s.race_buttons[1];
    EXPECT_TRUE(s.lock(human));
    EXPECT_FALSE(s.lock(orc));
    EXPECT_TRUE(s.lock(s.class_buttons[1])) << "Paladin is the Human's second class";
    EXPECT_FALSE(s.lock(s.gender_female));
    // A face has two strengths, 0.14 when hovered or chosen and 0.05 otherwise; the Human is lit
    // here without any hover.
    EXPECT_FLOAT_EQ(s.background(human).a, 0.14f);
    EXPECT_EQ(s.visibility(s.race_labels[0]), Visibility::Inherited) << "the chosen race shows its label";

    s.hover(orc, Interaction::Hovered);
    s.frame();
    EXPECT_EQ(s.background(orc), glm::vec4(1, 1, 1, 0.14f));
    EXPECT_EQ(s.visibility(s.race_labels[1]), Visibility::Inherited);
    s.hover(orc, Interaction::None);
    s.frame();
    EXPECT_EQ(s.background(orc), glm::vec4(1, 1, 1, 0.05f));
    EXPECT_EQ(s.visibility(s.race_labels[1]), Visibility::Hidden);

    s.choose(1, 1, 2);
    EXPECT_TRUE(s.lock(s.gender_female));

    // Without the race sheet every label shows.
    Screen bare(true, /*race_art=*/false);
    bare.frame();
    for (Entity label : bare.race_labels) EXPECT_EQ(bare.visibility(label), Visibility::Inherited);
}

TEST(CharCreateRefresh, AcceptIsDisabledWhileARequestIsPending) {
    Screen s;
    s.frame();
    EXPECT_FALSE(s.disabled(s.accept));
    // Sets the flag directly, with no request sent: the button's state has to follow the flag
    // alone, in both directions.
    s.sel().pending = 1;
    s.frame();
    EXPECT_TRUE(s.disabled(s.accept));
    s.sel().pending = 0;
    s.frame();
    EXPECT_FALSE(s.disabled(s.accept));
}

// The panel is 100 pixels high with 160 pixels of lines: 60 to scroll.
TEST(CharCreateRefresh, TheWheelScrollsTheHoveredPanelWithinItsContent) {
    Screen s;
    s.frame();  // gives the panel its offset
    s.wheel(engine::platform::ScrollUnit::Line, -1);
    EXPECT_FLOAT_EQ(s.offset(), 0) << "not hovered";
    s.hover(s.panel, Interaction::Hovered);
    s.wheel(engine::platform::ScrollUnit::Line, -1);
    EXPECT_FLOAT_EQ(s.offset(), 24) << "a line is 24 pixels; wheel down moves toward the end";
    s.wheel(engine::platform::ScrollUnit::Pixel, 10);
    EXPECT_FLOAT_EQ(s.offset(), 14);
    // Five lines are 120 pixels, so 14 + 120 would be 134; the offset stops at 60. The nine lines
    // back are 216 pixels and stop at 0 in the same way.
    s.wheel(engine::platform::ScrollUnit::Line, -5);
    EXPECT_FLOAT_EQ(s.offset(), 60) << "never past the end";
    s.wheel(engine::platform::ScrollUnit::Line, 9);
    EXPECT_FLOAT_EQ(s.offset(), 0) << "never above the top";
}

TEST(CharCreateRefresh, ArrowsAndTheThumbScrollAndShowWhereThePanelIs) {
    Screen s;
    s.frame();
    const auto& bar = *s.w.res<glue::art::GlueArt>()->scroll;
    EXPECT_EQ(s.image(s.up).image, bar.up.disabled) << "at the top";
    EXPECT_TRUE(s.disabled(s.up));
    EXPECT_EQ(s.image(s.down).image, bar.down.up);
    EXPECT_FALSE(s.disabled(s.down));
    EXPECT_EQ(s.visibility(s.track), Visibility::Inherited);

    s.click(s.up);
    EXPECT_FLOAT_EQ(s.offset(), 0);
    s.click(s.down);
    EXPECT_FLOAT_EQ(s.offset(), 30);
    // The offset of 30 is half of the 60 that can be scrolled, and half of the thumb's 120 pixels
    // of travel is 60.
    EXPECT_EQ(s.w.get<engine::Node>(s.thumb)->top, engine::Val::px(60)) << "halfway along a 120-pixel span";
    for (Entity line : s.lines) EXPECT_EQ(s.w.get<engine::Node>(line)->top, engine::Val::px(-30)) << "the content moves up";
    s.click(s.down);
    EXPECT_FLOAT_EQ(s.offset(), 60);
    EXPECT_EQ(s.image(s.down).image, bar.down.disabled) << "at the end";
    EXPECT_TRUE(s.disabled(s.down));
    // The state is changed without a click. The offset is still 60 in the frames that follow until
    // the thumb moves, so holding an arrow changes its art but does not scroll.
    s.hover(s.up, Interaction::Pressed);
    s.frame();
    EXPECT_EQ(s.image(s.up).image, bar.up.down) << "pressed art while enabled and held";

    // Dragging the thumb up by half its span scrolls half the content back.
    s.hover(s.thumb, Interaction::Pressed);
    // Sideways motion is ignored. The -60 is half of the 120-pixel travel and so takes off half of
    // the 60-pixel range: 60 - 30 = 30.
    s.w.res_mut<engine::platform::InputState>()->motion.delta = {5, -60};
    s.frame();
    EXPECT_FLOAT_EQ(s.offset(), 30);

    // Content that fits: nothing to scroll, the offset goes back to the top and the bar's parts
    // hide; a part aimed elsewhere is skipped.
    s.w.insert(s.lines[1], Screen::laid_out(80, 10));
    s.frame();
    EXPECT_FLOAT_EQ(s.offset(), 0);
    EXPECT_EQ(s.w.get<engine::Node>(s.lines[0])->top, engine::Val::px(0));
    EXPECT_EQ(s.visibility(s.track), Visibility::Hidden);
    EXPECT_EQ(s.visibility(s.stray), Visibility::Inherited);
}

TEST(CharCreateRefresh, WithoutScrollArtThePanelStillScrollsButTheBarIsLeftAlone) {
    Screen s(true, true, /*scroll_art=*/false);
    s.frame();
    // The arrow still works as a button although it has no picture: the click is taken from its
    // marker and the panel it names, not from the art.
    s.click(s.down);
    EXPECT_FLOAT_EQ(s.offset(), 30);
    EXPECT_EQ(s.image(s.down), engine::ImageNode{});
    // The thumb keeps its default position even though the offset is now 30, while the lines below
    // have moved by it.
    EXPECT_EQ(s.w.get<engine::Node>(s.thumb)->top, engine::Node{}.top);
    EXPECT_EQ(s.w.get<engine::Node>(s.lines[0])->top, engine::Val::px(-30));
}

}  // namespace
}  // namespace quarnel_app::char_create

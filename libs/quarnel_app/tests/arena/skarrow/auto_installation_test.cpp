// The fixture installation that auto-play and `make run` fall back on holds what the arena's screens
// read: an icon texture for the spell of every ability, passive and mobility ability, the HUD's
// textures (the tooltip border as an eight-cell strip) and a look with a race and sex for every class.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "quarnel_app/arena/skarrow/data.hpp"
#include "quarnel_app/arena/skarrow/mobility.hpp"
#include "quarnel_blp/decode.hpp"
#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/creatures.hpp"
#include "quarnel_formats/spells/catalog.hpp"
#include "tests/fixtures/installation/installation.hpp"

namespace quarnel_app::skarrow {
namespace {

using quarnel_formats::chain::Chain;

const Chain& installed() {
    static const Chain chain = [] {
        auto written = quarnel_fixtures::installation::write_temp_installation("quarnel-auto-installation");
        if (!written) throw std::runtime_error(written.error().to_string());
        auto opened = Chain::open(*written);
        if (!opened) throw std::runtime_error(opened.error().to_string());
        return std::move(*opened);
    }();
    return chain;
}

// The texture's size, or none when it is missing or does not decode.
std::optional<std::pair<uint32_t, uint32_t>> texture_size(std::string_view path) {
    auto bytes = installed().read(std::string(path) + ".blp");
    if (!bytes) return std::nullopt;
    auto blp = quarnel_blp::decode(*bytes);
    if (!blp) return std::nullopt;
    return std::pair{blp->width, blp->height};
}

TEST(SkarrowAutoInstallation, EveryArenaSpellHasAnIconOfItsOwn) {
    std::set<std::uint32_t> spells;
    for (const auto& a : data::ABILITIES) spells.insert(a.spell);
    for (const auto& a : data::EVOLVED) spells.insert(a.spell);
    for (const auto& p : data::PASSIVES) spells.insert(p.spell);
    for (const auto& m : mobility::MOBILITY) spells.insert(m.def.spell);
    spells.erase(0);
    auto catalog = quarnel_formats::spells::load_spell_catalog(installed());
    ASSERT_TRUE(catalog) << catalog.error().to_string();
    std::set<std::string> icons;
    for (std::uint32_t id : spells) {
        const auto* row = catalog->get(id);
        ASSERT_NE(row, nullptr) << id;
        ASSERT_TRUE(row->icon) << id;
        EXPECT_TRUE(texture_size(*row->icon)) << id << " " << *row->icon;
        icons.insert(*row->icon);
    }
    // The installation's own bolt shares its icon with the arena's spell of that id; every other
    // spell's icon is its own.
    EXPECT_GE(icons.size() + 1, spells.size());
}

TEST(SkarrowAutoInstallation, TheHudTexturesAreThere) {
    struct Case {
        std::string_view path;
        bool strip;  // cut into eight square cells
    };
    for (const Case& c : {Case{"Interface\\TargetingFrame\\UI-StatusBar", false},
                          {"Interface\\MainMenuBar\\UI-MainMenuBar-Dwarf", false},
                          {"Interface\\Buttons\\UI-Quickslot2", false},
                          {"Interface\\TargetingFrame\\UI-TargetingFrame-BarFill", false},
                          {"Interface\\Tooltips\\Nameplate-Border", false},
                          {"Interface\\Tooltips\\UI-Tooltip-Background", false},
                          {"Interface\\Icons\\INV_Misc_QuestionMark", false},
                          {"Interface\\Tooltips\\UI-Tooltip-Border", true}}) {
        const auto size = texture_size(c.path);
        ASSERT_TRUE(size) << c.path;
        if (c.strip) {
            EXPECT_EQ(size->first, 8 * size->second) << c.path;
        }
    }
    // The main bar's experience frame pieces sit 256 texels apart in v.
    EXPECT_EQ(texture_size("Interface\\MainMenuBar\\UI-MainMenuBar-Dwarf"), (std::pair<uint32_t, uint32_t>{256, 256}));
}

TEST(SkarrowAutoInstallation, EveryClassHasALookWithARaceAndSex) {
    auto catalog = quarnel_formats::creatures::load_creature_catalog(installed());
    ASSERT_TRUE(catalog) << catalog.error().to_string();
    for (const data::ClassDef& c : data::CLASSES) {
        bool found = false;
        for (std::uint32_t display : c.looks) found = found || catalog->display_race_sex(display).has_value();
        EXPECT_TRUE(found) << c.name;
    }
}

}  // namespace
}  // namespace quarnel_app::skarrow

// The fixture installation carries every creature display, item display and spell the arena's
// tables name, and its map 1 holds The Barrens' arena, so that an arena run on it finds every
// look, held item and ability it asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <span>
#include <vector>

#include "quarnel_app/arena/skarrow/data.hpp"
#include "tests/fixtures/installation/arena_world.hpp"

namespace quarnel_app::skarrow::data {
namespace {

std::set<std::uint32_t> as_set(std::span<const std::uint32_t> ids) { return {ids.begin(), ids.end()}; }

void add_ability_ids(const AbilityDef& a, std::set<std::uint32_t>& creatures, std::set<std::uint32_t>& spells) {
    for (std::uint32_t s : {a.spell, a.summon_spell, a.aura})
        if (s) spells.insert(s);
    if (a.summon_display) creatures.insert(a.summon_display);
}

TEST(SkarrowFixtureWorld, InstallationHoldsEveryIdTheTablesName) {
    std::set<std::uint32_t> creatures, items, spells;
    for (const auto& zone : MAPS) {
        for (const auto& f : zone.foes) creatures.insert(f.display);
        for (const auto& f : zone.bosses) creatures.insert(f.display);
    }
    for (const auto& e : ENEMIES) creatures.insert(e.display);
    for (const auto& e : BOSSES) creatures.insert(e.display);
    creatures.insert(LESSER.display);
    for (const auto& c : CLASSES) {
        creatures.insert(c.looks.begin(), c.looks.end());
        for (const auto& h : c.held) items.insert(h.display);
    }
    for (const auto& w : WEAPONS) items.insert(w.display);
    for (const auto& a : ABILITIES) add_ability_ids(a, creatures, spells);
    for (const auto& a : EVOLVED) add_ability_ids(a, creatures, spells);
    for (const auto& p : PASSIVES)
        if (p.spell) spells.insert(p.spell);

    namespace inst = quarnel_fixtures::installation;
    const auto missing = [](const std::set<std::uint32_t>& wanted, const std::set<std::uint32_t>& held) {
        std::vector<std::uint32_t> out;
        std::ranges::set_difference(wanted, held, std::back_inserter(out));
        return out;
    };
    EXPECT_EQ(missing(creatures, as_set(inst::arena_creature_displays())), std::vector<std::uint32_t>{});
    EXPECT_EQ(missing(items, as_set(inst::arena_item_displays())), std::vector<std::uint32_t>{});
    EXPECT_EQ(missing(spells, as_set(inst::arena_spells())), std::vector<std::uint32_t>{});
}

// On the installation the heroes look like heroes and The Barrens' foes, bosses and summons like
// creatures: every class look shows the humanoid hero, and none of the roster does.
TEST(SkarrowFixtureWorld, ClassLooksAreHeroesAndTheBarrensRosterIsCreatures) {
    namespace inst = quarnel_fixtures::installation;
    for (const auto& c : CLASSES)
        for (std::uint32_t look : c.looks) EXPECT_EQ(inst::arena_shape(look), inst::ArenaShape::Hero) << c.name << " " << look;
    std::vector<std::uint32_t> roster;
    for (const auto& e : ENEMIES) roster.push_back(e.display);
    for (const auto& e : BOSSES) roster.push_back(e.display);
    roster.push_back(LESSER.display);
    for (const auto& a : ABILITIES)
        if (a.summon_display) roster.push_back(a.summon_display);
    for (std::uint32_t id : roster) EXPECT_NE(inst::arena_shape(id), inst::ArenaShape::Hero) << id;
}

TEST(SkarrowFixtureWorld, MapOneIsTheBarrensArena) {
    namespace inst = quarnel_fixtures::installation;
    const auto barrens = std::ranges::find(MAPS, std::string_view("The Barrens"), &MapDef::name);
    ASSERT_NE(barrens, MAPS.end());
    EXPECT_EQ(barrens->map, inst::kArenaMapId);
    EXPECT_EQ(barrens->origin, inst::kArenaOrigin);
    EXPECT_EQ(barrens->radius, inst::kArenaRadius);
}

}  // namespace
}  // namespace quarnel_app::skarrow::data

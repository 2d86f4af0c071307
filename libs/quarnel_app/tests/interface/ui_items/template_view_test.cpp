// The item views as the tooltips read them: a weapon, an armour piece with its requirements, an item
// with use spells whose texts are filled in for the player, and the set that armour piece belongs
// to, compared as text records with a golden file; then the rules one field at a time: the charges
// counted, the reputation line's standing label, spells without a description, and the player's
// skill value that the spell texts scale with.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/tests/interface/ui_items/item_view_tables.hpp"
#include "quarnel_app/interface/ui_items/item_views.hpp"
#include "quarnel_app/interface/ui_items/template_view.hpp"

namespace quarnel_app::ui_items::feed::template_view_test {
namespace {

namespace qnet = ::quarnel_app::net;
using namespace item_view_tables;
using quarnel_ui::script::item_stats::ItemSetView;

// The labels for standings 2 to 5 are left out, so a rank that needs one of them has no text to
// show. The transparent comparison lets a string_view be looked up without building a string.
const std::map<std::string, std::string, std::less<>> kGlobals = {
    {"ITEM_REQ_REPUTATION", "Requires %s - %s"},
    {"FACTION_STANDING_LABEL1", "Hated"},
    {"FACTION_STANDING_LABEL6", "Honored"},
    {"FACTION_STANDING_LABEL7", "Revered"},
    {"FACTION_STANDING_LABEL8", "Exalted"},
};

// The returned lookup refers to the table and does not copy it, so the table must outlive every
// use of the lookup. A key that is not there gives nullopt, which is distinct from an empty text.
quarnel_ui::strings::Lookup globals_of(const std::map<std::string, std::string, std::less<>>& table) {
    return [&table](std::string_view key) -> std::optional<std::string> {
        const auto found = table.find(key);
        return found == table.end() ? std::nullopt : std::optional(found->second);
    };
}

// The player with the sword line at `current` in its first skill slot.
qnet::ObjectFields player_with_swords(uint16_t current, int16_t low_bonus = 0, uint16_t high_bonus = 0) {
    return qnet::ObjectFields::from_pairs(skill_slot(kSwordSkill, current, low_bonus, high_bonus));
}

// One field a line, left out while at its empty value.
struct Record {
    std::string text;
    template <class T>
    void put(std::string_view key, const T& value) {
        text += fmt::format("  {}: {}\n", key, value);
    }
    // Zero counts as empty, so a number missing from the golden file means 0.
    void num(std::string_view key, uint32_t value) {
        if (value != 0) put(key, value);
    }
    // Tests whether a value is present, not whether it is empty: an optional holding an empty
    // string still gets its line, which keeps it apart from nullopt.
    template <class T>
    void opt(std::string_view key, const std::optional<T>& value) {
        if (value) put(key, *value);
    }
};

// The order of the calls is the order of the lines in the golden file, so moving or adding a field
// here changes the expected text. A view field that is not written here is not covered by the
// golden comparison.
std::string record(uint32_t id, const ItemTemplateView& v) {
    Record r{fmt::format("item {}\n", id)};
    r.put("name", v.name);
    // The sign is always written, so a stat of type 7 with value 5 reads "7 +5".
    for (const auto& [type, value] : v.stats) r.put("stat", fmt::format("{} {:+}", type, value));
    for (const auto& d : v.damages) r.put("damage", fmt::format("{}-{} school {}", d.min, d.max, d.school));
    for (const auto& s : v.spells) r.put("spell", fmt::format("{} trigger {}: {}", s.spell_id, s.trigger, s.text));
    if (!v.description.empty()) r.put("description", v.description);
    r.opt("class_name", v.class_name);
    r.opt("subclass_name", v.subclass_name);
    r.opt("subclass_display_name", v.subclass_display_name);
    r.opt("required_skill_name", v.required_skill_name);
    r.opt("required_spell_name", v.required_spell_name);
    r.opt("required_reputation_text", v.required_reputation_text);
    r.opt("icon", v.icon);
    r.opt("alt_proficiency", v.alt_proficiency);
    // Written as one line of six values as soon as one of them is not zero, so that the position
    // of each school stays readable.
    if (v.resistances != std::array<int32_t, 6>{}) r.put("resistances", fmt::format("{}", fmt::join(v.resistances, " ")));
    const std::pair<std::string_view, uint32_t> numbers[] = {
        {"quality", v.quality},
        {"class", v.klass},
        {"subclass", v.subclass},
        {"inventory_type", v.inventory_type},
        {"flags", v.flags},
        {"bonding", v.bonding},
        {"max_count", v.max_count},
        {"stackable", v.stackable},
        {"start_quest", v.start_quest},
        {"container_slots", v.container_slots},
        {"delay_ms", v.delay_ms},
        {"armor", v.armor},
        {"block", v.block},
        {"max_durability", v.max_durability},
        {"required_level", v.required_level},
        {"allowable_class", v.allowable_class},
        {"allowable_race", v.allowable_race},
        {"required_skill", v.required_skill},
        {"required_skill_rank", v.required_skill_rank},
        {"required_spell", v.required_spell},
        {"required_honor_rank", v.required_honor_rank},
        {"required_city_rank", v.required_city_rank},
        {"required_rep_faction", v.required_rep_faction},
        {"required_rep_rank", v.required_rep_rank},
        {"lock_id", v.lock_id},
        {"charges", v.charges},
        {"page_text", v.page_text},
        {"sell_price", v.sell_price},
        {"item_set", v.item_set},
        {"random_property", v.random_property},
    };
    for (const auto& [key, value] : numbers) r.num(key, value);
    if (v.hides_subclass_name) r.put("hides_subclass_name", "yes");
    return r.text;
}

// A set member without a name is written with a placeholder and not left out, so the golden file
// shows that the view keeps the item while its name is unknown.
std::string record(uint32_t id, const ItemSetView& v) {
    Record r{fmt::format("set {}\n", id)};
    r.put("name", v.name);
    for (const auto& m : v.items) r.put("item", fmt::format("{} {}", m.item_id, m.name.value_or("(no name yet)")));
    for (const auto& b : v.bonuses) r.put("bonus", fmt::format("{}: {}", b.pieces, b.text));
    r.num("required_skill", v.required_skill);
    r.num("required_skill_rank", v.required_skill_rank);
    r.opt("required_skill_name", v.required_skill_name);
    return r.text;
}

// These two ids serve only as headings of the records, since the view is built from the item info
// alone. The helm's and the set's ids come from the shared tables, because the cache and the set
// lookup need them.
constexpr uint32_t kBlade = 3101, kDraught = 3201;

// Carries two damage ranges of different schools and a skill requirement, so the record shows
// several damage lines and a skill name taken from the tables.
items::ItemInfo blade() {
    items::ItemInfo i;
    i.name = "Tideforged Blade";
    i.class_ = 2;
    i.subclass = 7;
    i.quality = 3;
    i.inventory_type = 13;
    i.display_info_id = kSwordIcon;
    i.delay_ms = 2600;
    i.damages = {{41.0f, 77.0f, 0}, {5.0f, 10.0f, 2}};
    i.stats = {{7, 5}};
    i.max_durability = 75;
    i.required_level = 20;
    i.required_skill = kSwordSkill;
    i.required_skill_rank = 100;
    i.allowable_class = -1;
    i.allowable_race = -1;
    i.bonding = 2;
    i.sell_price = 3512;
    i.spells = {{0, kPlainSpell, 2, 0, 0, 0, 0}};
    return i;
}

// Fills the requirements the blade lacks. Reputation rank 5 takes label 6, "Honored", as ranks
// count from 0 and labels from 1. The item set id links it to the set recorded last in the golden
// test.
items::ItemInfo helm() {
    items::ItemInfo i;
    i.name = "Tidecaller's Helm";
    i.class_ = 4;
    i.subclass = 4;
    i.quality = 4;
    i.inventory_type = 1;
    i.armor = 512;
    i.resistances = {0, 0, 10, 0, 0, 0};
    i.stats = {{4, 12}, {7, 15}};
    i.required_level = 40;
    i.required_rep_faction = kStormwind;
    i.required_rep_rank = 5;
    i.required_spell = kPlainSpell;
    i.item_set = kTideSet;
    i.max_durability = 80;
    i.allowable_class = 0x1;
    i.allowable_race = -1;
    i.description = "Worn by the tide's chosen.";
    return i;
}

// Three use spells: the healing one (a single use), one without a description, and the
// hearthstone's with three charges that are used up.
items::ItemInfo draught() {
    items::ItemInfo i;
    i.name = "Tidewater Draught";
    i.class_ = 0;
    i.stackable = 20;
    i.allowable_class = -1;
    i.allowable_race = -1;
    // The fourth value of each spell is its charges: -1, 0 and -3. The first two do not count, so
    // the item shows 3 charges.
    i.spells = {{0, kHealSpell, 0, -1, 0, 0, 0}, {1, kSilentSpell, 0, 0, 0, 0, 0}, {2, kHomeSpell, 0, -3, 0, 0, 0}};
    return i;
}

// The text sources point into this object, at its player, modifiers and tables, so they must not
// outlive it. A test that changes the player or the modifiers calls text() again afterwards and
// gets sources for the new state.
struct Views : ViewTables {
    qnet::ObjectFields player = player_with_swords(50);
    spell::mods::SpellModifiers mods;
    SpellTextSources text(std::optional<std::string> bind = std::string("Green Hollow")) const {
        return {&spell_table, skill_values(&player, &lines), std::move(bind), &mods, globals_of(kGlobals)};
    }
    ItemTemplateView view(const items::ItemInfo& info) const { return template_view(info, catalogs(), text()); }
};

TEST(ItemViews, TheViewsMatchTheirGoldenRecords) {
    const Views t;
    items::Items cache;
    // Only the helm's template is cached, so it is the one set member whose name the cache can
    // supply.
    cache.insert_template(kTideHelm, helm());
    std::string got;
    got += record(kBlade, t.view(blade()));
    got += record(kTideHelm, t.view(helm()));
    got += record(kDraught, t.view(draught()));
    // The set is viewed with no bind place, unlike the items, whose texts are given "Green
    // Hollow".
    got += record(kTideSet, item_set_view(t.sets, kTideSet, cache, nullptr, &t.lines, t.text(std::nullopt)));
    ::quarnel_app::testing::golden::match_golden_text(got, "item_views.txt", ::quarnel_app::testing::golden::update_requested(),
                                std::filesystem::path(QUARNEL_APP_GOLDEN_DIR).parent_path() / "ui_items" / "golden");
}

TEST(ItemViews, ChargesCountTheFirstSpellThatHasSome) {
    struct Case {
        const char* what;
        std::vector<int32_t> charges;
        uint32_t want;
    };
    // The first spell whose charges are neither 0 nor -1 decides, and its sign is dropped: {-1,
    // -3} passes over -1 and gives 3, while {4, -9} stops at 4 and never reaches the 9. With no
    // such spell the count is 0.
    const std::vector<Case> cases = {
        {"a single use, then three used up", {-1, -3}, 3},
        {"unlimited, then five", {0, 5}, 5},
        {"the first count wins", {4, -9}, 4},
        {"a single use alone", {-1}, 0},
        {"no spells", {}, 0},
    };
    const Views t;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        items::ItemInfo info;
        for (size_t i = 0; i < c.charges.size(); ++i)
            info.spells.push_back({uint8_t(i), kPlainSpell, 0, c.charges[i], 0, 0, 0});
        EXPECT_EQ(t.view(info).charges, c.want);
    }
}

TEST(ItemViews, TheReputationLineNamesTheStandingOfTheRank) {
    struct Case {
        const char* what;
        uint32_t faction;
        uint32_t rank;
        bool with_template;
        std::optional<std::string> want;
    };
    // The label number is the rank plus 1, held to 8: rank 6 reads label 7, "Revered", and rank 9
    // reads label 8, "Exalted". If the template, the faction's name or the label is missing, the
    // whole line is left out and no half-filled text appears.
    const std::vector<Case> cases = {
        {"hated is the first label", kStormwind, 0, true, "Requires Stormwind - Hated"},
        {"revered", kStormwind, 6, true, "Requires Stormwind - Revered"},
        {"exalted", kStormwind, 7, true, "Requires Stormwind - Exalted"},
        {"past exalted reads exalted's label", kStormwind, 9, true, "Requires Stormwind - Exalted"},
        {"no template among the globals", kStormwind, 5, false, std::nullopt},
        {"a faction the table does not name", 999, 5, true, std::nullopt},
        {"a label the globals lack", kStormwind, 2, true, std::nullopt},
    };
    const Views t;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy for each case, so that erasing the template does not touch the shared table. It
        // is declared before the text sources because their lookup refers to it.
        auto globals = kGlobals;
        if (!c.with_template) globals.erase("ITEM_REQ_REPUTATION");
        SpellTextSources text = t.text();
        text.global = globals_of(globals);
        items::ItemInfo info;
        info.required_rep_faction = c.faction;
        info.required_rep_rank = c.rank;
        EXPECT_EQ(template_view(info, t.catalogs(), text).required_reputation_text, c.want);
    }
}

// Without any table the view is the template's own fields: nothing is named and no spell has a text.
TEST(ItemViews, WithoutTablesOnlyTheTemplatesOwnFieldsRemain) {
    // The helm asks for a reputation and a spell and belongs to a class, so the names missing
    // below are due to the absent tables and not to empty fields in the item.
    const ItemTemplateView v = template_view(helm(), {}, {});
    EXPECT_EQ(v.name, "Tidecaller's Helm");
    EXPECT_EQ(v.armor, 512u);
    EXPECT_FALSE(v.class_name || v.subclass_name || v.subclass_display_name || v.required_skill_name ||
                 v.required_spell_name || v.required_reputation_text || v.icon || v.alt_proficiency);
    EXPECT_FALSE(v.hides_subclass_name);
    // The draught has three spells, yet none is listed: a spell whose text cannot be made is left
    // out of the view, not shown with an empty text.
    EXPECT_TRUE(template_view(draught(), {}, {}).spells.empty());
}

TEST(ItemViews, TheSkillValueAddsTheBonusHalves) {
    struct Case {
        const char* what;
        uint16_t current;
        int16_t low;
        uint16_t high;
        uint32_t want;
    };
    // The value is current plus both bonuses: 50 + 3 + 5 = 58. With a current value of 0 the high
    // bonus is ignored, leaving 0 + 3 = 3. The sum stops at 0, so 2 - 10 gives 0 and does not wrap
    // around in the unsigned result.
    const std::vector<Case> cases = {
        {"plain", 50, 0, 0, 50},
        {"both halves", 50, 3, 5, 58},
        {"an unlearnt skill keeps only the low half", 0, 3, 5, 3},
        {"an unlearnt skill with no low half", 0, 0, 5, 0},
        {"a penalty below nothing", 2, -10, 0, 0},
    };
    const ViewTables tables;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qnet::ObjectFields player = player_with_swords(c.current, c.low, c.high);
        // skill_values returns a function that takes a spell id, finds the skill line of that
        // spell and reads the player's value for it. The healing spell is on the sword line set up
        // above.
        EXPECT_EQ(skill_values(&player, &tables.lines)(kHealSpell), c.want);
    }
    // The skill is 50 here, so each 0 that follows comes from the one piece left out and not from
    // an unlearnt skill.
    const qnet::ObjectFields player = player_with_swords(50);
    EXPECT_EQ(skill_values(&player, &tables.lines)(kPlainSpell), 0u) << "a spell of no skill line";
    EXPECT_EQ(skill_values(&player, nullptr)(kHealSpell), 0u) << "without the skill tables";
    EXPECT_EQ(skill_values(nullptr, &tables.lines)(kHealSpell), 0u) << "without the player";
}

TEST(ItemViews, SpellTextsGrowWithTheSkillAndTheModifiers) {
    Views t;
    // At skill 50 the text says 110. Fifty points more add 10, giving 120, and the modifier then
    // adds its 30 on top, giving 150.
    EXPECT_EQ(spell_desc_text(kHealSpell, t.text()), "Restores 110 health.");
    t.player = player_with_swords(100);
    EXPECT_EQ(spell_desc_text(kHealSpell, t.text()), "Restores 120 health.");
    t.mods = heal_bonus(30);
    EXPECT_EQ(spell_desc_text(kHealSpell, t.text()), "Restores 150 health.");
    // The three failures give nullopt and not an empty string, which is what lets a caller tell
    // that there is no text to show.
    EXPECT_EQ(spell_desc_text(kSilentSpell, t.text()), std::nullopt) << "no description";
    EXPECT_EQ(spell_desc_text(9999, t.text()), std::nullopt) << "no such spell";
    EXPECT_EQ(spell_desc_text(kHealSpell, SpellTextSources{}), std::nullopt) << "no spell table";
}

}  // namespace
}  // namespace quarnel_app::ui_items::feed::template_view_test

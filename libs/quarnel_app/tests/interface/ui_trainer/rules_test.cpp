// The trainer's per-service rules over a small world of tables: header groups by trainer type,
// icons (a recipe's made item, once its template is known), tooltip subjects, which field changes
// call for new states, and the states derived from what the player and the pet know.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/channel.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"
#include "quarnel_app/interface/ui_trainer/law.hpp"
#include "quarnel_app/interface/ui_trainer/reeval.hpp"
#include "quarnel_app/tests/interface/ui_trainer/trainer_tables.hpp"

namespace quarnel_app::ui_trainer {
namespace {

namespace qnet = ::quarnel_app::net;
using namespace trainer_tables;
using Kind = law::TooltipSubject::Kind;
using reeval::PlayerView;
using reeval::SkillSlot;
using reeval::TrainerSpell;

// Stands in for the host's global strings. The returned function owns the map, so it can outlive
// the argument, and std::less<> allows the search by string_view without building a string. A key
// that is not there gives nullopt, not an empty text.
quarnel_ui::strings::Lookup globals(std::map<std::string, std::string, std::less<>> texts) {
    return [texts = std::move(texts)](std::string_view key) -> std::optional<std::string> {
        const auto it = texts.find(key);
        return it == texts.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
}

TEST(TrainerLaw, ServiceGroupByTrainerTypeAndState) {
    const auto s = spells();
    const auto l = lines();
    const auto strings = globals({{"KNOWN_TALENTS_HEADER", "Known"},
                                  {"TRADESKILL_SERVICE_STEP", "Skills"},
                                  {"TRADESKILL_SERVICE_LEARN", "Recipes"}});
    struct Case {
        const char* what;
        uint32_t listed, taught, type;
        uint8_t state;
        law::ServiceGroup want;
    };
    // The last two inputs of a row are the trainer type and the service state. At type 1 a used
    // service leaves its skill line for group -1, while at type 0 it stays there. Type 2 ignores
    // lines and knows two groups, steps as 1 and recipes as 2, and a spell it cannot look up goes
    // with the recipes. A line that has no name row is named after its number, and no line at all
    // gives group 0 without a name.
    const Case cases[] = {
        {"used talent", kTeachBoltR1, kBoltR1, 1, 2, {-1, "Known"}},
        {"available talent goes by line", kTeachBoltR1, kBoltR1, 1, 0, {kFrost, "Frost"}},
        {"trade step", kTeachStep, kPotion, 2, 0, {1, "Skills"}},
        {"trade recipe", kTeachPotion, kPotion, 2, 2, {2, "Recipes"}},
        {"trade, unknown spell", kUnlisted, kUnlisted, 2, 0, {2, "Recipes"}},
        {"class trainer, used stays in its line", kTeachBoltR2, kBoltR2, 0, 2, {kFrost, "Frost"}},
        {"line without a row", kTeachMystery, kMystery, 0, 0, {kRowless, "Skill 50"}},
        {"no line", kPlain, kPlain, 3, 1, {0, ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(law::service_group(c.listed, c.taught, c.type, c.state, s, l, strings), c.want) << c.what;

    // Missing global strings give empty names; so does a host that answers nothing at all.
    EXPECT_EQ(law::service_group(kTeachBoltR1, kBoltR1, 1, 2, s, l, globals({})), (law::ServiceGroup{-1, ""}));
    EXPECT_EQ(law::service_group(kTeachStep, kPotion, 2, 0, s, l, {}), (law::ServiceGroup{1, ""}));
}

TEST(TrainerLaw, RecipeIconWaitsForTheMadeItemsTemplate) {
    const auto s = spells();
    items::Items items;
    entities::ItemDisplays displays{item_displays(), {}};
    auto [tx, rx] = engine::unbounded<qnet::ClientCommand>();
    qnet::NetCommands commands{tx};
    // The sources refer to the item cache rather than copy it: the template added further down is
    // seen through this same object.
    const law::IconSources src{s, &displays, items, &commands};

    // Not in the catalog: none; other trainers and services without a made item: the spell's own.
    EXPECT_EQ(law::service_icon(kUnlisted, 2, src), std::nullopt);
    // The same recipe shows its own icon at type 0 and waits for the made item at type 2, so it is
    // the trainer type that makes the difference.
    EXPECT_EQ(law::service_icon(kTeachPotion, 0, src), "Interface\\Icons\\TeachPotion");
    EXPECT_EQ(law::service_icon(kTeachBoltR1, 2, src), "Interface\\Icons\\TeachBolt");
    EXPECT_TRUE(app_test::take_sent(rx).empty());

    // The recipe's item is not cached: no icon, one query.
    EXPECT_EQ(law::service_icon(kTeachPotion, 2, src), std::nullopt);
    // Asking again while the answer is still on its way must not send a second query, as the icon
    // may be asked for many times before the item arrives.
    EXPECT_EQ(law::service_icon(kTeachPotion, 2, src), std::nullopt);
    EXPECT_EQ(app_test::take_sent_kinds(rx), std::vector{qnet::ClientCommandKind::ItemQuery});

    items::ItemInfo potion;
    potion.name = "Potion";
    // The icon is found in two steps, from the template to its display id and from that to the
    // display table's icon name. Either one missing means no icon.
    potion.display_info_id = kPotionDisplay;
    items.insert_template(kPotionItem, potion);
    EXPECT_EQ(law::service_icon(kTeachPotion, 2, src), "Interface\\Icons\\INV_Potion_51");
    // Without the display table there is still nothing to show.
    const law::IconSources no_displays{s, nullptr, items, &commands};
    EXPECT_EQ(law::service_icon(kTeachPotion, 2, no_displays), std::nullopt);
    // The template is cached by now, so a missing display table is no reason to query the item
    // again.
    EXPECT_TRUE(app_test::take_sent(rx).empty());
}

TEST(TrainerLaw, TooltipSubjects) {
    const auto s = spells();
    struct Case {
        const char* what;
        uint32_t listed;
        law::TooltipSubject want;
    };
    // The wanted value is the kind, whether the spell is a pet's, and the id. Unlike the icon, the
    // subject depends on the catalog alone: a recipe names its item whether or not the template is
    // known and whatever the trainer type. A spell that teaches nothing stands for itself.
    const Case cases[] = {
        {"unknown spell", kUnlisted, {Kind::Spell, false, kUnlisted}},
        {"no teaching effect", kPlain, {Kind::Spell, false, kPlain}},
        {"taught spell", kTeachBoltR1, {Kind::Spell, false, kBoltR1}},
        {"pet spell", kTeachBite, {Kind::Spell, true, kBite}},
        {"recipe makes an item", kTeachPotion, {Kind::Item, false, kPotionItem}},
        // Taught by the second effect, while the recipe makes its item in the first.
        {"step with a recipe", kTeachStep, {Kind::Item, false, kPotionItem}},
    };
    for (const Case& c : cases) EXPECT_EQ(law::service_tooltip(c.listed, s), c.want) << c.what;
}

TEST(TrainerReeval, FieldChangesThatCallForNewStates) {
    struct Case {
        const char* what;
        uint16_t field;
        uint8_t type;
        uint32_t old_value, new_value;
        bool want;
    };
    // Skills take three fields per slot from 718 on: id and step, value, then bonuses. With 128
    // slots the last value is 718 + 381 + 1 = 1100 and the last bonus 1101. In the bonus field
    // just the high half, the permanent part, matters: 0x00010000 to 0x00010005 changes the low
    // half only and is ignored. The type matters too, as field 34 is a level on a unit or player
    // but not on an item, and money counts for type 4 alone.
    const Case cases[] = {
        {"unit level", 34, 3, 1, 2, true},
        {"player level", 34, 4, 1, 2, true},
        {"item's field 34", 34, 1, 1, 2, false},
        {"money", 1176, 4, 10, 20, true},
        {"money of a unit type", 1176, 3, 10, 20, false},
        {"skill id and step", 718, 4, 0, 1, false},
        {"skill value, slot 0", 719, 4, 0, 1, true},
        {"skill value, last slot", 718 + 3 * 127 + 1, 4, 0, 1, true},
        {"permanent bonus changed", 720, 4, 0x00010000, 0x00020000, true},
        {"temporary bonus flickers", 720, 4, 0x00010000, 0x00010005, false},
        {"last slot's bonus", 1101, 4, 0, 0x00050000, true},
        {"past the skills", 1102, 4, 0, 1, false},
        {"before the skills", 717, 4, 0, 1, false},
    };
    for (const Case& c : cases) {
        qnet::FieldChanged change;
        change.field = c.field;
        change.object_type = c.type;
        change.old_value = c.old_value;
        change.new_value = c.new_value;
        EXPECT_EQ(reeval::concerns_services(change), c.want) << c.what;
    }
}

TrainerSpell service(uint32_t spell, uint8_t required_level = 0, uint32_t skill = 0, uint32_t skill_value = 0,
                     uint32_t ability = 0) {
    TrainerSpell t;
    t.spell = spell;
    // A value that is none of the real states 0, 1 and 2, so a row that was never derived can be
    // told from one that was.
    t.state = 0xEE;
    t.required_level = required_level;
    t.required_skill = skill;
    t.required_skill_value = skill_value;
    t.required_spell = ability;
    return t;
}

TEST(TrainerReeval, StatesFromWhatThePlayerAndThePetKnow) {
    const auto s = spells();
    const auto l = lines();
    // Level 0 and nothing known, as before any player fields have been read.
    const PlayerView nobody;
    PlayerView player;
    player.level = 20;
    PlayerView knows_r2 = player;
    knows_r2.known_spells = {kBoltR2};
    PlayerView knows_r1 = player;
    knows_r1.known_spells = {kBoltR1};
    PlayerView alchemist = player;
    alchemist.skill_slots = {{kAlchemy, 3, 150}};
    PlayerView apprentice = player;
    apprentice.skill_slots = {{kAlchemy, 2, 74}};
    PlayerView young_pet = player;
    young_pet.pet_present = true;
    young_pet.pet_level = 19;
    // Copied from the young pet, so it is still level 19: the row that asks for level 20 and
    // expects "used" shows that a known spell is settled before the level is looked at.
    PlayerView pet_knows = young_pet;
    pet_knows.pet_known_spells = {kBiteR2};
    PlayerView low = player;
    low.level = 9;
    PlayerView grown_pet_low_player = low;
    grown_pet_low_player.pet_present = true;
    // The pet is well above the required 20 and the player, at 9, well below, so only the player's
    // level can hold the service back.
    grown_pet_low_player.pet_level = 30;

    struct Case {
        const char* what;
        TrainerSpell row;
        uint32_t type;
        const PlayerView& view;
        uint8_t want;
    };
    // The states are 0 for available, 1 for unavailable and 2 for used. Being known comes first
    // and outweighs missing requirements. A higher known rank counts as used at type 0 but blocks
    // the lower one at type 1. The alchemist at step 3 has reached the taught step and the
    // apprentice at step 2 has not, though neither knows the recipe. A required skill is compared
    // only if the player has it: 74 against 75 fails, while a missing Frost line is no obstacle.
    const Case cases[] = {
        {"nothing stands in the way", service(kTeachBoltR1), 0, player, 0},
        {"known spell is used", service(kTeachBoltR1), 0, knows_r1, 2},
        {"class trainer: higher rank known counts as known", service(kTeachBoltR1), 0, knows_r2, 2},
        {"talent trainer: higher rank known is unavailable", service(kTeachBoltR1), 1, knows_r2, 1},
        {"talent trainer: the rank itself known is used", service(kTeachBoltR2), 1, knows_r2, 2},
        {"step reached beats an unknown recipe", service(kTeachStep), 2, alchemist, 2},
        {"step not reached", service(kTeachStep), 2, apprentice, 0},
        {"pet service without a pet", service(kTeachBite), 0, player, 1},
        {"pet below the required level", service(kTeachBite, 20), 0, young_pet, 1},
        {"required level 1: pet level plays no part", service(kTeachBite, 1), 0, young_pet, 0},
        {"pet knows a higher rank", service(kTeachBite, 20), 0, pet_knows, 2},
        {"pet's abilities are the prerequisites", service(kTeachBiteR2, 1, 0, 0, kBiteR2), 0, pet_knows, 2},
        {"pet prerequisite missing", service(kTeachBiteR2, 1, 0, 0, kBoltR1), 0, young_pet, 1},
        {"required skill the player lacks imposes nothing", service(kPlain, 0, kFrost, 75), 0, apprentice, 0},
        {"skill 74 against 75", service(kPlain, 0, kAlchemy, 75), 0, apprentice, 1},
        {"skill 150 against 75", service(kPlain, 0, kAlchemy, 75), 0, alchemist, 0},
        {"player ability known", service(kPlain, 0, 0, 0, kBoltR1), 0, knows_r1, 0},
        {"player ability's higher rank known", service(kPlain, 0, 0, 0, kBoltR1), 0, knows_r2, 0},
        {"player ability missing", service(kPlain, 0, 0, 0, kBoltR2), 0, knows_r1, 1},
        {"player level too low", service(kPlain, 10), 0, low, 1},
        {"player level 0 with required level 1", service(kPlain, 1), 0, nobody, 0},
        {"pet service checks the player's level too", service(kTeachBite, 20), 0, grown_pet_low_player, 1},
    };
    for (const Case& c : cases) {
        // One row at a time, since the states are written back into the vector in place.
        std::vector<TrainerSpell> rows{c.row};
        reeval::re_derive_all(rows, c.type, s, l, c.view);
        EXPECT_EQ(rows[0].state, c.want) << c.what;
    }

    // A spell the catalog lacks keeps the server's state.
    std::vector<TrainerSpell> rows{service(kUnlisted)};
    reeval::re_derive_all(rows, 0, s, l, player);
    EXPECT_EQ(rows[0].state, 0xEE);
}

TEST(TrainerReeval, PlayerViewFromFields) {
    qnet::ObjectFields player;
    player.insert(34, 12);
    // Slot 0: Alchemy step 2, value 70 with a permanent bonus of 5 and a temporary one of 9.
    player.insert(718, kAlchemy | (2u << 16));
    // The value is the low half, 70, and the maximum the high half. The permanent 5 is added to
    // make 75; the temporary 9 is not, or the slot would read 84.
    player.insert(719, 70 | (150u << 16));
    player.insert(720, 9 | (5u << 16));
    // Slot 1: a skill at value 0 keeps 0 whatever its bonus.
    player.insert(721, kFrost);
    player.insert(722, 0);
    // 0xFFFE in the high half is -2 as a signed 16-bit number; added to 0 it would fall below
    // zero.
    player.insert(723, 0xFFFEu << 16);
    // Slot 2: a negative permanent bonus.
    player.insert(724, kRowless);
    player.insert(725, 10);
    // 0xFFFD is -3, so the value 10 comes out as 7. Read as unsigned it would be far too large.
    player.insert(726, 0xFFFDu << 16);
    PlayerView view;
    reeval::fill_player(view, &player);
    EXPECT_EQ(view.level, 12u);
    EXPECT_EQ(view.skill_slots, (std::vector<SkillSlot>{{kAlchemy, 2, 75}, {kFrost, 0, 0}, {kRowless, 0, 7}}));
    // Filling from no fields must wipe what the view held before, or a player who is gone would
    // leave the old level and skills behind.
    reeval::fill_player(view, nullptr);
    EXPECT_EQ(view.level, 0u);
    EXPECT_TRUE(view.skill_slots.empty());

    qnet::ObjectFields pet;
    pet.insert(34, 19);
    // The top byte tells the kind of entry. Only the first is a spell, and its id comes out
    // without the 0x10000 bit; the command's 2 must not end up among the known spells.
    const uint32_t spell_entry = (1u << 24) | 0x10000 | kBite, command_entry = (7u << 24) | 2;
    reeval::fill_pet(view, std::vector{spell_entry, command_entry}, &pet);
    EXPECT_TRUE(view.pet_present);
    EXPECT_EQ(view.pet_level, 19u);
    EXPECT_EQ(view.pet_known_spells, (std::set<uint32_t>{kBite}));
    // Without the pet's fields there is no pet, even if the bar still lists a spell: the entry is
    // ignored and the earlier level and spells are cleared.
    reeval::fill_pet(view, std::vector{spell_entry}, nullptr);
    EXPECT_FALSE(view.pet_present);
    EXPECT_EQ(view.pet_level, 0u);
    EXPECT_TRUE(view.pet_known_spells.empty());
}

}  // namespace
}  // namespace quarnel_app::ui_trainer

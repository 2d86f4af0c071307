// What the queued interface errors become: cast failures by reason code (with the names they carry
// and their combat-log entries), mount and taming results, and the drain of all six queues into the
// interface in their order.
#include "quarnel_app/interface/ui_action/fail_lines.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/tests/interface/ui_action/message_world.hpp"
#include "quarnel_app/interface/ui_action/feed.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_formats/itemsubclass.hpp"
#include "quarnel_formats/spell_focus.hpp"
#include "quarnel_formats/spell_mechanic.hpp"
#include "quarnel_formats/world_tables.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_app::ui_action {
namespace fail_lines_test {
namespace {

quarnel_formats::spells::forms::ShapeshiftForm form(std::string name) {
    quarnel_formats::spells::forms::ShapeshiftForm f;
    f.name = std::move(name);
    return f;
}

using quarnel_fixtures::dbc_path;
using quarnel_fixtures::DbcWriter;
using quarnel_fixtures::sparse_row;
using quarnel_formats::spells::SpellDisplay;
using testing::Fired;
using testing::MessageWorld;
using Strings = std::map<std::string, std::string, std::less<>>;

// What is absent matters as much as what is here: there is no word for energy, no text for reason
// 95 and none for mount code 2. Several failures have two texts that differ by a full stop, which
// lets the tests tell the line that is shown from the failure's own text.
const Strings kStrings{
    {"SPELL_FAILED_ALREADY_AT_FULL_HEALTH", "You are already at full health"},
    {"ERR_SPELL_FAILED_ALREADY_AT_FULL_HEALTH", "You are already at full health."},
    {"ERR_SPELL_FAILED_ALREADY_AT_FULL_POWER_S", "You are already at full %s."},
    {"MANA", "Mana"},
    {"RAGE", "Rage"},
    {"ERR_OUT_OF_ENERGY", "Not enough energy"},
    {"ERR_OUT_OF_HEALTH", "Not enough health"},
    {"ERR_OUT_OF_MANA", "Not enough mana"},
    {"SPELL_FAILED_NO_POWER", "Not enough power"},
    {"SPELL_FAILED_DONT_REPORT", "Dont report."},
    {"SPELL_FAILED_CASTER_DEAD", "You are dead."},
    {"ERR_PET_SPELL_DEAD", "Your pet is dead."},
    {"ERR_ABILITY_COOLDOWN", "Ability is not ready yet."},
    {"ERR_SPELL_COOLDOWN", "Spell is not ready yet."},
    {"ERR_POTION_COOLDOWN", "Potion is not ready yet."},
    {"ERR_FOOD_COOLDOWN", "Food is not ready yet."},
    {"ERR_ITEM_COOLDOWN", "Item is not ready yet."},
    {"SPELL_FAILED_ONLY_SHAPESHIFT", "Must be in %s"},
    {"SPELL_FAILED_REQUIRES_AREA", "You need to be in %s."},
    {"SPELL_FAILED_REQUIRES_SPELL_FOCUS", "Requires %s"},
    {"SPELL_FAILED_PREVENTED_BY_MECHANIC", "Can't do that while %s"},
    {"SPELL_FAILED_EQUIPPED_ITEM_CLASS", "Must have a %s equipped"},
    {"SPELL_FAILED_NEED_EXOTIC_AMMO", "Requires exotic ammo: %s"},
    {"SPELL_FAILED_LINE_OF_SIGHT", "Target not in line of sight"},
    {"SPELL_FAILED_OUT_OF_RANGE", "Out of range"},
    {"ERR_SPELL_OUT_OF_RANGE", "Out of range."},
    {"ERR_PET_SPELL_OUT_OF_RANGE", "Your pet is out of range."},
    {"ERR_GENERIC_NO_TARGET", "You have no target."},
    {"SPELL_FAILED_REAGENTS", "Missing reagent: %s"},
    {"SPELL_FAILED_TOTEMS", "Requires %s"},
    {"SPELL_FAILED_EMPTY", ""},
    {"ERR_MOUNT_TOOFARAWAY", "You are too far away to mount that."},
    {"ERR_DISMOUNT_NOTYOURPET", "That is not your pet."},
    {"PETTAME_UNKNOWNERROR", "Unknown error"},
    {"PETTAME_NOTDEAD", "The creature is alive"},
    {"ERR_TAME_FAILED", "Taming failed: %s"},
};

// The returned function refers to the map and does not copy it, so the map must live longer than
// the function. kStrings does, being at namespace scope. An unknown key gives nullopt, while a key
// with an empty text gives an empty string.
quarnel_ui::strings::Lookup lookup(const Strings& strings) {
    return [&strings](std::string_view key) -> std::optional<std::string> {
        // The map's transparent comparator lets a string_view be searched for directly, without
        // building a std::string.
        const auto it = strings.find(key);
        if (it == strings.end()) return std::nullopt;
        return it->second;
    };
}

// Each id but the last has a row in spells(). kUnknownSpell has none and drives the fallbacks for
// a spell the table lacks.
constexpr uint32_t kFireball = 1, kSinisterStrike = 2, kPotion = 3, kBandage = 4, kMaul = 5, kSmelt = 6, kShoot = 7,
                   kLifeTap = 8, kNameless = 9, kRebirth = 10, kEarthbind = 11, kUnknownSpell = 999;
// Item ids for a reagent and a totem. Neither has a template until a test inserts one, and that is
// what makes a failure wait.
constexpr uint32_t kSeed = 17034, kEarthTotem = 5175;

SpellDisplay spell(uint32_t id, std::string name) {
    SpellDisplay s;
    s.id = id;
    s.name = std::move(name);
    // All ones means that the spell requires no item class. Fireball keeps this value, so reason
    // 25 finds no weapon name to fill in.
    s.equipped_item_class = uint32_t(-1);
    return s;
}

// Builds a spell table in which a row differs from the plain Fireball by the fields one kind of
// failure looks at. Changing a row therefore changes the expected line of the cases that name its
// spell.
Spells spells() {
    quarnel_formats::spells::Displays rows;
    rows.insert(kFireball, spell(kFireball, "Fireball"));
    SpellDisplay strike = spell(kSinisterStrike, "Sinister Strike");
    // This attribute bit makes the spell an ability: its cooldown line is ERR_ABILITY_COOLDOWN,
    // and its combat-log line says that it was performed and not cast.
    strike.attributes = 0x10;
    strike.power_type = 3;
    rows.insert(kSinisterStrike, strike);
    SpellDisplay potion = spell(kPotion, "Healing Potion");
    // Category 4 selects the potion cooldown line, and category 11 on the bandage the food one.
    // Without a category the attribute bit decides between ability and spell.
    potion.category = 4;
    rows.insert(kPotion, potion);
    SpellDisplay bandage = spell(kBandage, "Bandage");
    bandage.category = 11;
    rows.insert(kBandage, bandage);
    SpellDisplay maul = spell(kMaul, "Maul");
    maul.power_type = 1;
    // Form n is bit n - 1 of the mask. Bit 4 is form 5 and bit 7 is form 8, both inserted below;
    // bit 9 is form 10, which has no row and has to be skipped when the forms are named.
    maul.form_mask = (1u << 4) | (1u << 7) | (1u << 9);  // bear, dire bear and a form without a row
    rows.insert(kMaul, maul);
    SpellDisplay smelt = spell(kSmelt, "Smelt");
    // Focus 3 is the Forge row in Names. It is used when the failure brings no focus of its own,
    // or brings 0.
    smelt.spell_focus = 3;
    rows.insert(kSmelt, smelt);
    SpellDisplay shoot = spell(kShoot, "Shoot");
    shoot.equipped_item_class = 2;
    // Class and mask together must equal the ItemSubClassMask row in Names (2 and 0x83), whose
    // name is then shown for the whole set of weapons.
    shoot.equipped_item_subclass_mask = 0x83;
    rows.insert(kShoot, shoot);
    SpellDisplay tap = spell(kLifeTap, "Life Tap");
    // The power type -2, stored unsigned, means health, so running short of it gives
    // ERR_OUT_OF_HEALTH.
    tap.power_type = uint32_t(-2);
    rows.insert(kLifeTap, tap);
    rows.insert(kNameless, spell(kNameless, ""));
    SpellDisplay rebirth = spell(kRebirth, "Rebirth");
    // The reagent is in the second slot and the first is left as it was, so the search has to go
    // on past a slot that names no item.
    rebirth.reagents[1] = {kSeed, 1};
    rows.insert(kRebirth, rebirth);
    SpellDisplay earthbind = spell(kEarthbind, "Earthbind Totem");
    earthbind.totems = {kEarthTotem, 0};
    rows.insert(kEarthbind, earthbind);
    Spells out;
    out.catalog = quarnel_formats::spells::SpellCatalog::from_displays(std::move(rows));
    out.forms.insert(5, form("Bear Form"));
    out.forms.insert(8, form("Dire Bear Form"));
    return out;
}

// Areas, spell focus objects, mechanics and item subclasses, as their tables give them.
struct Names {
    quarnel_formats::area_table::AreaTableCatalog areas =
        quarnel_formats::area_table::AreaTableCatalog::from_rows({{1519, {.name = "Stormwind City"}}});
    quarnel_formats::spell_focus::SpellFocusCatalog focus;
    quarnel_formats::spell_mechanic::SpellMechanicCatalog mechanics;
    quarnel_formats::itemsubclass::ItemSubClassCatalog subclasses;

    // The area catalogue is built from rows directly; the other three are loaded from table files
    // that are written here in memory. The writer is given the number of columns, and sparse_row
    // names the columns that matter: for a spell focus, column 0 is the id and column 1 the name.
    Names() {
        DbcWriter f(11);
        f.row(sparse_row(11, {{0, 3u}, {1, "Forge"}}));
        f.row(sparse_row(11, {{0, 7u}, {1, "Anvil"}}));
        DbcWriter m(10);
        m.row(sparse_row(10, {{0, 12u}, {1, "stunned"}}));
        DbcWriter s(28);
        // Column 0 is the item class, column 1 the subclass and column 10 the name. The Arrow row,
        // class 6 and subclass 2, is the one the exotic ammunition case comes out at.
        s.row(sparse_row(28, {{0, 2u}, {1, 0u}, {10, "Axe"}}));
        s.row(sparse_row(28, {{0, 6u}, {1, 2u}, {10, "Arrow"}}));
        DbcWriter k(11);
        k.row(sparse_row(11, {{0, 2u}, {1, 0x83u}, {2, "Axes and Swords"}}));
        quarnel_fixtures::MemoryChain chain({{dbc_path("SpellFocusObject.dbc"), f.bytes()},
                                             {dbc_path("SpellMechanic.dbc"), m.bytes()},
                                             {dbc_path("ItemSubClass.dbc"), s.bytes()},
                                             {dbc_path("ItemSubClassMask.dbc"), k.bytes()}});
        // The chain is local to the constructor, so the catalogues have to be loaded before it
        // ends.
        focus = *quarnel_formats::spell_focus::load_spell_focus_catalog(chain.chain());
        mechanics = *quarnel_formats::spell_mechanic::load_spell_mechanic_catalog(chain.chain());
        subclasses = *quarnel_formats::itemsubclass::load_item_sub_classes(chain.chain());
    }
    // Hands out pointers into this object, which must stay alive as long as the result is in use.
    // The subclasses are not among them; a test sets those in FailSources itself.
    FailNames names() const { return {&areas, &focus, &mechanics}; }
};

// The order of the values is argument, spell, caster, retried and reason. A retried of 0 marks a
// fresh failure, and an absent argument is not the same as an argument of 0.
CastFail player(uint32_t spell, uint8_t reason, std::optional<uint32_t> arg = std::nullopt) {
    return {arg, spell, Caster::Player, 0, reason};
}
CastFail pet(uint32_t spell, uint8_t reason, std::optional<uint32_t> arg = std::nullopt) {
    return {arg, spell, Caster::Pet, 0, reason};
}

TEST(CastFailKeys, OneKeyPerReasonUpTo145) {
    EXPECT_EQ(cast_fail_key(0), "SPELL_FAILED_AFFECTING_COMBAT");
    EXPECT_EQ(cast_fail_key(92), "SPELL_FAILED_REAGENTS");
    EXPECT_EQ(cast_fail_key(120), "SPELL_FAILED_TOTEMS");
    EXPECT_EQ(cast_fail_key(145), "SPELL_FAILED_UNKNOWN");
    // 145 is the last reason with a key; from 146 on the line shows the code itself.
    EXPECT_EQ(cast_fail_key(146), std::nullopt);
    for (uint32_t code = 0; code < 146; ++code) {
        // Stops the test at the first gap, because the next line dereferences the result.
        ASSERT_TRUE(cast_fail_key(code)) << code;
        EXPECT_TRUE(cast_fail_key(code)->starts_with("SPELL_FAILED_")) << code;
    }
}

TEST(CastFailLines, EachReasonBecomesItsLineWithTheNamesItCarries) {
    const Spells table = spells();
    const Names names;
    // Player, objects, items and commands are left unset. The reasons in this table can be worded
    // without them; reagents and totems, which need them, are tested with ReagentWorld.
    FailSources from;
    from.globals = lookup(kStrings);
    from.spells = &table;
    from.subclasses = &names.subclasses;
    from.names = names.names();
    // The third value is what the line carries besides its text: the failure's own text, or the
    // word that was filled in. It is empty where there is neither.
    const auto keyed = [](std::string_view key, std::string text, std::string arg = {}) {
        return CastFailLine{key, std::move(text), std::move(arg)};
    };
    // A passthrough line shows the reason's own text and has no error key of its own.
    const auto pass = [](std::string text) { return CastFailLine::passthrough(std::move(text)); };
    struct Case {
        const char* what;
        CastFail failure;
        std::optional<CastFailLine> line;
    };
    // A name that is not known is dropped in two ways. A plain reason text closes the gap, so "You
    // need to be in %s." becomes "You need to be in"; the keyed full-power line keeps its shape
    // and reads "You are already at full .". Reason 86 lists the forms of Maul's mask for the
    // player, but only the first for a pet. A reason without a key is shown in hexadecimal, so 146
    // gives 0x92.
    const std::vector<Case> cases{
        {"full health", player(kFireball, 1),
         keyed("ERR_SPELL_FAILED_ALREADY_AT_FULL_HEALTH", "You are already at full health.",
               "You are already at full health")},
        {"full mana", player(kFireball, 2),
         keyed("ERR_SPELL_FAILED_ALREADY_AT_FULL_POWER_S", "You are already at full Mana.", "Mana")},
        {"full rage", player(kMaul, 2),
         keyed("ERR_SPELL_FAILED_ALREADY_AT_FULL_POWER_S", "You are already at full Rage.", "Rage")},
        {"full energy: no word for it", player(kSinisterStrike, 2),
         keyed("ERR_SPELL_FAILED_ALREADY_AT_FULL_POWER_S", "You are already at full .", "")},
        {"no energy", player(kSinisterStrike, 77), keyed("ERR_OUT_OF_ENERGY", "Not enough energy")},
        {"a pet without health", pet(kLifeTap, 77), keyed("ERR_OUT_OF_HEALTH", "Not enough health")},
        {"no power, unknown spell", player(kUnknownSpell, 77), keyed("ERR_OUT_OF_MANA", "Not enough mana")},
        {"not reported for the player", player(kFireball, 23), std::nullopt},
        {"reported for the pet", pet(kFireball, 23), pass("Dont report.")},
        {"a dead pet", pet(kFireball, 19), keyed("ERR_PET_SPELL_DEAD", "Your pet is dead.", "You are dead.")},
        {"a dead player", player(kFireball, 19), pass("You are dead.")},
        {"pet ability cooldown", pet(kSinisterStrike, 60), keyed("ERR_ABILITY_COOLDOWN", "Ability is not ready yet.", "")},
        {"pet spell cooldown", pet(kFireball, 60), keyed("ERR_SPELL_COOLDOWN", "Spell is not ready yet.", "")},
        {"pet cooldown, unknown spell", pet(kUnknownSpell, 60), keyed("ERR_SPELL_COOLDOWN", "Spell is not ready yet.")},
        {"cooldown, unknown spell", player(kUnknownSpell, 60), keyed("ERR_SPELL_COOLDOWN", "Spell is not ready yet.")},
        {"food cooldown", player(kBandage, 60), keyed("ERR_FOOD_COOLDOWN", "Food is not ready yet.")},
        {"potion cooldown", player(kPotion, 60), keyed("ERR_POTION_COOLDOWN", "Potion is not ready yet.")},
        {"ability cooldown", player(kSinisterStrike, 60), keyed("ERR_ABILITY_COOLDOWN", "Ability is not ready yet.")},
        {"spell cooldown", player(kFireball, 60), keyed("ERR_SPELL_COOLDOWN", "Spell is not ready yet.")},
        {"potion not ready", player(kPotion, 40), keyed("ERR_POTION_COOLDOWN", "Potion is not ready yet.")},
        {"item not ready", player(kFireball, 40), keyed("ERR_ITEM_COOLDOWN", "Item is not ready yet.")},
        {"every permitted form", player(kMaul, 86), pass("Must be in Bear Form, Dire Bear Form")},
        {"the pet's first form", pet(kMaul, 86), pass("Must be in Bear Form")},
        {"no form named", player(kFireball, 86), std::nullopt},
        {"the area", player(kFireball, 93, 1519), pass("You need to be in Stormwind City.")},
        {"no area given", player(kFireball, 93), pass("You need to be in")},
        {"the row's focus", player(kSmelt, 94), pass("Requires Forge")},
        {"focus 0 reads the row's", player(kSmelt, 94, 0), pass("Requires Forge")},
        {"the given focus", player(kSmelt, 94, 7), pass("Requires Anvil")},
        {"the mechanic", player(kFireball, 141, 12), pass("Can't do that while stunned")},
        {"an unknown mechanic", player(kFireball, 141, 99), pass("Can't do that while")},
        {"the weapon class", player(kShoot, 25), pass("Must have a Axes and Swords equipped")},
        {"no class: plain text", player(kFireball, 25), pass("Must have a equipped")},
        {"exotic ammunition", player(kFireball, 49, 34), pass("Requires exotic ammo: Arrow")},
        {"out of range", player(kFireball, 89), keyed("ERR_SPELL_OUT_OF_RANGE", "Out of range.", "Out of range")},
        {"pet out of range", pet(kFireball, 89), keyed("ERR_PET_SPELL_OUT_OF_RANGE", "Your pet is out of range.", "Out of range")},
        {"no target", player(kFireball, 9), keyed("ERR_GENERIC_NO_TARGET", "You have no target.")},
        {"any other reason", player(kFireball, 42), pass("Target not in line of sight")},
        {"a missing string", player(kFireball, 95), std::nullopt},
        {"146 has no key", player(kFireball, 146), pass("Spell failed (0x92)")},
        {"nor has 255", pet(kFireball, 255), pass("Spell failed (0xff)")},
    };
    for (const Case& c : cases) {
        const CastFailOutcome out = convert_cast_fail(c.failure, from);
        EXPECT_EQ(out.line, c.line) << c.what;
        // None of these lines waits for an item name, so nothing may ask to be converted again.
        EXPECT_FALSE(out.put_back) << c.what;
    }
}

TEST(CastFailLines, OnlyThePlayersFreshLinesOfNamedSpellsLeaveACombatLogEntry) {
    const Spells table = spells();
    FailSources from;
    from.globals = lookup(kStrings);
    from.spells = &table;
    // Reduces an outcome to its combat-log part, which is empty when the failure leaves no entry.
    const auto entry = [&](CastFail f) { return convert_cast_fail(f, from).combat; };

    const auto cast = entry(player(kFireball, 1));
    ASSERT_TRUE(cast);
    EXPECT_EQ(cast->line.stem, "SPELLFAILCAST");
    // The stem alone does not name the string. The sides add the ending, so SPELLFAILCAST with the
    // player as caster becomes SPELLFAILCASTSELF.
    EXPECT_EQ(ui_chat::combat::line_key(cast->line, cast->sides), "SPELLFAILCASTSELF");
    EXPECT_EQ(cast->fills.spell, "Fireball");
    // The text without the full stop is SPELL_FAILED_ALREADY_AT_FULL_HEALTH, so the log takes the
    // failure's own text and not the line shown on screen.
    EXPECT_EQ(cast->fills.named, "You are already at full health") << "the failure's own text";
    EXPECT_EQ(cast->kind, ui_chat::event::ChatEventKind::SpellFailedLocalPlayer);
    EXPECT_EQ(uint8_t(cast->kind), 91);
    std::vector<int> order;
    for (const auto slot : cast->line.slots) order.push_back(int(slot));
    EXPECT_EQ(order, (std::vector<int>{0, 2, 8})) << "attacker, spell and the named failure";

    const auto ability = entry(player(kSinisterStrike, 77));
    ASSERT_TRUE(ability);
    EXPECT_EQ(ui_chat::combat::line_key(ability->line, ability->sides), "SPELLFAILPERFORMSELF");
    // The power line has an empty third value, so its shown text is what the log names instead.
    EXPECT_EQ(ability->fills.named, "Not enough energy") << "no failure text of its own: the line's text";

    EXPECT_FALSE(entry(pet(kFireball, 19))) << "a pet's failure";
    EXPECT_FALSE(entry(player(kFireball, 23))) << "no line";
    EXPECT_FALSE(entry(player(kNameless, 42))) << "a spell without a name";
    EXPECT_FALSE(entry(player(kUnknownSpell, 77))) << "a spell the table lacks";
    CastFail retried = player(kFireball, 1);
    // A failure with this mark has been converted before, and a second conversion must not add to
    // the combat log.
    retried.retried = 1;
    EXPECT_FALSE(entry(retried)) << "a failure put back earlier";
}

// A player without seeds or totems, the item template cache and the commands it asks through.
struct ReagentWorld {
    engine::World w;
    net::GuidIndex index;
    // None of these fields refers to a carried item, so Rebirth's reagent and Earthbind's totem
    // both count as short.
    ObjectFields me = ObjectFields::from_pairs({{22, 100}, {28, 100}});
    Spells table = spells();
    items::Items items;
    std::optional<engine::Receiver<net::ClientCommand>> sent;
    std::optional<net::NetCommands> commands;

    ReagentWorld() {
        // Both ends come from one call: the sending end goes to the conversion through `commands`,
        // and the receiving end stays here so that a test can see what was asked.
        auto [tx, rx] = engine::unbounded<net::ClientCommand>();
        commands.emplace(std::move(tx));
        sent = std::move(rx);
    }
    net::Objects objects() {
        return net::Objects(index, w.query<const net::ObjectStore&>(), w.query<engine::Entity, engine::With<net::SelfPlayer>>());
    }
    // Runs one conversion with everything a reagent or totem failure needs. Passing false leaves
    // the player's fields null, as when the player is not known yet.
    CastFailOutcome convert(CastFail f, bool player_known = true) {
        // A named local, because FailSources keeps a pointer to it that must hold until the
        // conversion returns.
        const net::Objects o = objects();
        FailSources from;
        from.globals = lookup(kStrings);
        from.spells = &table;
        from.player = player_known ? &me : nullptr;
        from.objects = &o;
        from.items = &items;
        from.commands = &*commands;
        return convert_cast_fail(f, from);
    }
    // Empties the channel and counts the item queries in it, so a call reports only what was sent
    // since the previous one. Commands of another kind are removed without being counted.
    size_t item_queries() {
        size_t n = 0;
        while (auto c = sent->try_recv()) n += c->kind() == net::ClientCommandKind::ItemQuery;
        return n;
    }
};

TEST(CastFailLines, AReagentWithoutATemplateWaitsForItsNameAndAnUnknownItemIsNamedUnknown) {
    ReagentWorld r;
    const CastFailOutcome first = r.convert(player(kRebirth, 92));
    EXPECT_FALSE(first.line);
    EXPECT_FALSE(first.combat);
    ASSERT_TRUE(first.put_back);
    // The same failure comes back with retried set to 1. That mark travels with it and later keeps
    // it out of the combat log.
    EXPECT_EQ(*first.put_back, (CastFail{std::nullopt, kRebirth, Caster::Player, 1, 92}));
    EXPECT_EQ(r.item_queries(), 1u);
    EXPECT_TRUE(r.convert(*first.put_back).put_back) << "still waiting";
    // The count above emptied the channel, so 0 means that the second conversion sent no query of
    // its own.
    EXPECT_EQ(r.item_queries(), 0u) << "the server is asked once";

    quarnel_protocol::messages::items::ItemInfo seed;
    seed.name = "Maple Seed";
    // With the template in the cache the failure that was put back can be worded, and it is not
    // put back again.
    r.items.insert_template(kSeed, seed);
    const CastFailOutcome named = r.convert(*first.put_back);
    EXPECT_EQ(named.line, CastFailLine::passthrough("Missing reagent: Maple Seed"));
    EXPECT_FALSE(named.put_back);
    EXPECT_FALSE(named.combat) << "a failure that waited leaves no combat-log entry";

    // An empty template records that the item is known not to exist. Waiting would never end, so
    // the line says UNKNOWN at once.
    r.items.insert_template(kEarthTotem, std::nullopt);
    EXPECT_EQ(r.convert(player(kEarthbind, 120)).line, CastFailLine::passthrough("Requires UNKNOWN"));
    EXPECT_EQ(r.convert(player(kEarthbind, 120), false).line, CastFailLine::passthrough("Requires UNKNOWN"))
        << "without the player the first totem is named";
    EXPECT_EQ(r.convert(player(kFireball, 92)).line, std::nullopt) << "nothing short: no line";
    EXPECT_EQ(r.convert(player(kUnknownSpell, 92)).line, std::nullopt) << "no row: no line";
    // For a pet no totem is looked up, so the %s gets no name and is dropped together with the
    // space before it.
    EXPECT_EQ(r.convert(pet(kEarthbind, 120)).line, CastFailLine::passthrough("Requires"))
        << "a pet's failure is the plain reason text";
}

TEST(ResultLines, MountAndTameResultsByTheirCodes) {
    const auto g = lookup(kStrings);
    // Mounting has keys for codes 0 to 9 and dismounting for 0 to 2. The next code in each
    // direction is its success and has no key.
    EXPECT_EQ(mount_key(true, 0), "ERR_MOUNT_INVALIDMOUNTEE");
    EXPECT_EQ(mount_key(true, 9), "ERR_MOUNT_FORCEDDISMOUNT");
    EXPECT_EQ(mount_key(true, 10), std::nullopt);
    EXPECT_EQ(mount_key(false, 0), "ERR_DISMOUNT_NOPET");
    EXPECT_EQ(mount_key(false, 2), "ERR_DISMOUNT_NOTYOURPET");
    EXPECT_EQ(mount_key(false, 3), std::nullopt);
    EXPECT_EQ(mount_line(true, 1, g), Shown::keyed("ERR_MOUNT_TOOFARAWAY", "You are too far away to mount that."));
    EXPECT_EQ(mount_line(false, 2, g), Shown::keyed("ERR_DISMOUNT_NOTYOURPET", "That is not your pet."));
    EXPECT_EQ(mount_line(false, 3, g), std::nullopt) << "dismount code 3 is no failure";
    // Code 2 has a key, but kStrings has no text for it, so no line comes out.
    EXPECT_EQ(mount_line(true, 2, g), std::nullopt) << "no string";

    EXPECT_EQ(tame_key(1), "PETTAME_INVALIDCREATURE");
    EXPECT_EQ(tame_key(11), "PETTAME_NOTDEAD");
    // Codes 1 to 11 have reasons of their own; 0 and whatever lies above 11 share the unknown one.
    for (const uint8_t code : {0, 12, 255}) EXPECT_EQ(tame_key(code), "PETTAME_UNKNOWNERROR") << int(code);
    // Two lookups make this line: the code selects the reason's text, and that text fills the %s
    // of ERR_TAME_FAILED.
    EXPECT_EQ(tame_line(0, g), Shown::keyed("ERR_TAME_FAILED", "Taming failed: Unknown error"));
    EXPECT_EQ(tame_line(11, g), Shown::keyed("ERR_TAME_FAILED", "Taming failed: The creature is alive"));
    // Without the reason's text the whole line is dropped; "Taming failed: " is not shown with an
    // empty end.
    EXPECT_EQ(tame_line(4, g), std::nullopt) << "no string for the reason";
}

// ---- the drain ----------------------------------------------------------------------------------

constexpr std::string_view kDrainGlobals = R"lua(
ERR_SPELL_OUT_OF_RANGE = "Out of range."
SPELL_FAILED_OUT_OF_RANGE = "Out of range"
SPELL_FAILED_REAGENTS = "Missing reagent: %s"
SPELL_FAILED_LINE_OF_SIGHT = "Target not in line of sight"
ERR_MOUNT_TOOFARAWAY = "You are too far away to mount that."
PETTAME_UNKNOWNERROR = "Unknown error"
ERR_TAME_FAILED = "Taming failed: %s"
ERR_DECLINE_GROUP_S = "%s declines your group invitation."
ERR_PLAYER_DEAD = "You are dead."
SPELL_FAILED_REQUIRES_AREA = "You need to be in %s."
SPELL_FAILED_REQUIRES_SPELL_FOCUS = "Requires %s"
SPELL_FAILED_PREVENTED_BY_MECHANIC = "Can't do that while %s"
)lua";

// A message world with the queues, tables and player that feed_actions works on, and the system
// itself registered but not yet run. The area, focus and mechanic tables are left out, so the
// drain must cope without them unless a test inserts them.
struct DrainWorld : MessageWorld {
    engine::SystemId feed;
    // Kept as a member so that the command channel has a receiving end for as long as the world
    // exists.
    std::optional<engine::Receiver<net::ClientCommand>> sent;

    DrainWorld() : MessageWorld(kDrainGlobals) {
        w.insert_resource(CastErrors{});
        w.insert_resource(MountErrors{});
        w.insert_resource(PetTameFailures{});
        w.insert_resource(UiErrorKeys{});
        w.insert_resource(UiErrorTexts{});
        w.insert_resource(PlayerActions{});
        w.insert_resource(spells());
        w.insert_resource(items::Items{});
        net::GuidIndex index;
        // The player is spawned and entered in the index in one step, and the index becomes a
        // resource only afterwards. As in ReagentWorld, the fields refer to no carried item.
        index.map[0x10] = w.spawn(net::ObjectStore{ObjectFields::from_pairs({{22, 100}, {28, 100}})}, net::SelfPlayer{});
        w.insert_resource(std::move(index));
        auto [tx, rx] = engine::unbounded<net::ClientCommand>();
        w.insert_resource(net::NetCommands{std::move(tx)});
        sent = std::move(rx);
        feed = w.register_system("feed_actions", &feed_actions);
    }
    // Runs the drain once. The assertion inside ends only this function, so a test goes on after a
    // failed run.
    void run() { ASSERT_TRUE(w.run_system(feed).has_value()); }
    // The chat log's items in order: a chat line's text, or "combat:" and the failure it names.
    std::vector<std::string> log() {
        std::vector<std::string> out;
        // Entries that are neither a chat event nor a combat line are passed over. The queue is
        // emptied afterwards, so the next call shows only what came later.
        for (auto& item : chat().pending) {
            if (auto* e = std::get_if<ui_chat::feed::pending::Event>(&item)) out.push_back(e->event.text);
            if (auto* c = std::get_if<ui_chat::feed::pending::Combat>(&item)) out.push_back("combat:" + c->line->fills.named);
        }
        chat().pending.clear();
        return out;
    }
};

TEST(ErrorDrain, SixQueuesInTheirOrderPutBacksAtTheEndAndCombatEntriesBeforeTheirBatch) {
    DrainWorld d;
    // Queued before the interface could show them; the interface queues a key of its own too.
    d.w.res_mut<CastErrors>()->push_local(kFireball, 89);
    // The seed has no template yet, so this failure yields no line and goes back to its queue.
    d.w.res_mut<CastErrors>()->push_local(kRebirth, 92);
    // A pet's failure is shown like the player's, but leaves no combat-log entry.
    d.w.res_mut<CastErrors>()->push_pet(kFireball, 42);
    d.w.res_mut<MountErrors>()->results.emplace_back(true, 1);
    d.w.res_mut<PetTameFailures>()->codes.push_back(0);
    d.w.res_mut<UiErrorKeys>()->push(UiError::s("ERR_DECLINE_GROUP_S", "Ana"));
    // No such global exists, so this key is dropped without an event, a chat line or a sound.
    d.w.res_mut<UiErrorKeys>()->push("ERR_NO_SUCH_STRING");
    d.w.res_mut<UiErrorTexts>()->info("Entering the Deadmines");
    d.w.res_mut<UiErrorTexts>()->error("The server says no");
    // The script call puts its error in the interface's own queue, the sixth and last to be
    // drained. That is why "You are dead." ends the list below although the server's texts come
    // from another queue.
    ASSERT_TRUE(d.host().run("NotWhileDeadError()").has_value());

    d.run();
    EXPECT_EQ(d.fired(), (Fired{
                             {"UI_ERROR_MESSAGE", "Out of range."},
                             {"UI_ERROR_MESSAGE", "Target not in line of sight"},
                             {"UI_ERROR_MESSAGE", "You are too far away to mount that."},
                             {"UI_ERROR_MESSAGE", "Taming failed: Unknown error"},
                             {"UI_INFO_MESSAGE", "Entering the Deadmines"},
                             {"UI_ERROR_MESSAGE", "The server says no"},
                             {"UI_ERROR_MESSAGE", "You are dead."},
                         }));
    EXPECT_EQ(d.log(), (std::vector<std::string>{"combat:Out of range", "Ana declines your group invitation."}))
        << "the player's failure is logged before its batch is shown; the group line is a chat line of a later batch";
    // The pet's line is the plain reason text and sounds through the general row
    // ERR_SPELL_FAILED_S. The two ready-made texts have no row and are absent here, while the
    // group line sounds although it fires no event.
    EXPECT_EQ(d.sound_keys(), (std::vector<std::string>{"ERR_SPELL_OUT_OF_RANGE", "ERR_SPELL_FAILED_S", "ERR_MOUNT_TOOFARAWAY",
                                                         "ERR_TAME_FAILED", "ERR_DECLINE_GROUP_S", "ERR_PLAYER_DEAD"}));
    // The failure is put back after the queue has been worked through. Were it appended during the
    // pass, the same run would meet it again.
    EXPECT_EQ(d.w.res<CastErrors>()->failures, (std::vector<CastFail>{{std::nullopt, kRebirth, Caster::Player, 1, 92}}))
        << "the reagent waits for its name";
    EXPECT_TRUE(d.w.res<MountErrors>()->results.empty());
    EXPECT_TRUE(d.w.res<PetTameFailures>()->codes.empty());
    EXPECT_TRUE(d.w.res<UiErrorKeys>()->errors.empty());
    EXPECT_TRUE(d.w.res<UiErrorTexts>()->texts.empty());

    // The template arrives: the waiting failure is shown on the next run, without a combat entry.
    quarnel_protocol::messages::items::ItemInfo seed;
    seed.name = "Maple Seed";
    d.w.res_mut<items::Items>()->insert_template(kSeed, seed);
    d.run();
    // Only the new line appears, since the events of the first run were already taken by the
    // earlier check.
    EXPECT_EQ(d.fired(), (Fired{{"UI_ERROR_MESSAGE", "Missing reagent: Maple Seed"}}));
    EXPECT_TRUE(d.log().empty());
    EXPECT_TRUE(d.w.res<CastErrors>()->failures.empty());
}

TEST(ErrorDrain, TheLoadedTablesNameTheAreaFocusAndMechanicAFailureIsAbout) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas below capture nothing and receive the
        // world and the tables as arguments.
        void (*insert)(engine::World&, const Names&);
        CastFail failure;
        std::string with_table, without;
    };
    const Case cases[] = {
        {"the area",
         [](engine::World& w, const Names& n) { w.insert_resource(area::AreaTableRes{n.areas}); },
         player(kFireball, 93, 1519), "You need to be in Stormwind City.", "You need to be in"},
        {"the spell focus",
         [](engine::World& w, const Names& n) { w.insert_resource(ui_tradeskill::SpellFocus{n.focus}); },
         player(kSmelt, 94), "Requires Forge", "Requires"},
        {"the mechanic",
         [](engine::World& w, const Names& n) { w.insert_resource(SpellMechanics{n.mechanics}); },
         player(kFireball, 141, 12), "Can't do that while stunned", "Can't do that while"},
    };
    const Names names;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each failure is drained without its table and then with it. A table that is not loaded
        // costs the name, not the message: the line still appears, with the gap closed.
        for (bool loaded : {false, true}) {
            DrainWorld d;
            if (loaded) c.insert(d.w, names);
            // The failure goes in whole, so that its argument (area 1519, mechanic 12) reaches the
            // drain with it.
            d.w.res_mut<CastErrors>()->failures.push_back(c.failure);
            d.run();
            EXPECT_EQ(d.fired(), (Fired{{"UI_ERROR_MESSAGE", loaded ? c.with_table : c.without}}));
        }
    }
}

TEST(ErrorDrain, NothingMovesWithoutAScriptHostAndEmptyQueuesAreLeftUnmarked) {
    DrainWorld d;
    d.w.res_mut<UiErrorTexts>()->info("Waiting");
    // The host is kept and not destroyed, because the second half of the test puts the same one
    // back.
    auto host = d.w.remove_resource<quarnel_ui::script::UiScript>();
    d.run();
    // The system still runs without a host, but must leave the message queued; taking it out now
    // would lose it.
    EXPECT_EQ(d.w.res<UiErrorTexts>()->texts.size(), 1u);

    d.w.insert_non_send_resource(std::move(*host));
    d.run();
    EXPECT_EQ(d.fired(), (Fired{{"UI_INFO_MESSAGE", "Waiting"}})) << "shown on the first run with a host";

    // The change ticks of the five queue resources and the chat log. The interface's own queue is
    // not a resource of the world and so has no tick here.
    const auto ticks = [&] {
        return std::vector<engine::Tick>{d.w.res_changed_tick<CastErrors>(), d.w.res_changed_tick<MountErrors>(),
                                         d.w.res_changed_tick<PetTameFailures>(), d.w.res_changed_tick<UiErrorKeys>(),
                                         d.w.res_changed_tick<UiErrorTexts>(), d.w.res_changed_tick<ui_chat::feed::ChatLog>()};
    };
    // Taken after the run that showed the message, so the marks made by that run are already part
    // of the baseline.
    const auto before = ticks();
    d.run();
    // Equal ticks show that a run over empty queues marks none of them, so systems that watch
    // these resources for changes are not woken each time.
    EXPECT_EQ(ticks(), before);
}

}  // namespace
}  // namespace fail_lines_test
}  // namespace quarnel_app::ui_action

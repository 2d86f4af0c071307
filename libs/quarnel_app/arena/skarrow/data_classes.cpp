// The arena's classes (in menu order), passives and weapon finds, as the design tables give them.
#include "quarnel_app/arena/skarrow/data.hpp"

namespace quarnel_app::skarrow::data {
namespace detail {

// Each list below leaves its bound to the compiler, so adding or removing an entry needs no count
// elsewhere, and lengths differ by class: 13 abilities here, 10 for the Rogue, 15 for the Mage.
// The first entry matters, because for all nine classes the same string is written again as the
// second field of the CLASSES row ("cleave" here). Renaming it means changing both places, and the
// compiler does not compare them.
constexpr std::string_view kWarriorAbilities[] = {
    "cleave",   "heroic_strike", "whirlwind",   "thunder_clap", "sweeping_strikes", "demoralizing_shout",
    "execute",  "mortal_strike", "retaliation", "shield_slam",  "sunder_armor",     "hamstring",
    "overpower"};
// In every class these numbers are in ascending order with no repeats, which makes a duplicate
// easy to spot when adding one. Nothing enforces the order, so a new number has to be put in its
// place by hand.
constexpr std::uint32_t kWarriorLooks[] = {1300, 1374, 1375, 1504, 1578, 1599, 1707, 1721, 1880, 2096, 2103,
                                           2113, 2196, 2198, 2614, 2620, 2658, 3053, 3054, 3055, 3280, 3287,
                                           3343, 3399, 3431, 3743, 3793, 3794, 4242, 4556, 6071, 11037};
// Within each class's list the second number differs between entries: 0 on the first, and 1 on the
// second where there is one, except for the Hunter, whose second entry has 2. The braced group and
// the number after it use the same shapes as the WEAPONS rows; {2, 7, 1, 13} with 3 appears here
// and on Raceway Paddle.
constexpr HeldItem kWarriorHeld[] = {{7483, 0, {2, 7, 1, 13}, 3}, {1706, 1, {4, 6, 1, 14}, 4}};

constexpr std::string_view kPaladinAbilities[] = {
    "hammer_of_wrath", "consecration", "holy_shock",      "exorcism",    "holy_wrath", "hammer_of_justice",
    "divine_shield",   "judgement",    "seal_of_command", "holy_shield", "holy_light", "blessing_of_sanctuary"};
constexpr std::uint32_t kPaladinLooks[] = {1299, 1499, 1622, 3087, 3088, 3089, 3284, 3289, 3346, 3393, 7356};
// The second entry is identical to the Shaman's, and differs from the Warrior's only in its first
// number, 1705 against 1706. These are separate copies, so editing one class leaves the others as
// they were.
constexpr HeldItem kPaladinHeld[] = {{8011, 0, {2, 4, 2, 13}, 3}, {1705, 1, {4, 6, 1, 14}, 4}};

constexpr std::string_view kHunterAbilities[] = {"arcane_shot",    "multi_shot",      "serpent_sting", "volley",
                                                 "explosive_trap", "concussive_shot", "aimed_shot",    "rapid_fire",
                                                 "call_pet",       "freezing_trap",   "wyvern_sting"};
constexpr std::uint32_t kHunterLooks[] = {1373, 1703, 1723, 1882, 2066, 2087, 2105, 2112, 2205, 2206,
                                          2251, 3056, 3072, 3073, 3299, 3309, 3310, 3312, 3395, 3558,
                                          3744, 3810, 3811, 4239, 4241, 4372, 4560, 7538, 10245};
// This is the one list whose second entry carries 2 rather than 1, and the Hunter's row in CLASSES
// is likewise the one ending in 2. Code that expects a second entry to be numbered 1 would not
// find it here.
constexpr HeldItem kHunterHeld[] = {{7480, 0, {2, 6, 1, 17}, 2}, {6235, 2, {2, 2, 2, 15}, 0}};

constexpr std::string_view kRogueAbilities[] = {"sinister_strike", "eviscerate",  "blade_flurry",   "rupture",
                                                "gouge",           "kidney_shot", "slice_and_dice", "deadly_poison",
                                                "wound_poison",    "blind"};
constexpr std::uint32_t kRogueLooks[] = {1297, 1327, 1328, 1507, 1580, 1603, 1704, 1725, 1886, 2231, 2243, 2252, 2631,
                                         2639, 2659, 3100, 3101, 3113, 3351, 3407, 3436, 3749, 4360, 5146, 5528, 13171};
constexpr HeldItem kRogueHeld[] = {{7492, 0, {2, 7, 1, 13}, 3}, {6443, 1, {2, 15, 1, 13}, 3}};

constexpr std::string_view kPriestAbilities[] = {
    "smite",          "shadow_word_pain",  "holy_fire",  "mind_blast",       "holy_nova",
    "psychic_scream", "power_word_shield", "inner_fire", "devouring_plague", "vampiric_embrace",
    "greater_heal"};
constexpr std::uint32_t kPriestLooks[] = {1295, 1495, 1579, 1602, 1708,  1733,  1897,  2137,  2138, 2139, 2200,
                                          2201, 2202, 2618, 2626, 3066,  3085,  3086,  3282,  3283, 3344, 3401,
                                          3429, 4068, 4690, 4711, 10473, 10723, 11044, 11048, 11053};
// A single entry is still an array, of length one. Priest, Mage, Warlock and Druid each have just
// this one, so a reader of these lists cannot count on a second element. All four share the group
// {2, 10, 2, 17} followed by 2, and differ only in the first number.
constexpr HeldItem kPriestHeld[] = {{1926, 0, {2, 10, 2, 17}, 2}};

// Five totems are listed here as abilities, while three others, such as stoneskin_totem, are rows
// in PASSIVES. No id appears in both tables, so moving one across means deleting it from the
// first.
constexpr std::string_view kShamanAbilities[] = {
    "lightning_bolt", "chain_lightning", "earth_shock",          "flame_shock",      "frost_shock",
    "searing_totem",  "magma_totem",     "lightning_shield",     "forked_lightning", "tornado",
    "stormstrike",    "earthbind_totem", "healing_stream_totem", "grounding_totem"};
constexpr std::uint32_t kShamanLooks[] = {1360, 1878, 2082, 2102, 2123, 3746, 3816, 4231, 4552, 10180, 13341};
constexpr HeldItem kShamanHeld[] = {{7477, 0, {2, 4, 2, 13}, 3}, {1705, 1, {4, 6, 1, 14}, 4}};

constexpr std::string_view kMageAbilities[] = {"frostbolt",        "fireball",         "arcane_missiles", "frost_nova",
                                               "arcane_explosion", "ice_storm",        "flamestrike",     "fire_blast",
                                               "cone_of_cold",     "blast_wave",       "pyroblast",       "ice_barrier",
                                               "combustion",       "presence_of_mind", "arcane_power"};
constexpr std::uint32_t kMageLooks[] = {1294, 1470, 1484,  1592,  1600,  2134,  2135,  2644,  2657, 2810, 3108,
                                        3109, 3292, 3293,  4522,  4523,  4524,  4526,  4665,  5001, 6058, 6060,
                                        6072, 7669, 10171, 10214, 10215, 10216, 10548, 10733, 12849};
constexpr HeldItem kMageHeld[] = {{1927, 0, {2, 10, 2, 17}, 2}};

constexpr std::string_view kWarlockAbilities[] = {
    "shadow_bolt",  "corruption", "curse_of_agony",      "immolate",   "rain_of_fire", "hellfire",  "death_coil",
    "searing_pain", "shadowburn", "curse_of_exhaustion", "drain_life", "conflagrate",  "summon_imp"};
constexpr std::uint32_t kWarlockLooks[] = {1324, 1325, 1326, 1469, 1581, 1604, 1884, 1930, 2637, 2646, 2675,
                                           3115, 3116, 3122, 3271, 3286, 3291, 3345, 3607, 3745, 4567};
constexpr HeldItem kWarlockHeld[] = {{5542, 0, {2, 10, 2, 17}, 2}};

// The apostrophe in nature_s_grasp became an underscore, whereas hunters_mark and
// stormriders_claymore simply drop theirs. An id therefore cannot be rebuilt from a display name
// by one rule; copy the exact spelling.
constexpr std::string_view kDruidAbilities[] = {
    "wrath",        "moonfire",   "starfire", "hurricane",      "insect_swarm", "entangling_roots", "thorns",
    "rejuvenation", "sand_storm", "rip",      "ferocious_bite", "tranquility",  "nature_s_grasp"};
constexpr std::uint32_t kDruidLooks[] = {1706, 1732, 2106, 2115, 2121, 2250, 2255,  2261,
                                         3300, 3301, 3302, 3819, 3820, 7357, 10738, 12053};
constexpr HeldItem kDruidHeld[] = {{22391, 0, {2, 10, 2, 17}, 2}};

// The digit in each name is the index of the WEAPONS row that uses the array. The pairing is made
// by name alone, so inserting a weapon in the middle shifts the indexes and calls for renaming,
// though a mismatch would still compile.
constexpr StatAmount kWeapon0Stats[] = {{Stat::Damage, 0.05f}};
constexpr StatAmount kWeapon1Stats[] = {{Stat::Health, 0.03f}};
// Armor is given in whole units, while Damage, Health, Speed, Cooldown, Crit and Dodge are
// fractions below one. The plain 2 is accepted beside values such as 0.05f because a constant
// integer that fits exactly is not a narrowing conversion inside braces.
constexpr StatAmount kWeapon2Stats[] = {{Stat::Armor, 2}};
constexpr StatAmount kWeapon3Stats[] = {{Stat::Damage, 0.07f}, {Stat::Speed, 0.03f}};
constexpr StatAmount kWeapon4Stats[] = {{Stat::Armor, 3}, {Stat::Health, 0.04f}};
constexpr StatAmount kWeapon5Stats[] = {{Stat::Damage, 0.1f}, {Stat::Cooldown, 0.05f}};
constexpr StatAmount kWeapon6Stats[] = {{Stat::Damage, 0.09f}, {Stat::Crit, 0.04f}};
constexpr StatAmount kWeapon7Stats[] = {{Stat::Armor, 4}, {Stat::Dodge, 0.02f}};
constexpr StatAmount kWeapon8Stats[] = {{Stat::Damage, 0.13f}, {Stat::Cooldown, 0.08f}, {Stat::Crit, 0.05f}};
constexpr StatAmount kWeapon9Stats[] = {{Stat::Damage, 0.12f}, {Stat::Dodge, 0.03f}};
constexpr StatAmount kWeapon10Stats[] = {{Stat::Damage, 0.18f}, {Stat::Cooldown, 0.12f}, {Stat::Crit, 0.08f}};
constexpr StatAmount kWeapon11Stats[] = {{Stat::Damage, 0.17f}, {Stat::Speed, 0.05f}, {Stat::Crit, 0.06f}};
// This is the strongest Health bonus among the weapons, 0.12 against 0.03 and 0.04, and the one
// weapon list with Regen. It gives no Damage.
constexpr StatAmount kWeapon12Stats[] = {{Stat::Health, 0.12f}, {Stat::Armor, 5}, {Stat::Regen, 2}};

}  // namespace detail

using namespace detail;

// The number after the hex value is not the row index: it skips 6 and 10, so Shaman sits at index
// 5 but carries 7. Keep the two apart when looking up a class. A namespace-scope constexpr has
// internal linkage unless an earlier declaration made it extern, so other source files can reach
// this table only through such a declaration seen before this line.
constexpr std::array<ClassDef, 9> CLASSES = {{
    {"Warrior", "cleave", kWarriorAbilities, kWarriorLooks, kWarriorHeld, 0xC79C6E, 1, 1, 1},
    {"Paladin", "hammer_of_wrath", kPaladinAbilities, kPaladinLooks, kPaladinHeld, 0xF58CBA, 2, 0, 1},
    {"Hunter", "arcane_shot", kHunterAbilities, kHunterLooks, kHunterHeld, 0xABD473, 3, 0, 2},
    {"Rogue", "sinister_strike", kRogueAbilities, kRogueLooks, kRogueHeld, 0xFFF569, 4, 3, 1},
    {"Priest", "smite", kPriestAbilities, kPriestLooks, kPriestHeld, 0xFFFFFF, 5, 0, 1},
    {"Shaman", "lightning_bolt", kShamanAbilities, kShamanLooks, kShamanHeld, 0x0070DE, 7, 0, 1},
    {"Mage", "frostbolt", kMageAbilities, kMageLooks, kMageHeld, 0x69CCF0, 8, 0, 1},
    {"Warlock", "shadow_bolt", kWarlockAbilities, kWarlockLooks, kWarlockHeld, 0x9482C9, 9, 0, 1},
    {"Druid", "wrath", kDruidAbilities, kDruidLooks, kDruidHeld, 0xFF7D0A, 11, 0, 1},
}};

// The first 11 rows hold an empty optional and name no class; the other 24 give three rows to each
// class except Warrior. Class names are spelled as in CLASSES, so a rename must be made in both.
// Several rows may raise the same stat: wild and devotion_aura each carry 1 Armor. The amount
// comes before the stat here, the reverse of StatAmount. The written count must grow with the
// table, since an extra row beyond 35 does not compile.
constexpr std::array<PassiveDef, 35> PASSIVES = {{
    {"might", "Blessing of Might", std::nullopt, 19740, 0.1f, Stat::Damage},
    {"fortitude", "Power Word: Fortitude", std::nullopt, 1243, 0.2f, Stat::Health},
    {"pack", "Aspect of the Pack", std::nullopt, 13159, 0.1f, Stat::Speed},
    {"renew", "Renew", std::nullopt, 139, 0.5f, Stat::Regen},
    {"intellect", "Arcane Intellect", std::nullopt, 1459, 0.08f, Stat::Cooldown},
    {"amplify", "Amplify Magic", std::nullopt, 1008, 0.1f, Stat::Area},
    {"detect", "Detect Lesser Invisibility", std::nullopt, 132, 0.4f, Stat::Pickup},
    {"wisdom", "Blessing of Wisdom", std::nullopt, 19742, 0.08f, Stat::Experience},
    {"wild", "Mark of the Wild", std::nullopt, 1126, 1, Stat::Armor},
    {"kings", "Blessing of Kings", std::nullopt, 20217, 0.05f, Stat::Crit},
    {"evasion", "Evasion", std::nullopt, 5277, 0.02f, Stat::Dodge},
    {"devotion_aura", "Devotion Aura", "Paladin", 465, 1, Stat::Armor},
    {"sanctity_aura", "Sanctity Aura", "Paladin", 20218, 0.08f, Stat::Damage},
    {"divine_favor", "Divine Favor", "Paladin", 20216, 0.05f, Stat::Crit},
    {"aspect_of_the_hawk", "Aspect of the Hawk", "Hunter", 13165, 0.1f, Stat::Damage},
    {"aspect_of_the_monkey", "Aspect of the Monkey", "Hunter", 13163, 0.02f, Stat::Dodge},
    {"hunters_mark", "Hunter's Mark", "Hunter", 1130, 0.04f, Stat::Crit},
    {"stealth", "Stealth", "Rogue", 1784, 0.03f, Stat::Dodge},
    {"sprint", "Sprint", "Rogue", 2983, 0.08f, Stat::Speed},
    {"adrenaline_rush", "Adrenaline Rush", "Rogue", 13750, 0.1f, Stat::Cooldown},
    {"divine_spirit", "Divine Spirit", "Priest", 14752, 0.08f, Stat::Experience},
    {"power_infusion", "Power Infusion", "Priest", 1006, 0.1f, Stat::Cooldown},
    {"shadowform", "Shadowform", "Priest", 15473, 1, Stat::Armor},
    {"stoneskin_totem", "Stoneskin Totem", "Shaman", 8071, 1, Stat::Armor},
    {"strength_of_earth_totem", "Strength of Earth Totem", "Shaman", 8075, 0.1f, Stat::Damage},
    {"grace_of_air_totem", "Grace of Air Totem", "Shaman", 8835, 0.04f, Stat::Crit},
    {"ice_armor", "Ice Armor", "Mage", 7302, 1, Stat::Armor},
    {"mage_armor", "Mage Armor", "Mage", 6117, 0.5f, Stat::Regen},
    {"blink", "Blink", "Mage", 1953, 0.1f, Stat::Speed},
    {"demon_armor", "Demon Armor", "Warlock", 706, 1, Stat::Armor},
    {"blood_pact", "Blood Pact", "Warlock", 6307, 0.1f, Stat::Health},
    {"fel_domination", "Fel Domination", "Warlock", 18708, 0.1f, Stat::Cooldown},
    {"bear_form", "Bear Form", "Druid", 5487, 1, Stat::Armor},
    {"cat_form", "Cat Form", "Druid", 5759, 0.08f, Stat::Cooldown},
    {"barkskin", "Barkskin", "Druid", 22812, 0.1f, Stat::Health},
}};

// Rows are grouped by the second-to-last number, rising from 0 to 4. The last number is 1 on
// exactly the four rows whose stats include Armor, which are also those whose braced group starts
// with 4. The group's final number and the one after it go together, here and in the held items:
// 13 with 3, 14 with 4, 17 with 2, and 15 or 23 with 0. A new row should keep these pairings.
constexpr std::array<WeaponDef, 13> WEAPONS = {{
    {"flatwood_club", "Flatwood Club", kWeapon0Stats, 1475, {2, 4, 1, 13}, 3, 0, 0},
    {"raceway_paddle", "Raceway Paddle", kWeapon1Stats, 862, {2, 7, 1, 13}, 3, 0, 0},
    {"roadhouse_buckler", "Roadhouse Buckler", kWeapon2Stats, 1684, {4, 6, 1, 14}, 4, 0, 1},
    {"mirage_quarterstaff", "Mirage Quarterstaff", kWeapon3Stats, 1643, {2, 10, 2, 17}, 2, 1, 0},
    {"galak_bulwark", "Galak Bulwark", kWeapon4Stats, 18399, {4, 6, 1, 14}, 4, 1, 1},
    {"canyon_claymore", "Canyon Claymore", kWeapon5Stats, 563, {2, 8, 1, 17}, 2, 2, 0},
    {"war_axe_of_the_galak", "War Axe of the Galak", kWeapon6Stats, 1415, {2, 1, 1, 17}, 2, 2, 0},
    {"scorpid_hide_shield", "Scorpid Hide Shield", kWeapon7Stats, 32558, {4, 6, 1, 14}, 4, 2, 1},
    {"stormriders_claymore", "Stormrider's Claymore", kWeapon8Stats, 13850, {2, 8, 1, 17}, 2, 3, 0},
    {"windscar_blade", "Windscar Blade", kWeapon9Stats, 19897, {2, 7, 1, 13}, 3, 3, 0},
    {"khans_ripclaw", "Khan's Ripclaw", kWeapon10Stats, 32534, {2, 13, 1, 13}, 3, 4, 0},
    {"hordelords_greatsword", "Horde-Lord's Greatsword", kWeapon11Stats, 20616, {2, 8, 1, 17}, 2, 4, 0},
    {"eye_of_the_flats", "Eye of the Flats", kWeapon12Stats, 25073, {4, 0, 1, 23}, 0, 4, 1},
}};

}  // namespace quarnel_app::skarrow::data

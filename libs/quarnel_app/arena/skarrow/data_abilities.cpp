// The arena's abilities: the 112 base rows, the 11 evolved rows, the evolutions that reach them
// and the rules that decide which cards may be dealt. Rows keep the order of the design tables;
// each call lists its columns in the table's order (id, kind, school, spell, damage, dot,
// cooldown, range, radius, count, duration, aura, control with its value and time, summon display
// and summon spell).
#include <iterator>

#include "quarnel_app/arena/skarrow/data.hpp"

namespace quarnel_app::skarrow::data {
namespace detail {

// Arguments are matched by position, and many neighbours are plain numbers, so two swapped columns
// still compile and quietly change the ability. Check a new row against this list: after the spell
// come damage, dot, cooldown, range and radius, then count, duration and aura, then the control
// triple and the summon pair.
constexpr AbilityDef ability_row(std::string_view id, AbilityKind kind, School school, std::uint32_t spell,
                                 float damage, float dot, float cooldown, float range, float radius,
                                 std::uint32_t count, float duration, std::uint32_t aura, Control control,
                                 float control_value, float control_time, std::uint32_t summon_display,
                                 std::uint32_t summon_spell) {
    // Designated initialisers must follow the order in which AbilityDef declares its members,
    // which is why the summon pair moves to the front here although it ends the parameter list. A
    // reordered struct needs this list reordered too. The name stays empty because a base ability
    // is shown under its spell's name.
    return AbilityDef{.id = id,
                      .name = {},
                      .summon_display = summon_display,
                      .summon_spell = summon_spell,
                      .spell = spell,
                      .damage = damage,
                      .dot = dot,
                      .cooldown = cooldown,
                      .range = range,
                      .radius = radius,
                      .count = count,
                      .duration = duration,
                      .aura = aura,
                      .control = control,
                      .control_value = control_value,
                      .control_time = control_time,
                      .kind = kind,
                      .school = school,
                      .bare = false};
}

// Takes the same columns as ability_row with the display name put in after the id. An evolved
// ability has to bring its own name: several reuse a spell whose name would not fit, as Bladestorm
// does with 1680, the spell of whirlwind.
constexpr AbilityDef evolved_row(std::string_view id, std::string_view name, AbilityKind kind, School school,
                                 std::uint32_t spell, float damage, float dot, float cooldown, float range,
                                 float radius, std::uint32_t count, float duration, std::uint32_t aura,
                                 Control control, float control_value, float control_time,
                                 std::uint32_t summon_display, std::uint32_t summon_spell) {
    // Building on ability_row keeps the meaning of the columns in one place, so a column added
    // there has to be passed on here as well.
    AbilityDef row = ability_row(id, kind, school, spell, damage, dot, cooldown, range, radius, count, duration,
                                 aura, control, control_value, control_time, summon_display, summon_spell);
    // The view does not own its text. The rows pass string literals, which live as long as the
    // program.
    row.name = name;
    return row;
}

// Hurricane's lingering area is an invisible point that carries the spell's visual.
constexpr AbilityDef bare(AbilityDef row) {
    // Works on a by-value copy, so the wrapped row is complete before the flag is set and
    // everything else in it stays as written. Only hurricane is wrapped; other Ground rows such as
    // volley keep the default false.
    row.bare = true;
    return row;
}

// Read by the hurricane row. These arrays sit at namespace scope because an OfferRule holds only
// spans, and the storage behind them must outlive the table.
constexpr std::string_view kNeeds0[] = {"starfire"};
// Opens nature_s_grasp. entangling_roots has no rule of its own, so it can be dealt from the
// start.
constexpr std::string_view kNeeds1[] = {"entangling_roots"};
// Held by nature_s_grasp alone, yet it works both ways: once nature_s_grasp is owned, offered()
// refuses ferocious_bite too.
constexpr std::string_view kExcludes1[] = {"ferocious_bite"};
// Opens ferocious_bite. A run may take rip and still choose nature_s_grasp, as the ban covers only
// the bite.
constexpr std::string_view kNeeds2[] = {"rip"};
// First link of a chain: curse_of_agony opens curse_of_exhaustion, which in turn opens drain_life.
constexpr std::string_view kNeeds3[] = {"curse_of_agony"};
// Second link of that chain. Only curse_of_exhaustion is checked for drain_life, not
// curse_of_agony again.
constexpr std::string_view kNeeds4[] = {"curse_of_exhaustion"};
// Makes drain_life and conflagrate rival ends of two chains; whichever is owned first shuts out
// the other.
constexpr std::string_view kExcludes4[] = {"conflagrate"};
// Opens shadowburn and starts the rival chain from searing_pain through shadowburn to conflagrate.
constexpr std::string_view kNeeds5[] = {"searing_pain"};
// Opens conflagrate, whose own row lists no ban; the one against drain_life is found through
// drain_life's row.
constexpr std::string_view kNeeds6[] = {"shadowburn"};
// Opens stormstrike, which can then be reached in a single step from an ability without a rule.
constexpr std::string_view kNeeds7[] = {"forked_lightning"};
// Stormstrike bars only the last link of the chain frost_shock, tornado, earthbind_totem. The
// first two remain on offer.
constexpr std::string_view kExcludes7[] = {"earthbind_totem"};
// Opens magma_totem. No ban touches this pair, so both totems may be owned together.
constexpr std::string_view kNeeds8[] = {"searing_totem"};
// Opens tornado, the middle link on the way to earthbind_totem.
constexpr std::string_view kNeeds9[] = {"frost_shock"};
// Opens earthbind_totem, unless stormstrike is already owned.
constexpr std::string_view kNeeds10[] = {"tornado"};
// Opens inner_fire, so one shield ability leads to another.
constexpr std::string_view kNeeds11[] = {"power_word_shield"};
// Puts inner_fire against the end of the chain mind_blast, devouring_plague, vampiric_embrace.
// Owning inner_fire still leaves devouring_plague open.
constexpr std::string_view kExcludes11[] = {"vampiric_embrace"};
// Opens devouring_plague. mind_blast has no rule, so this chain can begin at any time.
constexpr std::string_view kNeeds12[] = {"mind_blast"};
// Opens vampiric_embrace, unless inner_fire is already owned.
constexpr std::string_view kNeeds13[] = {"devouring_plague"};
// Opens slice_and_dice, provided blind is not owned.
constexpr std::string_view kNeeds14[] = {"blade_flurry"};
// The ban stands on this side only. With slice_and_dice owned, blind is refused even when
// kidney_shot is there.
constexpr std::string_view kExcludes14[] = {"blind"};
// Opens wound_poison. Neither poison appears in a ban, so the pair fits any set of owned
// abilities.
constexpr std::string_view kNeeds15[] = {"deadly_poison"};
// Opens blind, which slice_and_dice can still bar through its own row.
constexpr std::string_view kNeeds16[] = {"kidney_shot"};
// Opens rapid_fire. aimed_shot is also the base of an evolution, so renaming its id means changing
// this entry, its ABILITIES row and its EVOLUTIONS row together.
constexpr std::string_view kNeeds17[] = {"aimed_shot"};
// Rapid_fire bars the last link of the trap chain and leaves explosive_trap on offer.
constexpr std::string_view kExcludes17[] = {"wyvern_sting"};
// Opens explosive_trap and begins the chain freezing_trap, explosive_trap, wyvern_sting.
constexpr std::string_view kNeeds18[] = {"freezing_trap"};
// Opens wyvern_sting, so that ability takes two earlier picks, and rapid_fire must not be among
// those owned.
constexpr std::string_view kNeeds19[] = {"explosive_trap"};
// Opens volley. No ban names either ability.
constexpr std::string_view kNeeds20[] = {"serpent_sting"};
// Opens exorcism and so begins the path to seal_of_command.
constexpr std::string_view kNeeds21[] = {"judgement"};
// Opens seal_of_command, the second step after judgement.
constexpr std::string_view kNeeds22[] = {"exorcism"};
// Owning either one is enough to refuse seal_of_command. Together with the ban between these two
// in the holy_shield row, a run dealt through offered() can hold at most one of the three.
constexpr std::string_view kExcludes22[] = {"holy_shield", "blessing_of_sanctuary"};
// Opens hammer_of_justice and begins the path to holy_shield.
constexpr std::string_view kNeeds23[] = {"holy_wrath"};
// Opens holy_shield, the second step after holy_wrath.
constexpr std::string_view kNeeds24[] = {"hammer_of_justice"};
// The third side of the triangle with seal_of_command. Without it, holy_shield and
// blessing_of_sanctuary could be owned together.
constexpr std::string_view kExcludes24[] = {"blessing_of_sanctuary"};
// Opens blessing_of_sanctuary. Its row lists no bans because the seal_of_command and holy_shield
// rows already name it.
constexpr std::string_view kNeeds25[] = {"divine_shield"};
// Opens shield_slam. The same ability opens retaliation through an array of its own, so either
// rule can change without touching the other.
constexpr std::string_view kNeeds26[] = {"demoralizing_shout"};
// Opens overpower; mortal_strike opens execute as well, again through a separate array.
constexpr std::string_view kNeeds27[] = {"mortal_strike"};
// Opens cone_of_cold, the first link of the frost chain that ends in ice_barrier.
constexpr std::string_view kNeeds28[] = {"frost_nova"};
// Opens ice_storm, the second link of the frost chain.
constexpr std::string_view kNeeds29[] = {"cone_of_cold"};
// Opens ice_barrier, so the whole chain costs frost_nova, cone_of_cold and ice_storm first.
constexpr std::string_view kNeeds30[] = {"ice_storm"};
// Bars ice_barrier and combustion from each other. The earlier links of the frost and fire chains
// can still be mixed freely.
constexpr std::string_view kExcludes30[] = {"combustion"};
// Opens fire_blast and begins the longest chain here: fireball, fire_blast, flamestrike,
// blast_wave, combustion.
constexpr std::string_view kNeeds31[] = {"fireball"};
// Opens flamestrike, the third ability of the fire chain.
constexpr std::string_view kNeeds32[] = {"fire_blast"};
// Opens blast_wave, the fourth ability of the fire chain.
constexpr std::string_view kNeeds33[] = {"flamestrike"};
// Opens combustion, which is refused once ice_barrier or arcane_power is owned, even with all four
// earlier links in hand.
constexpr std::string_view kNeeds34[] = {"blast_wave"};
// Opens arcane_explosion and begins the arcane chain.
constexpr std::string_view kNeeds35[] = {"arcane_missiles"};
// Opens presence_of_mind, the third ability of the arcane chain.
constexpr std::string_view kNeeds36[] = {"arcane_explosion"};
// Opens arcane_power, the end of the arcane chain.
constexpr std::string_view kNeeds37[] = {"presence_of_mind"};
// Sets arcane_power against combustion. Since arcane_power and ice_barrier do not name each other,
// a run may own both of those but not combustion with either.
constexpr std::string_view kExcludes37[] = {"combustion"};
// Opens sweeping_strikes. cleave is an evolution base too, so its id has to match in three tables.
constexpr std::string_view kNeeds38[] = {"cleave"};
// Opens execute; overpower uses the same id from its own array, so one mortal_strike opens both.
constexpr std::string_view kNeeds39[] = {"mortal_strike"};
// Execute and retaliation bar each other through this single entry, although the row of
// retaliation lists no ban.
constexpr std::string_view kExcludes39[] = {"retaliation"};
// Opens retaliation, unless execute is owned.
constexpr std::string_view kNeeds40[] = {"demoralizing_shout"};

}  // namespace detail

using namespace detail;

// The extern declaration in data.hpp gives this table external linkage; without that include a
// constexpr array would be private to this file. A surplus row fails to compile, but a missing one
// leaves a blank row with an empty id. Slow and Weaken rows fill both control numbers; Root, Stun,
// Fear, Leech and Execute rows use only the first. The summon pair is non-zero only in Summon
// rows. Tags are derived: pyroblast is Projectile 128 | Fire 1 | Damage over time 2048 = 2177, the
// last because its dot is 6.
constexpr std::array<AbilityDef, 112> ABILITIES = {{
    ability_row("frostbolt", AbilityKind::Bolt, School::Frost, 116,
                12, 0, 1.3f, 24, 0, 1, 0, 116, Control::Slow, 0.5f, 2.5f, 0, 0),
    ability_row("fireball", AbilityKind::Bolt, School::Fire, 133,
                20, 0, 2.4f, 26, 3.5f, 1, 0, 0, Control::None, 0, 0, 0, 0),
    ability_row("arcane_missiles", AbilityKind::Bolt, School::Arcane, 7268,
                6, 0, 1.9f, 22, 0, 3, 0, 0, Control::None, 0, 0, 0, 0),
    ability_row("frost_nova", AbilityKind::Nova, School::Frost, 122,
                8, 0, 7, 20, 9, 1, 0, 122, Control::Root, 2.5f, 0, 0, 0),
    ability_row("arcane_explosion", AbilityKind::Nova, School::Arcane, 1449,
                10, 0, 2.8f, 20, 7, 1, 0, 0, Control::None, 0, 0, 0, 0),
    ability_row("ice_storm", AbilityKind::Ground, School::Frost, 10,
                7, 0, 9, 20, 7, 1, 6, 0, Control::Slow, 0.6f, 1.5f, 0, 0),
    ability_row("flamestrike", AbilityKind::Ground, School::Fire, 2120,
                14, 0, 8, 20, 5, 1, 4, 0, Control::None, 0, 0, 0, 0),
    ability_row("fire_blast", AbilityKind::Strike, School::Fire, 2136,
                26, 0, 3.5f, 18, 0, 1, 0, 0, Control::None, 0, 0, 0, 0),
    ability_row("cone_of_cold", AbilityKind::Cone, School::Frost, 120,
                14, 0, 4.5f, 20, 11, 1, 0, 120, Control::Slow, 0.5f, 3, 0, 0),
    ability_row("blast_wave", AbilityKind::Nova, School::Fire, 11113,
                18, 0, 6.5f, 20, 8, 1, 0, 0, Control::Slow, 0.6f, 2, 0, 0),
    ability_row("pyroblast", AbilityKind::Bolt, School::Fire, 11366,
                70, 6, 6, 30, 0, 1, 6, 0, Control::None, 0, 0, 0, 0),
    ability_row("cleave", AbilityKind::Melee, School::Physical, 845,
                14, 0, 1.1f, 5.5f, 0, 3, 0, 0, Control::None, 0, 0, 0, 0),
    ability_row("heroic_strike", AbilityKind::Melee, School::Physical, 78,
                28, 0, 1.6f, 5.5f, 0, 1, 0, 0, Control::None, 0, 0, 0, 0),
    ability_row("whirlwind", AbilityKind::Nova, School::Physical, 1680,
                16, 0, 4, 20, 7, 1, 0, 0, Control::None, 0, 0, 0, 0),
    ability_row("thunder_clap", AbilityKind::Nova, School::Physical, 6343,
                10, 0, 5, 20, 8, 1, 0, 6343, Control::Slow, 0.5f, 3, 0, 0),
    ability_row("sweeping_strikes", AbilityKind::Pulse, School::Physical, 12292,
                6, 0, 0.6f, 20, 5.5f, 1, 0, 0, Control::None, 0, 0, 0, 0),
    ability_row("demoralizing_shout", AbilityKind::Nova, School::Physical, 1160,
                4, 0, 8, 20, 11, 1, 0, 0, Control::Weaken, 0.5f, 5, 0, 0),
    ability_row("execute", AbilityKind::Strike, School::Physical, 5308,
                40, 0, 2, 8, 0, 2, 0, 0, Control::Execute, 0.3f, 0, 0, 0),
    ability_row("mortal_strike", AbilityKind::Melee, School::Physical, 12294,
                48, 0, 3, 6, 0, 1, 0, 0, Control::None, 0, 0, 0, 0),
    ability_row("retaliation", AbilityKind::Reflect, School::Physical, 20230,
                14, 0, 18, 20, 0, 1, 8, 0, Control::None, 0, 0, 0, 0),
    ability_row("sinister_strike", AbilityKind::Melee, School::Physical, 1752,
                15, 0, 0.85f, 5.5f, 0, 1, 0, 0, Control::None, 0, 0, 0, 0),
    ability_row("eviscerate", AbilityKind::Melee, School::Physical, 2098,
                42, 0, 2.8f, 5.5f, 0, 1, 0, 0, Control::None, 0, 0, 0, 0),
    ability_row("blade_flurry", AbilityKind::Nova, School::Physical, 13877,
                11, 0, 3, 20, 6, 1, 0, 0, Control::None, 0, 0, 0, 0),
    ability_row("rupture", AbilityKind::Dot, School::Physical, 1943,
                0, 5, 3.5f, 10, 0, 3, 6, 0, Control::None, 0, 0, 0, 0),
    ability_row("gouge", AbilityKind::Melee, School::Physical, 1776,
                8, 0, 4, 6, 0, 2, 0, 1776, Control::Stun, 2, 0, 0, 0),
    ability_row("kidney_shot", AbilityKind::Melee, School::Physical, 408,
                12, 0, 6, 6, 0, 1, 0, 408, Control::Stun, 3.5f, 0, 0, 0),
    ability_row("smite", AbilityKind::Strike, School::Holy, 585,
                14, 0, 1.2f, 20, 0, 1, 0, 0, Control::None, 0, 0, 0, 0),
    ability_row("shadow_word_pain", AbilityKind::Dot, School::Shadow, 589,
                0, 4, 3, 18, 0, 3, 9, 0, Control::None, 0, 0, 0, 0),
    ability_row("holy_fire", AbilityKind::Strike, School::Holy, 14914,
                22, 3, 3.5f, 20, 0, 1, 6, 0, Control::None, 0, 0, 0, 0),
    ability_row("mind_blast", AbilityKind::Strike, School::Shadow, 8092,
                32, 0, 3.5f, 22, 0, 1, 0, 0, Control::None, 0, 0, 0, 0),
    ability_row("holy_nova", AbilityKind::Nova, School::Holy, 15237,
                11, 0, 3.2f, 20, 9, 1, 0, 0, Control::Leech, 0.1f, 0, 0, 0),
    ability_row("psychic_scream", AbilityKind::Nova, School::Shadow, 8122,
                2, 0, 12, 20, 8, 1, 0, 8122, Control::Fear, 3.5f, 0, 0, 0),
    ability_row("power_word_shield", AbilityKind::Shield, School::Holy, 17,
                30, 0, 14, 20, 0, 1, 10, 0, Control::None, 0, 0, 0, 0),
    ability_row("shadow_bolt", AbilityKind::Bolt, School::Shadow, 686,
                15, 0, 1.4f, 24, 0, 1, 0, 0, Control::None, 0, 0, 0, 0),
    ability_row("corruption", AbilityKind::Dot, School::Shadow, 172,
                0, 4, 3, 20, 0, 3, 10, 172, Control::None, 0, 0, 0, 0),
    ability_row("curse_of_agony", AbilityKind::Dot, School::Shadow, 980,
                0, 3.5f, 2.5f, 20, 0, 4, 12, 0, Control::None, 0, 0, 0, 0),
    ability_row("immolate", AbilityKind::Strike, School::Fire, 348,
                12, 4, 2.4f, 20, 0, 2, 9, 348, Control::None, 0, 0, 0, 0),
    ability_row("rain_of_fire", AbilityKind::Ground, School::Fire, 5740,
                8, 0, 9, 20, 7, 1, 6, 0, Control::None, 0, 0, 0, 0),
    ability_row("hellfire", AbilityKind::Pulse, School::Fire, 5857,
                6, 0, 1, 20, 7, 1, 0, 0, Control::None, 0, 0, 0, 0),
    ability_row("death_coil", AbilityKind::Bolt, School::Shadow, 6789,
                26, 0, 5, 22, 0, 1, 0, 0, Control::Leech, 0.5f, 0, 0, 0),
    ability_row("searing_pain", AbilityKind::Strike, School::Fire, 5676,
                18, 0, 1.8f, 20, 0, 1, 0, 0, Control::None, 0, 0, 0, 0),
    ability_row("shadowburn", AbilityKind::Strike, School::Fire, 17877,
                46, 0, 5, 20, 0, 1, 0, 0, Control::None, 0, 0, 0, 0),
    ability_row("arcane_shot", AbilityKind::Bolt, School::Arcane, 3044,
                13, 0, 1, 28, 0, 1, 0, 0, Control::None, 0, 0, 0, 0),
    ability_row("multi_shot", AbilityKind::Bolt, School::Physical, 2643,
                10, 0, 2, 26, 0, 3, 0, 0, Control::None, 0, 0, 0, 0),
    ability_row("serpent_sting", AbilityKind::Bolt, School::Nature, 1978,
                2, 4, 2.6f, 26, 0, 2, 9, 0, Control::None, 0, 0, 0, 0),
    ability_row("volley", AbilityKind::Ground, School::Physical, 1510,
                8, 0, 9, 24, 7, 1, 5, 0, Control::None, 0, 0, 0, 0),
    ability_row("explosive_trap", AbilityKind::Ground, School::Fire, 13812,
                22, 4, 8, 14, 5, 1, 0, 0, Control::None, 0, 0, 0, 0),
    ability_row("concussive_shot", AbilityKind::Bolt, School::Physical, 5116,
                8, 0, 3, 28, 0, 1, 0, 5116, Control::Slow, 0.5f, 4, 0, 0),
    ability_row("aimed_shot", AbilityKind::Bolt, School::Physical, 19434,
                48, 0, 4, 32, 0, 1, 0, 0, Control::None, 0, 0, 0, 0),
    ability_row("lightning_bolt", AbilityKind::Bolt, School::Nature, 403,
                15, 0, 1.3f, 24, 0, 1, 0, 0, Control::None, 0, 0, 0, 0),
    ability_row("chain_lightning", AbilityKind::Chain, School::Nature, 421,
                18, 0, 3, 20, 9, 3, 0, 0, Control::None, 0, 0, 0, 0),
    ability_row("earth_shock", AbilityKind::Strike, School::Nature, 8042,
                22, 0, 2.5f, 20, 0, 1, 0, 0, Control::None, 0, 0, 0, 0),
    ability_row("flame_shock", AbilityKind::Strike, School::Fire, 8050,
                10, 4, 3, 20, 0, 2, 9, 0, Control::None, 0, 0, 0, 0),
    ability_row("frost_shock", AbilityKind::Strike, School::Frost, 8056,
                16, 0, 3, 20, 0, 1, 0, 0, Control::Slow, 0.5f, 4, 0, 0),
    ability_row("searing_totem", AbilityKind::Summon, School::Fire, 3599,
                9, 0, 14, 20, 0, 1, 14, 0, Control::None, 0, 0, 4589, 3606),
    ability_row("magma_totem", AbilityKind::Summon, School::Fire, 8190,
                8, 0, 16, 20, 7, 1, 14, 0, Control::None, 0, 0, 4683, 8349),
    ability_row("lightning_shield", AbilityKind::Zap, School::Nature, 324,
                12, 0, 0.9f, 20, 4, 1, 0, 0, Control::None, 0, 0, 0, 0),
    ability_row("hammer_of_wrath", AbilityKind::Bolt, School::Holy, 24275,
                16, 0, 1.5f, 24, 0, 1, 0, 0, Control::None, 0, 0, 0, 0),
    ability_row("consecration", AbilityKind::Underfoot, School::Holy, 26573,
                7, 0, 9, 20, 7, 1, 8, 0, Control::None, 0, 0, 0, 0),
    ability_row("holy_shock", AbilityKind::Strike, School::Holy, 25912,
                24, 0, 2.5f, 20, 0, 1, 0, 0, Control::None, 0, 0, 0, 0),
    ability_row("exorcism", AbilityKind::Strike, School::Holy, 879,
                36, 0, 5, 22, 0, 1, 0, 0, Control::None, 0, 0, 0, 0),
    ability_row("holy_wrath", AbilityKind::Nova, School::Holy, 2812,
                14, 0, 5, 20, 11, 1, 0, 0, Control::None, 0, 0, 0, 0),
    ability_row("hammer_of_justice", AbilityKind::Strike, School::Holy, 853,
                8, 0, 6, 12, 0, 2, 0, 853, Control::Stun, 3, 0, 0, 0),
    ability_row("divine_shield", AbilityKind::Immunity, School::Holy, 642,
                0, 0, 28, 20, 0, 1, 4, 0, Control::None, 0, 0, 0, 0),
    ability_row("judgement", AbilityKind::Strike, School::Holy, 20271,
                26, 0, 4, 14, 0, 2, 0, 0, Control::None, 0, 0, 0, 0),
    ability_row("wrath", AbilityKind::Bolt, School::Nature, 5176,
                13, 0, 1.2f, 24, 0, 1, 0, 0, Control::None, 0, 0, 0, 0),
    ability_row("moonfire", AbilityKind::Strike, School::Nature, 8921,
                10, 3, 2, 22, 0, 2, 9, 0, Control::None, 0, 0, 0, 0),
    ability_row("starfire", AbilityKind::Strike, School::Nature, 2912,
                40, 0, 4, 24, 0, 1, 0, 0, Control::None, 0, 0, 0, 0),
    bare(ability_row("hurricane", AbilityKind::Ground, School::Nature, 16914,
                     7, 0, 10, 20, 8, 1, 7, 0, Control::Slow, 0.6f, 1.5f, 0, 0)),
    ability_row("insect_swarm", AbilityKind::Dot, School::Nature, 5570,
                0, 4, 3, 20, 0, 3, 10, 5570, Control::None, 0, 0, 0, 0),
    ability_row("entangling_roots", AbilityKind::Dot, School::Nature, 339,
                0, 2, 6, 16, 0, 4, 5, 339, Control::Root, 4, 0, 0, 0),
    ability_row("thorns", AbilityKind::Reflect, School::Nature, 467,
                8, 0, 15, 20, 0, 1, 15, 0, Control::None, 0, 0, 0, 0),
    ability_row("rejuvenation", AbilityKind::Heal, School::Nature, 774,
                30, 0, 15, 20, 0, 1, 10, 0, Control::None, 0, 0, 0, 0),
    ability_row("forked_lightning", AbilityKind::Bolt, School::Nature, 8435,
                9, 0, 2.2f, 22, 2, 3, 0, 0, Control::None, 0, 0, 0, 0),
    ability_row("sand_storm", AbilityKind::Ground, School::Nature, 10092,
                6, 4, 8, 18, 8, 1, 5, 10092, Control::Slow, 0.6f, 2, 0, 0),
    ability_row("tornado", AbilityKind::Nova, School::Nature, 21990,
                10, 0, 7, 20, 8, 1, 0, 21990, Control::Stun, 1.5f, 0, 0, 0),
    ability_row("ice_barrier", AbilityKind::Shield, School::Frost, 11426,
                34, 0, 16, 20, 0, 1, 10, 0, Control::None, 0, 0, 0, 0),
    ability_row("combustion", AbilityKind::Pulse, School::Fire, 11129,
                7, 0, 1, 20, 5.5f, 1, 0, 0, Control::None, 0, 0, 0, 0),
    ability_row("presence_of_mind", AbilityKind::Strike, School::Arcane, 12043,
                30, 0, 6, 22, 0, 2, 0, 0, Control::None, 0, 0, 0, 0),
    ability_row("arcane_power", AbilityKind::Pulse, School::Arcane, 12042,
                4, 0, 1.2f, 20, 4.5f, 1, 0, 0, Control::None, 0, 0, 0, 0),
    ability_row("shield_slam", AbilityKind::Shield, School::Physical, 23922,
                28, 0, 15, 20, 0, 1, 8, 0, Control::None, 0, 0, 0, 0),
    ability_row("sunder_armor", AbilityKind::Melee, School::Physical, 7386,
                10, 0, 3.5f, 6, 0, 1, 0, 0, Control::Weaken, 0.85f, 4, 0, 0),
    ability_row("hamstring", AbilityKind::Melee, School::Physical, 1715,
                8, 0, 4, 6, 0, 2, 0, 0, Control::Slow, 0.5f, 3.5f, 0, 0),
    ability_row("overpower", AbilityKind::Strike, School::Physical, 7384,
                36, 0, 3, 8, 0, 1, 0, 0, Control::Execute, 0.2f, 0, 0, 0),
    ability_row("seal_of_command", AbilityKind::Zap, School::Holy, 20375,
                16, 0, 2, 20, 5, 1, 0, 0, Control::None, 0, 0, 0, 0),
    ability_row("holy_shield", AbilityKind::Reflect, School::Holy, 20925,
                12, 0, 14, 20, 0, 1, 10, 0, Control::None, 0, 0, 0, 0),
    ability_row("holy_light", AbilityKind::Heal, School::Holy, 635,
                40, 0, 16, 20, 0, 1, 6, 0, Control::None, 0, 0, 0, 0),
    ability_row("blessing_of_sanctuary", AbilityKind::Shield, School::Holy, 20911,
                26, 0, 12, 20, 0, 1, 8, 0, Control::None, 0, 0, 0, 0),
    ability_row("rapid_fire", AbilityKind::Bolt, School::Physical, 3045,
                7, 0, 0.45f, 28, 0, 1, 0, 0, Control::None, 0, 0, 0, 0),
    ability_row("call_pet", AbilityKind::Summon, School::Physical, 19577,
                12, 0, 6, 12, 0, 1, 10, 0, Control::None, 0, 0, 161, 17253),
    ability_row("freezing_trap", AbilityKind::Ground, School::Frost, 1499,
                2, 0, 10, 14, 4, 1, 4, 1499, Control::Root, 3, 0, 0, 0),
    ability_row("wyvern_sting", AbilityKind::Bolt, School::Nature, 19386,
                6, 0, 14, 26, 0, 1, 0, 19386, Control::Stun, 4, 0, 0, 0),
    ability_row("slice_and_dice", AbilityKind::Pulse, School::Physical, 5171,
                5, 0, 0.5f, 20, 5, 1, 0, 0, Control::None, 0, 0, 0, 0),
    ability_row("deadly_poison", AbilityKind::Dot, School::Nature, 2818,
                0, 5, 3, 5.5f, 0, 2, 8, 2818, Control::None, 0, 0, 0, 0),
    ability_row("wound_poison", AbilityKind::Melee, School::Nature, 13218,
                6, 0, 3.5f, 5.5f, 0, 1, 0, 0, Control::Weaken, 0.75f, 6, 0, 0),
    ability_row("blind", AbilityKind::Strike, School::Physical, 2094,
                2, 0, 16, 12, 0, 1, 0, 2094, Control::Fear, 3, 0, 0, 0),
    ability_row("inner_fire", AbilityKind::Shield, School::Holy, 588,
                18, 0, 8, 20, 0, 1, 6, 0, Control::None, 0, 0, 0, 0),
    ability_row("devouring_plague", AbilityKind::Dot, School::Shadow, 2944,
                0, 5, 4, 18, 0, 2, 8, 0, Control::Leech, 0.3f, 0, 0, 0),
    ability_row("vampiric_embrace", AbilityKind::Pulse, School::Shadow, 15286,
                4, 0, 1, 20, 5.5f, 1, 0, 0, Control::Leech, 0.5f, 0, 0, 0),
    ability_row("greater_heal", AbilityKind::Heal, School::Holy, 2060,
                60, 0, 22, 20, 0, 1, 6, 0, Control::None, 0, 0, 0, 0),
    ability_row("stormstrike", AbilityKind::Strike, School::Nature, 17364,
                22, 0, 3, 20, 0, 2, 0, 0, Control::None, 0, 0, 0, 0),
    ability_row("earthbind_totem", AbilityKind::Underfoot, School::Nature, 2484,
                1, 0, 12, 20, 9, 1, 6, 0, Control::Slow, 0.5f, 1.5f, 0, 0),
    ability_row("healing_stream_totem", AbilityKind::Heal, School::Nature, 5394,
                32, 0, 16, 20, 0, 1, 8, 0, Control::None, 0, 0, 0, 0),
    ability_row("grounding_totem", AbilityKind::Shield, School::Nature, 8177,
                24, 0, 12, 20, 0, 1, 6, 0, Control::None, 0, 0, 0, 0),
    ability_row("curse_of_exhaustion", AbilityKind::Bolt, School::Shadow, 18223,
                2, 0, 6, 20, 0, 1, 0, 18223, Control::Slow, 0.5f, 8, 0, 0),
    ability_row("drain_life", AbilityKind::Dot, School::Shadow, 689,
                0, 4, 5, 16, 0, 1, 5, 0, Control::Leech, 0.5f, 0, 0, 0),
    ability_row("conflagrate", AbilityKind::Strike, School::Fire, 17962,
                34, 4, 4, 20, 0, 2, 4, 0, Control::None, 0, 0, 0, 0),
    ability_row("summon_imp", AbilityKind::Summon, School::Fire, 688,
                8, 0, 6, 20, 0, 1, 10, 0, Control::None, 0, 0, 4449, 3110),
    ability_row("rip", AbilityKind::Dot, School::Physical, 1079,
                0, 6, 4, 5.5f, 0, 2, 8, 0, Control::None, 0, 0, 0, 0),
    ability_row("ferocious_bite", AbilityKind::Melee, School::Physical, 22568,
                30, 0, 3, 5.5f, 0, 1, 0, 0, Control::Execute, 0.25f, 0, 0, 0),
    ability_row("tranquility", AbilityKind::Heal, School::Nature, 740,
                55, 0, 24, 20, 0, 1, 6, 0, Control::None, 0, 0, 0, 0),
    ability_row("nature_s_grasp", AbilityKind::Reflect, School::Nature, 16689,
                6, 0, 12, 20, 0, 1, 12, 0, Control::Root, 2, 0, 0, 0),
}};

// EVOLUTIONS points into this table by index, not by id, so inserting or moving a row quietly
// gives base abilities the wrong evolution; cleave, for example, takes index 2, Bladestorm. Append
// new rows at the end, or update the indices with them. The table must stand before EVOLUTIONS,
// which takes the addresses of its rows. ability() does not search here, so looking up "ice_lance"
// by id would stop the program.
constexpr std::array<AbilityDef, 11> EVOLVED = {{
    evolved_row("ice_lance", "Ice Lance", AbilityKind::Chain, School::Frost, 6143,
                11, 0, 1.7f, 24, 8, 2, 0, 6143, Control::Slow, 0.5f, 2.5f, 0, 0),
    evolved_row("living_bomb", "Living Bomb", AbilityKind::Dot, School::Fire, 11119,
                0, 7, 3, 24, 0, 3, 6, 11119, Control::None, 0, 0, 0, 0),
    evolved_row("bladestorm", "Bladestorm", AbilityKind::Pulse, School::Physical, 1680,
                10, 0, 0.8f, 20, 6, 1, 0, 0, Control::None, 0, 0, 0, 0),
    evolved_row("avengers_shield", "Avenger's Shield", AbilityKind::Chain, School::Holy, 1022,
                13, 0, 1.8f, 24, 9, 2, 0, 0, Control::None, 0, 0, 0, 0),
    evolved_row("explosive_shot", "Explosive Shot", AbilityKind::Strike, School::Fire, 1543,
                24, 6, 2.6f, 32, 0, 2, 4, 0, Control::None, 0, 0, 0, 0),
    evolved_row("fan_of_knives", "Fan of Knives", AbilityKind::Nova, School::Physical, 1725,
                9, 0, 1.6f, 20, 6, 1, 0, 0, Control::None, 0, 0, 0, 0),
    evolved_row("mind_sear", "Mind Sear", AbilityKind::Pulse, School::Shadow, 15407,
                4, 0, 0.8f, 20, 5.5f, 1, 0, 0, Control::None, 0, 0, 0, 0),
    evolved_row("chaos_bolt", "Chaos Bolt", AbilityKind::Chain, School::Arcane, 6353,
                12, 0, 1.8f, 24, 9, 2, 0, 0, Control::None, 0, 0, 0, 0),
    evolved_row("seed_of_corruption", "Seed of Corruption", AbilityKind::Ground, School::Shadow, 18265,
                14, 0, 6.5f, 20, 6.5f, 1, 5, 0, Control::None, 0, 0, 0, 0),
    evolved_row("thunderstorm", "Thunderstorm", AbilityKind::Nova, School::Nature, 12470,
                18, 0, 3, 20, 8, 1, 0, 0, Control::Slow, 0.5f, 2, 0, 0),
    evolved_row("starfall", "Starfall", AbilityKind::Underfoot, School::Nature, 770,
                5, 0, 10, 20, 7, 1, 8, 0, Control::None, 0, 0, 0, 0),
}};

// Each rule points at its row of EVOLVED.
constexpr std::array<EvolutionDef, 11> EVOLUTIONS = {{
    {"cleave", "might", &EVOLVED[2]},
    {"hammer_of_wrath", "wisdom", &EVOLVED[3]},
    {"aimed_shot", "pack", &EVOLVED[4]},
    {"sinister_strike", "kings", &EVOLVED[5]},
    {"smite", "fortitude", &EVOLVED[6]},
    {"chain_lightning", "intellect", &EVOLVED[9]},
    {"shadow_bolt", "amplify", &EVOLVED[7]},
    {"frostbolt", "intellect", &EVOLVED[0]},
    {"fireball", "might", &EVOLVED[1]},
    {"wrath", "renew", &EVOLVED[10]},
    {"corruption", "wild", &EVOLVED[8]},
}};

// Row N uses kNeedsN, and kExcludesN where it has bans; {} is an empty list. An ability without a
// row is offered freely unless an owned ability's row bans it. Keep one row per id, since
// offered() reads the needs from the first match only. With demoralizing_shout and execute owned,
// retaliation has its need met, but the scan reaches the execute row, finds retaliation among its
// bans and refuses the card. Ids are compared as text, so a misspelt need could never be met and
// would lock its ability.
constexpr std::array<OfferRule, 41> OFFER_RULES = {{
    {"hurricane", kNeeds0, {}},
    {"nature_s_grasp", kNeeds1, kExcludes1},
    {"ferocious_bite", kNeeds2, {}},
    {"curse_of_exhaustion", kNeeds3, {}},
    {"drain_life", kNeeds4, kExcludes4},
    {"shadowburn", kNeeds5, {}},
    {"conflagrate", kNeeds6, {}},
    {"stormstrike", kNeeds7, kExcludes7},
    {"magma_totem", kNeeds8, {}},
    {"tornado", kNeeds9, {}},
    {"earthbind_totem", kNeeds10, {}},
    {"inner_fire", kNeeds11, kExcludes11},
    {"devouring_plague", kNeeds12, {}},
    {"vampiric_embrace", kNeeds13, {}},
    {"slice_and_dice", kNeeds14, kExcludes14},
    {"wound_poison", kNeeds15, {}},
    {"blind", kNeeds16, {}},
    {"rapid_fire", kNeeds17, kExcludes17},
    {"explosive_trap", kNeeds18, {}},
    {"wyvern_sting", kNeeds19, {}},
    {"volley", kNeeds20, {}},
    {"exorcism", kNeeds21, {}},
    {"seal_of_command", kNeeds22, kExcludes22},
    {"hammer_of_justice", kNeeds23, {}},
    {"holy_shield", kNeeds24, kExcludes24},
    {"blessing_of_sanctuary", kNeeds25, {}},
    {"shield_slam", kNeeds26, {}},
    {"overpower", kNeeds27, {}},
    {"cone_of_cold", kNeeds28, {}},
    {"ice_storm", kNeeds29, {}},
    {"ice_barrier", kNeeds30, kExcludes30},
    {"fire_blast", kNeeds31, {}},
    {"flamestrike", kNeeds32, {}},
    {"blast_wave", kNeeds33, {}},
    {"combustion", kNeeds34, {}},
    {"arcane_explosion", kNeeds35, {}},
    {"presence_of_mind", kNeeds36, {}},
    {"arcane_power", kNeeds37, kExcludes37},
    {"sweeping_strikes", kNeeds38, {}},
    {"execute", kNeeds39, kExcludes39},
    {"retaliation", kNeeds40, {}},
}};

}  // namespace quarnel_app::skarrow::data

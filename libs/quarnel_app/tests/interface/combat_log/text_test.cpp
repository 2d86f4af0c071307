// What combat messages show besides their chat lines, over a small world of the player, the pet, a
// summon, a foe and strangers: the floating texts with their gates and colours, the unit-frame
// feedback and the combat-text events per builder; the experience, level-up and exploration entries
// of the chat log with the stinger and log lines; the centre-text helpers and the trace lines.
#include "quarnel_app/interface/combat_log/progress.hpp"
#include "quarnel_app/game/combat_log/text.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <tuple>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/game/combat_text/law.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound/zone/area_sounds.hpp"
#include "quarnel_app/game/ui_chat/combat.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_assets/trace.hpp"
#include "quarnel_formats/spells/catalog.hpp"
#include "quarnel_protocol/messages/combat.hpp"
#include "quarnel_protocol/messages/progression.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace interface_combat_log_text_test_file {

namespace {

namespace text = quarnel_app::combat_log::text;
namespace combat = quarnel_protocol::messages::combat;
namespace tick = combat::tick;
namespace progression = quarnel_protocol::messages::progression;
namespace qnet = quarnel_app::net;
using quarnel_app::ui_unit::CombatTextEvent;
using quarnel_app::combat_text::CombatTextSpawn;
using quarnel_app::combat_text::law::DamageTextGates;
using quarnel_app::ui_unit::UnitCombatFeedback;
using text::Style;
using text::TextSource;

// Whose pet a unit is follows from its summoner and creator fields in units(), not from the look
// of its GUID: kPet names the player in the first field, kSummon in the second, and both count as
// the player's pet.
constexpr uint64_t kMe = 0x11, kOtherPlayer = 0x12;
constexpr uint64_t kPet = 0xF140000000000021ull, kSummon = 0xF130000000000022ull;
constexpr uint64_t kFoe = 0xF130000000000030ull, kStrangersPet = 0xF140000000000031ull;
constexpr uint64_t kBare = 0xF130000000000040ull;   // known, but its fields are not
constexpr uint64_t kGhost = 0xF130000000000050ull;  // not known at all
// The bolt is a plain spell and the strike carries the weapon-attack mark. The third id is in no
// catalogue, which makes it count as a weapon attack.
constexpr uint32_t kBolt = 100, kStrike = 101, kUnknownSpell = 999;
// Yellow is for spells of the player and the pet, orange for the pet's weapon attacks. The
// player's own weapon attacks carry no colour and leave it to the category.
constexpr uint32_t kOrange = 0xFFFF8400, kYellow = 0xFFFFDE00;
constexpr uint8_t kRaceOrc = 2;
constexpr uint32_t kOrcStinger = 7003;

// Update fields from pairs; a GUID takes two fields, low word first.
qnet::ObjectStore store(std::vector<std::pair<uint16_t, uint32_t>> pairs) {
    return qnet::ObjectStore{qnet::ObjectFields::from_pairs(pairs)};
}
// Splits a GUID into two neighbouring fields. For index 12 and GUID 0x11 it gives {12, 0x11} and
// {13, 0}. The cast on index + 1 is needed because the sum is an int, which braces would refuse to
// narrow.
std::vector<std::pair<uint16_t, uint32_t>> guid_at(uint16_t index, uint64_t guid) {
    return {{index, uint32_t(guid)}, {uint16_t(index + 1), uint32_t(guid >> 32)}};
}
// The two GUID fields lie two apart because each takes two slots: 12 and 13 for the summoner, 14
// and 15 for the creator, so a unit can carry both.
constexpr uint16_t kSummonedBy = 12, kCreatedBy = 14, kBytes0 = 36;

// Units by GUID with their fields.
struct Units final : quarnel_app::ui_chat::combat::Stores {
    qnet::GuidIndex index;
    // Keyed by entity index and not by GUID. A unit that is in the index above but has no entry
    // here is one whose fields have not arrived.
    std::map<uint32_t, qnet::ObjectStore> stores;

    // Numbers entities from 1 by the size the index has before the insertion, so the first unit is
    // 1 and the second 2. Two sets built by the same calls therefore agree on their entities. Add
    // a GUID once only: a repeat would not grow the index, and the next unit would get a number
    // already in use.
    engine::Entity add(uint64_t guid, std::optional<qnet::ObjectStore> s) {
        const engine::Entity e{uint32_t(index.map.size() + 1), 0};
        index.map[guid] = e;
        if (s) stores.emplace(e.index, std::move(*s));
        return e;
    }
    // Null means that the fields are not known. The pointer leads into a std::map, whose nodes
    // stay in place when further units are added.
    const qnet::ObjectStore* store(engine::Entity e) const override {
        auto it = stores.find(e.index);
        return it == stores.end() ? nullptr : &it->second;
    }
    engine::Entity at(uint64_t guid) const { return *index.find(guid); }
};

// The cast of the tests. Owners differ on purpose: the pet and the summon lead back to the player,
// the stranger's pet to the other player, and the foe to nobody. kGhost is left out, so that
// looking it up fails.
Units units() {
    Units u;
    // The race sits in the lowest byte of the kBytes0 field; the exploration stinger is chosen by
    // it.
    u.add(kMe, store({{2, 0x19}, {kBytes0, kRaceOrc}}));
    u.add(kOtherPlayer, store({{2, 0x19}}));
    u.add(kPet, store(guid_at(kSummonedBy, kMe)));
    u.add(kSummon, store(guid_at(kCreatedBy, kMe)));
    u.add(kFoe, store({{2, 0x9}}));
    auto strangers = guid_at(kSummonedBy, kOtherPlayer);
    u.add(kStrangersPet, store(strangers));
    // In the index but without a store, which is a different case from kGhost: the entity is
    // found, its owner is not.
    u.add(kBare, std::nullopt);
    return u;
}

// A catalogue of two spells that differ in the weapon-attack mark alone. Looking up any other id
// gives null.
quarnel_formats::spells::SpellCatalog spells() {
    quarnel_formats::spells::SpellDisplay bolt, strike;
    bolt.id = kBolt;
    strike.id = kStrike;
    strike.attributes_ex3 = 0x8000;  // the weapon-attack mark
    quarnel_formats::spells::Displays rows;
    rows.insert(kBolt, bolt);
    rows.insert(kStrike, strike);
    return quarnel_formats::spells::SpellCatalog::from_displays(std::move(rows));
}

// Copies a buffer out in the order of writing. It reads through a const reference and consumes
// nothing, so asking again gives the whole list again. Ids that are no longer held are passed
// over.
template <class M>
std::vector<M> all(const engine::Messages<M>& messages) {
    std::vector<M> out;
    for (uint64_t id = 0; id < messages.end_id(); ++id)
        if (const M* m = messages.at_id(id)) out.push_back(*m);
    return out;
}

// What a builder wrote when it writes at most one.
template <class M>
std::vector<M> listed(const std::optional<M>& one) {
    // Turns an expectation of one or none into a list, so that a single comparison with what was
    // written catches a missing message, a wrong one and a second one.
    return one ? std::vector<M>{*one} : std::vector<M>{};
}

// The messages the builders write, registered as their owners register them, and their writers.
struct Outputs {
    // Declared first because the pointers and writers below lead into its world; they are good
    // only as long as this app lives. The tests therefore make an Outputs where they use it and do
    // not pass it on.
    engine::App app;
    // These pointers are taken one after the other while further buffers are still being added, so
    // they rely on a registered buffer keeping its address.
    engine::Messages<CombatTextSpawn>* spawn_buffer;
    engine::Messages<UnitCombatFeedback>* feedback_buffer;
    engine::Messages<CombatTextEvent>* event_buffer;
    engine::Messages<qnet::ServerSoundMessage>* sound_buffer;
    // The writers start on null because the buffers exist only once the constructor body has
    // registered them; it then binds each writer to its buffer.
    engine::MessageWriter<CombatTextSpawn> spawn_writer{nullptr};
    engine::MessageWriter<UnitCombatFeedback> feedback_writer{nullptr};
    engine::MessageWriter<CombatTextEvent> event_writer{nullptr};
    engine::MessageWriter<qnet::ServerSoundMessage> sound_writer{nullptr};

    Outputs() {
        auto& w = app.world();
        spawn_buffer = &w.add_message<CombatTextSpawn>();
        feedback_buffer = &w.add_message<UnitCombatFeedback>();
        event_buffer = &w.add_message<CombatTextEvent>();
        sound_buffer = &w.add_message<qnet::ServerSoundMessage>();
        spawn_writer = engine::MessageWriter<CombatTextSpawn>(spawn_buffer);
        feedback_writer = engine::MessageWriter<UnitCombatFeedback>(feedback_buffer);
        event_writer = engine::MessageWriter<CombatTextEvent>(event_buffer);
        sound_writer = engine::MessageWriter<qnet::ServerSoundMessage>(sound_buffer);
    }
    // The three outputs that combat builders share. The sound writer is not among them:
    // exploration_xp takes it by itself, as spell_energize_log takes the event writer alone.
    text::Writers writers() { return {spawn_writer, feedback_writer, event_writer}; }
    std::vector<CombatTextSpawn> spawns() const { return all(*spawn_buffer); }
    std::vector<UnitCombatFeedback> feedback() const { return all(*feedback_buffer); }
    std::vector<CombatTextEvent> events() const { return all(*event_buffer); }
    std::vector<qnet::ServerSoundMessage> sounds() const { return all(*sound_buffer); }
};

// Takes the kind first although the message holds it last: event("RAGE", "15") is {"15", nullopt,
// "RAGE"}. A value left out is nullopt, which does not equal the empty string that a heal from an
// unnamed healer carries.
CombatTextEvent event(const char* kind, std::optional<std::string> value = std::nullopt,
                      std::optional<std::string> extra = std::nullopt) {
    return {std::move(value), std::move(extra), kind};
}

// ---- whose hit it was, and how it looks -----------------------------------------------------------

TEST(CombatTextSource, PlayerPetAndEveryoneElse) {
    const Units u = units();
    struct Case {
        uint64_t guid;
        std::optional<uint64_t> self;
        TextSource expected;
    };
    // Pet is relative to the player asked about: kPet is the player's pet, but Other once
    // kOtherPlayer is taken as the player. A unit without fields and one that is not in the index
    // are both Other, not an error.
    const Case cases[] = {
        {kMe, kMe, TextSource::Player},
        {kMe, std::nullopt, TextSource::Other},  // before the player is known nobody is anybody
        {kPet, kMe, TextSource::Pet},            // summoned by the player
        {kSummon, kMe, TextSource::Pet},         // created by the player
        {kStrangersPet, kMe, TextSource::Other},
        {kOtherPlayer, kMe, TextSource::Other},
        {kFoe, kMe, TextSource::Other},
        {kBare, kMe, TextSource::Other},
        {kGhost, kMe, TextSource::Other},
        {kPet, kOtherPlayer, TextSource::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::classify_source(c.guid, u.index, c.self, u), c.expected) << std::hex << c.guid;
}

// Summoner and creator name different players here. Either field naming the player is enough, so a
// lookup that stopped at the first filled one would wrongly say Other.
TEST(CombatTextSource, AStrangersSummonCreatedByThePlayerIsThePlayersPet) {
    Units u = units();
    auto pairs = guid_at(kSummonedBy, kOtherPlayer);
    // Appended behind the summoner's pair, which gives fields 12 to 15 in one store.
    for (auto p : guid_at(kCreatedBy, kMe)) pairs.push_back(p);
    constexpr uint64_t kTotem = 0xF130000000000060ull;
    u.add(kTotem, store(pairs));
    EXPECT_EQ(text::classify_source(kTotem, u.index, kMe, u), TextSource::Pet);
}

TEST(CombatTextStyle, GatesAndColoursBySourceAndWeaponAttack) {
    const DamageTextGates on{};
    // The gates stand in the order damage, pet melee, pet spell. The first covers the pet's
    // numbers as well; the other two concern the pet alone.
    const DamageTextGates no_damage{false, true, true}, no_pet_melee{true, false, true}, no_pet_spell{true, true, false};
    struct Case {
        TextSource source;
        bool weapon;
        DamageTextGates gates;
        // Two kinds of empty: nullopt means that nothing floats, while a default Style floats
        // without a colour of its own.
        std::optional<Style> expected;
    };
    // The pet's weapon attack needs both the damage gate and the pet melee gate, its spell the pet
    // spell gate. The player's spell still floats with pet melee off, and a stranger's hit never
    // does, even with all gates open.
    const Case cases[] = {
        {TextSource::Player, false, on, Style{kYellow}},
        {TextSource::Player, true, on, Style{}},  // the category's own colour
        {TextSource::Player, false, no_pet_melee, Style{kYellow}},
        {TextSource::Player, true, no_damage, std::nullopt},
        {TextSource::Pet, true, on, Style{kOrange}},
        {TextSource::Pet, false, on, Style{kYellow}},
        {TextSource::Pet, true, no_pet_melee, std::nullopt},
        {TextSource::Pet, false, no_pet_melee, Style{kYellow}},
        {TextSource::Pet, false, no_pet_spell, std::nullopt},
        {TextSource::Pet, true, no_pet_spell, Style{kOrange}},
        {TextSource::Pet, true, no_damage, std::nullopt},
        {TextSource::Other, false, on, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::floating_style(c.source, c.weapon, c.gates), c.expected)
            << int(c.source) << " weapon " << c.weapon;
    // The mark decides for a spell that is in the catalogue. Null, as for an id it does not hold,
    // is taken for a weapon attack.
    const auto catalog = spells();
    EXPECT_TRUE(text::weapon_attack(nullptr)) << "an unknown spell is a weapon attack";
    EXPECT_TRUE(text::weapon_attack(catalog.get(kStrike)));
    EXPECT_FALSE(text::weapon_attack(catalog.get(kBolt)));
}

// ---- damage shields ---------------------------------------------------------------------------------

TEST(CombatTextDamageShield, FeedbackOnTheDamagedUnitAndTheNumberForThePlayerAndThePet) {
    struct Case {
        const char* name;
        // The shield's bearer comes first, then the unit it strikes, the damage and the school.
        // Its number is styled as a weapon attack: the pet's 12 is orange and falls to the pet
        // melee gate, the player's 9 has no colour.
        combat::DamageShield shield;
        DamageTextGates gates;
        std::optional<CombatTextSpawn> spawn;  // over the foe
        bool feedback;
    };
    const Units u = units();
    const DamageTextGates on{};
    // The gates take away the number but not the feedback. Nothing floats over the player, not
    // even when the player is also the source. With a damage of 0 both are left out.
    const Case cases[] = {
        {"pet's shield", {kPet, kFoe, 12, 2}, on, CombatTextSpawn{"12", kOrange, u.at(kFoe), 0}, true},
        {"pet's shield, pet weapon text off", {kPet, kFoe, 12, 2}, {true, false, true}, std::nullopt, true},
        {"player's shield", {kMe, kFoe, 9, 2}, {true, false, false}, CombatTextSpawn{"9", std::nullopt, u.at(kFoe), 0},
         true},
        {"player's shield, damage text off", {kMe, kFoe, 9, 2}, {false, true, true}, std::nullopt, true},
        {"a stranger's shield", {kStrangersPet, kFoe, 9, 2}, on, std::nullopt, true},
        {"striking the player", {kFoe, kMe, 9, 2}, on, std::nullopt, true},
        {"striking the player from the player", {kMe, kMe, 9, 2}, on, std::nullopt, true},
        {"striking an unknown unit", {kMe, kGhost, 9, 2}, on, std::nullopt, false},
        {"no damage", {kMe, kFoe, 0, 2}, on, std::nullopt, false},
    };
    for (const auto& c : cases) {
        // Made anew for each case, as the buffers keep what was written and a shared one would
        // carry the last case's messages over.
        Outputs out;
        text::damage_shield(c.shield, text::Scene{u.index, kMe, u, nullptr, c.gates}, out.writers());
        const auto wound = UnitCombatFeedback{u.at(c.shield.victim), "WOUND", "", c.shield.damage, 2};
        EXPECT_EQ(out.feedback(), listed(c.feedback ? std::optional(wound) : std::nullopt)) << c.name;
        EXPECT_EQ(out.spawns(), listed(c.spawn)) << c.name;
        // Shields make no combat-text event, not even in the rows where the player is the one
        // struck.
        EXPECT_TRUE(out.events().empty()) << c.name;
    }
}

// ---- spell damage -------------------------------------------------------------------------------

TEST(CombatTextSpellDamage, FeedbackEventAndFloatingTextPerHit) {
    const Units u = units();
    const auto catalog = spells();
    struct Case {
        const char* name;
        combat::SpellDamageLog hit;
        // Goes to the unit struck, whoever cast the spell, provided that the unit is known and the
        // hit did something.
        std::optional<UnitCombatFeedback> feedback;
        // Set only where the player is the target; hits on others make no event.
        std::optional<CombatTextEvent> event;
        // The last number of a spawn is its category. In these cases 0 is a plain hit, 1 an
        // absorb, 2 a critical hit and 3 a resist.
        std::optional<CombatTextSpawn> spawn;
        // The last two members have defaults, so most rows end at the spawn. A row that changes
        // the gates has to state the switch before them too.
        bool log_periodic = true;
        DamageTextGates gates{};
    };
    const auto foe = u.at(kFoe), me = u.at(kMe);
    // Sets the members by name, because the arguments run caster first while the message holds the
    // target first. The school of 4 comes back as the last value of the feedback.
    auto hit = [](uint64_t caster, uint64_t target, uint32_t spell, uint32_t damage) {
        combat::SpellDamageLog m;
        m.caster = caster;
        m.target = target;
        m.spell = spell;
        m.damage = damage;
        m.school = 4;
        return m;
    };
    // Works on a copy and returns it, so that a row can alter flags or amounts in place without
    // touching another row.
    auto with = [](combat::SpellDamageLog m, auto&& change) {
        change(m);
        return m;
    };
    // The resisted amount is an unsigned field and wraps to 4294967291 here. Read as signed it is
    // -5, extra damage and no resist, so a hit of 30 must say SPELL_DAMAGE "30" and not
    // SPELL_RESISTED.
    const uint32_t vulnerable = uint32_t(-5);
    // When damage lands on the player, split comes before resisted, resisted before blocked and
    // blocked before absorbed: resisted 10 with blocked 4 says SPELL_RESISTED "30", "10". A block
    // gives the blocked 4 alone, without the damage. When nothing lands, feedback and event can
    // differ: blocked 9 with resisted 1 gives RESIST feedback but a SPELL_BLOCKED event. A logged
    // periodic hit uses the periodic names, such as ABSORB in place of SPELL_ABSORBED.
    const std::vector<Case> cases{
        {"player's critical bolt on a foe", with(hit(kMe, kFoe, kBolt, 80), [](auto& m) { m.hit_info = 0x2; }),
         UnitCombatFeedback{foe, "WOUND", "CRITICAL", 80, 4}, std::nullopt, CombatTextSpawn{"80", kYellow, foe, 2}},
        {"player's strike is white", hit(kMe, kFoe, kStrike, 30), UnitCombatFeedback{foe, "WOUND", "", 30, 4},
         std::nullopt, CombatTextSpawn{"30", std::nullopt, foe, 0}},
        {"an unknown spell is a weapon attack", hit(kMe, kFoe, kUnknownSpell, 30),
         UnitCombatFeedback{foe, "WOUND", "", 30, 4}, std::nullopt, CombatTextSpawn{"30", std::nullopt, foe, 0}},
        {"pet's strike", hit(kPet, kFoe, kStrike, 15), UnitCombatFeedback{foe, "WOUND", "", 15, 4}, std::nullopt,
         CombatTextSpawn{"15", kOrange, foe, 0}},
        {"pet's bolt with pet spell text off", hit(kPet, kFoe, kBolt, 15), UnitCombatFeedback{foe, "WOUND", "", 15, 4},
         std::nullopt, std::nullopt, true, DamageTextGates{true, true, false}},
        {"pet's bolt fully absorbed", with(hit(kPet, kFoe, kBolt, 0), [](auto& m) { m.absorbed = 20; }),
         UnitCombatFeedback{foe, "WOUND", "ABSORB", 0, 4}, std::nullopt, CombatTextSpawn{"Absorb", kYellow, foe, 1}},
        {"player's bolt fully resisted", with(hit(kMe, kFoe, kBolt, 0), [](auto& m) { m.resisted = 20; }),
         UnitCombatFeedback{foe, "WOUND", "RESIST", 0, 4}, std::nullopt, CombatTextSpawn{"Resist", kYellow, foe, 3}},
        {"a stranger's bolt on a foe", hit(kStrangersPet, kFoe, kBolt, 15), UnitCombatFeedback{foe, "WOUND", "", 15, 4},
         std::nullopt, std::nullopt},
        {"nothing at all", hit(kMe, kFoe, kBolt, 0), std::nullopt, std::nullopt, std::nullopt},
        {"an unknown target", hit(kMe, kGhost, kBolt, 50), std::nullopt, std::nullopt, std::nullopt},
        {"a foe's bolt fully absorbed by the player", with(hit(kFoe, kMe, kBolt, 0), [](auto& m) { m.absorbed = 50; }),
         UnitCombatFeedback{me, "WOUND", "ABSORB", 0, 4}, event("SPELL_ABSORBED"), std::nullopt},
        {"the player's own bolt on the player floats nothing", hit(kMe, kMe, kBolt, 10),
         UnitCombatFeedback{me, "WOUND", "", 10, 4}, event("SPELL_DAMAGE", "10"), std::nullopt},
        {"split", with(hit(kFoe, kMe, kBolt, 12), [](auto& m) { m.hit_info = 0x8; m.resisted = 3; }),
         UnitCombatFeedback{me, "WOUND", "", 12, 4}, event("SPLIT_DAMAGE", "12"), std::nullopt},
        {"partly resisted", with(hit(kFoe, kMe, kBolt, 30), [](auto& m) { m.resisted = 10; m.blocked = 4; }),
         UnitCombatFeedback{me, "WOUND", "", 30, 4}, event("SPELL_RESISTED", "30", "10"), std::nullopt},
        {"partly blocked", with(hit(kFoe, kMe, kBolt, 30), [](auto& m) { m.blocked = 4; m.absorbed = 2; }),
         UnitCombatFeedback{me, "WOUND", "", 30, 4}, event("SPELL_BLOCKED", "4"), std::nullopt},
        {"partly absorbed", with(hit(kFoe, kMe, kBolt, 30), [](auto& m) { m.absorbed = 2; }),
         UnitCombatFeedback{me, "WOUND", "", 30, 4}, event("SPELL_ABSORBED", "30", "2"), std::nullopt},
        {"a vulnerability adds damage", with(hit(kFoe, kMe, kBolt, 30), [&](auto& m) { m.resisted = vulnerable; }),
         UnitCombatFeedback{me, "WOUND", "", 30, 4}, event("SPELL_DAMAGE", "30"), std::nullopt},
        {"fully blocked", with(hit(kFoe, kMe, kBolt, 0), [](auto& m) { m.blocked = 9; m.resisted = 1; }),
         UnitCombatFeedback{me, "WOUND", "RESIST", 0, 4}, event("SPELL_BLOCKED"), std::nullopt},
        {"nothing but a vulnerability", with(hit(kFoe, kMe, kBolt, 0), [&](auto& m) { m.resisted = vulnerable; }),
         std::nullopt, event("SPELL_RESISTED"), std::nullopt},
        {"periodic on the player", with(hit(kFoe, kMe, kBolt, 25), [](auto& m) { m.flag = true; m.absorbed = 5; }),
         UnitCombatFeedback{me, "WOUND", "", 25, 4}, event("ABSORB", "25", "5"), std::nullopt},
        {"periodic on the player, not logged", with(hit(kFoe, kMe, kBolt, 25), [](auto& m) { m.flag = true; }),
         UnitCombatFeedback{me, "WOUND", "", 25, 4}, std::nullopt, std::nullopt, false},
        {"player's periodic bolt, not logged, still floats", with(hit(kMe, kFoe, kBolt, 25), [](auto& m) { m.flag = true; }),
         UnitCombatFeedback{foe, "WOUND", "", 25, 4}, std::nullopt, CombatTextSpawn{"25", kYellow, foe, 0}, false},
    };
    for (const auto& c : cases) {
        Outputs out;
        // The periodic switch is passed beside the scene. It matters only for hits with the flag
        // set, and there it holds back the event while feedback and floating text still come.
        text::spell_damage_log(c.hit, text::Scene{u.index, kMe, u, &catalog, c.gates}, c.log_periodic, out.writers());
        EXPECT_EQ(out.feedback(), listed(c.feedback)) << c.name;
        EXPECT_EQ(out.events(), listed(c.event)) << c.name;
        EXPECT_EQ(out.spawns(), listed(c.spawn)) << c.name;
    }
}

// The pet's bolt with pet spell text off is silent in the table above. Without a catalogue the
// same bolt passes through the melee gate, which is open, and comes out orange.
TEST(CombatTextSpellDamage, WithoutACatalogEverySpellIsAWeaponAttack) {
    const Units u = units();
    combat::SpellDamageLog m;
    m.caster = kPet;
    m.target = kFoe;
    m.spell = kBolt;
    m.damage = 40;
    Outputs out;
    text::spell_damage_log(m, text::Scene{u.index, kMe, u, nullptr, DamageTextGates{true, true, false}}, true,
                           out.writers());
    EXPECT_EQ(out.spawns(), (std::vector{CombatTextSpawn{"40", kOrange, u.at(kFoe), 0}}));
}

// ---- periodic auras -------------------------------------------------------------------------------

std::vector<combat::PeriodicTick> every_tick() {
    return {
        tick::Damage{40, 5, 0, 0},   tick::Damage{0, 5, 12, 0},  tick::Damage{0, 5, 0, 3},
        tick::Damage{0, 5, 0, 0},    tick::Heal{25},             tick::Energize{1, 150},
        tick::Energize{0, 30},       tick::Energize{4, 10},      tick::PowerDrain{0, 70, 1.0f},
        tick::Damage{33, 6, 0, 11},
    };
}

TEST(CombatTextPeriodicAura, TicksOnThePlayerGiveEventsAndFeedbackInOrder) {
    Units u = units();
    constexpr uint64_t kHealer = 0x13;
    u.add(kHealer, store({{2, 0x19}}));
    quarnel_app::names::NameCache names;
    // The name is in the cache beforehand, so the heal can show it at once and the null command
    // channel below is never needed.
    names.insert_player(kHealer, "Ann", std::nullopt);
    const auto me = u.at(kMe);
    Outputs out;
    combat::PeriodicAuraLog m{every_tick(), kMe, kHealer, kBolt};
    text::periodic_aura_log(m, text::Scene{u.index, kMe, u, nullptr, {}}, text::Names{names, nullptr}, out.writers());
    // Seven events from ten ticks: the empty damage tick, the energize of type 4 and the power
    // drain give none. Rage is sent in tenths, so 150 is shown as 15.
    EXPECT_EQ(out.events(), (std::vector{event("DAMAGE", "40"), event("SPELL_ABSORBED"), event("SPELL_RESISTED"),
                                         event("PERIODIC_HEAL", "Ann", "25"), event("RAGE", "15"), event("MANA", "30"),
                                         event("RESIST", "33", "11")}));
    // Four damage ticks and the heal; power changes give no feedback. The last tick has no RESIST
    // mark although 11 was resisted, because 33 still landed.
    EXPECT_EQ(out.feedback(), (std::vector{UnitCombatFeedback{me, "WOUND", "", 40, 5},
                                           UnitCombatFeedback{me, "WOUND", "ABSORB", 0, 5},
                                           UnitCombatFeedback{me, "WOUND", "RESIST", 0, 5},
                                           UnitCombatFeedback{me, "HEAL", "", 25, 0},
                                           UnitCombatFeedback{me, "WOUND", "", 33, 6}}));
    EXPECT_TRUE(out.spawns().empty()) << "nothing floats over the player";
}

TEST(CombatTextPeriodicAura, ThePlayersTicksOnAFoeFloatPerDamageTick) {
    const Units u = units();
    const auto catalog = spells();
    const auto foe = u.at(kFoe);
    for (uint64_t caster : {kMe, kPet}) {  // the bolt is a spell: yellow for both
        Outputs out;
        combat::PeriodicAuraLog m{every_tick(), kFoe, caster, kBolt};
        const quarnel_app::names::NameCache names;
        text::periodic_aura_log(m, text::Scene{u.index, kMe, u, &catalog, {}}, text::Names{names, nullptr},
                                out.writers());
        EXPECT_TRUE(out.events().empty());
        // The same five ticks that give feedback on the player: four of damage and the heal.
        EXPECT_EQ(out.feedback().size(), 5u);
        // The heal gives feedback but does not float, which leaves four. The tick with 11 resisted
        // floats as a plain 33 in category 0; the words Absorb and Resist are for ticks that did
        // no damage.
        EXPECT_EQ(out.spawns(), (std::vector{CombatTextSpawn{"40", kYellow, foe, 0}, CombatTextSpawn{"Absorb", kYellow, foe, 1},
                                             CombatTextSpawn{"Resist", kYellow, foe, 3},
                                             CombatTextSpawn{"33", kYellow, foe, 0}}))
            << std::hex << caster;
    }
    // Another unit's ticks give feedback only; an unknown target gets nothing.
    for (const auto& [caster, target, feedback] : {std::tuple{kStrangersPet, kFoe, 5u}, std::tuple{kMe, kGhost, 0u}}) {
        Outputs out;
        const quarnel_app::names::NameCache names;
        text::periodic_aura_log(combat::PeriodicAuraLog{every_tick(), target, caster, kBolt},
                                text::Scene{u.index, kMe, u, &catalog, {}}, text::Names{names, nullptr}, out.writers());
        // The stranger's pet still wounds a known foe, hence five. The unknown target has no
        // entity to write to, hence none, although the caster is the player.
        EXPECT_EQ(out.feedback().size(), feedback);
        EXPECT_TRUE(out.spawns().empty());
        EXPECT_TRUE(out.events().empty());
    }
}

TEST(CombatTextPeriodicAura, ATickThatDidNothingShowsNothing) {
    const Units u = units();
    // Both targets are needed: on the player an event could slip through, on the foe a floating
    // "0". A melee swing without any amounts says MISS, but a periodic tick stays silent.
    for (uint64_t target : {kMe, kFoe}) {
        Outputs out;
        const quarnel_app::names::NameCache names;
        text::periodic_aura_log(combat::PeriodicAuraLog{{tick::Damage{0, 2, 0, 0}}, target, kMe, kBolt},
                                text::Scene{u.index, kMe, u, nullptr, {}}, text::Names{names, nullptr}, out.writers());
        EXPECT_TRUE(out.events().empty());
        EXPECT_TRUE(out.feedback().empty());
        EXPECT_TRUE(out.spawns().empty());
    }
}

// ---- heals and names ----------------------------------------------------------------------------------

TEST(CombatTextHeal, FeedbackAndTheHealersNameAskedOnceWhenUnknown) {
    Units u = units();
    constexpr uint64_t kHealer = 0x13;
    u.add(kHealer, store({{2, 0x19}}));
    // The receiving end lets the test see which commands the builder sends to the session.
    auto [tx, rx] = engine::unbounded<qnet::ClientCommand>();
    qnet::NetCommands commands{tx};
    quarnel_app::names::NameCache names;
    const text::Scene scene{u.index, kMe, u, nullptr, {}};
    const auto me = u.at(kMe), foe = u.at(kFoe);

    Outputs out;
    // The healer is known as a unit but not by name. The event goes out at once with an empty
    // name, and the name is asked for.
    text::spell_heal_log(combat::SpellHealLog{kMe, kHealer, kBolt, 120, true}, scene, text::Names{names, &commands},
                         out.writers());
    // The name is still unknown, so this heal too has an empty name, but it must not send a second
    // query.
    text::spell_heal_log(combat::SpellHealLog{kMe, kHealer, kBolt, 60, false}, scene, text::Names{names, &commands},
                         out.writers());
    // A heal on someone else gives feedback without an event. The next one, on a unit that is not
    // known, gives nothing at all.
    text::spell_heal_log(combat::SpellHealLog{kFoe, kHealer, kBolt, 30, false}, scene, text::Names{names, &commands},
                         out.writers());
    text::spell_heal_log(combat::SpellHealLog{kGhost, kHealer, kBolt, 30, false}, scene, text::Names{names, &commands},
                         out.writers());
    // Plays the part of the answer to the query. Events already written keep their empty name; the
    // heal after it shows "Ann".
    names.insert_player(kHealer, "Ann", std::nullopt);
    text::spell_heal_log(combat::SpellHealLog{kMe, kHealer, kBolt, 7, false}, scene, text::Names{names, &commands},
                         out.writers());
    EXPECT_EQ(out.feedback(), (std::vector{UnitCombatFeedback{me, "HEAL", "CRITICAL", 120, 0},
                                           UnitCombatFeedback{me, "HEAL", "", 60, 0},
                                           UnitCombatFeedback{foe, "HEAL", "", 30, 0},
                                           UnitCombatFeedback{me, "HEAL", "", 7, 0}}));
    // The name is the first text and the amount the second, the other way round from damage
    // events, where the amount comes first. The critical heal has a kind of its own.
    EXPECT_EQ(out.events(), (std::vector{event("HEAL_CRIT", "", "120"), event("HEAL", "", "60"),
                                         event("HEAL", "Ann", "7")}));
    const auto asked = rx.try_recv();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->kind(), qnet::ClientCommandKind::NameQuery);
    EXPECT_FALSE(rx.try_recv()) << "the name is asked for once";
    EXPECT_TRUE(out.spawns().empty());
}

// ---- misses ---------------------------------------------------------------------------------------------

TEST(CombatTextMiss, EachReasonsFeedbackEventAndWord) {
    struct Case {
        uint8_t reason;
        const char* action;  // nullptr: no feedback
        const char* kind;    // the player's event
        const char* word;    // nullptr: nothing floats
        // Compared only where a word is given, so the rows without one leave it at 0.
        uint8_t category;
    };
    // The columns do not always agree. Reason 10 gives ABSORB feedback and the word Absorb in
    // category 1, yet its event is SPELL_MISSED. Reasons 7 and 8 look the same. Reason 12 has
    // neither feedback nor a word but still tells the player SPELL_MISSED, while reason 0 gives
    // nothing.
    const Case cases[] = {
        {0, nullptr, nullptr, nullptr, 0},
        {1, "MISS", "SPELL_MISSED", "Miss", 3},
        {2, "RESIST", "SPELL_RESISTED", "Resist", 3},
        {3, "DODGE", "SPELL_DODGED", "Dodge", 3},
        {4, "PARRY", "SPELL_PARRIED", "Parry", 3},
        {5, "BLOCK", "SPELL_BLOCKED", "Block", 3},
        {6, "EVADE", "SPELL_EVADED", "Evade", 3},
        {7, "IMMUNE", "SPELL_IMMUNE", "Immune", 3},
        {8, "IMMUNE", "SPELL_IMMUNE", "Immune", 3},
        {9, "DEFLECT", "SPELL_DEFLECTED", "Deflect", 3},
        {10, "ABSORB", "SPELL_MISSED", "Absorb", 1},
        {11, "REFLECT", "SPELL_REFLECTED", "Reflect", 3},
        {12, nullptr, "SPELL_MISSED", nullptr, 0},
    };
    const Units u = units();
    const auto catalog = spells();
    const auto me = u.at(kMe), foe = u.at(kFoe);
    for (const auto& c : cases) {
        // The player misses the foe; the foe misses the player.
        Outputs mine, theirs;
        // The player casts: feedback on the foe and a yellow word over it, but no event, as the
        // player is not the target.
        text::spell_log_miss(combat::SpellLogMiss{{{kFoe, c.reason}}, kMe, kBolt},
                             text::Scene{u.index, kMe, u, &catalog, {}}, mine.writers());
        // The same miss the other way round: feedback on the player and the event, but no word, as
        // nothing floats over the player.
        text::spell_log_miss(combat::SpellLogMiss{{{kMe, c.reason}}, kFoe, kBolt},
                             text::Scene{u.index, kMe, u, &catalog, {}}, theirs.writers());
        const auto reason = int(c.reason);
        if (c.action) {
            EXPECT_EQ(mine.feedback(), (std::vector{UnitCombatFeedback{foe, c.action, "", 0, 0}})) << reason;
            EXPECT_EQ(theirs.feedback(), (std::vector{UnitCombatFeedback{me, c.action, "", 0, 0}})) << reason;
        } else {
            EXPECT_TRUE(mine.feedback().empty()) << reason;
            EXPECT_TRUE(theirs.feedback().empty()) << reason;
        }
        EXPECT_EQ(theirs.events(), listed(c.kind ? std::optional(event(c.kind)) : std::nullopt)) << reason;
        EXPECT_TRUE(mine.events().empty()) << reason;
        // Built for every row, also for those without a word, so the null has to be replaced
        // before it can become a string.
        const auto word = CombatTextSpawn{c.word ? c.word : "", kYellow, foe, c.category};
        EXPECT_EQ(mine.spawns(), listed(c.word ? std::optional(word) : std::nullopt)) << reason;
        EXPECT_TRUE(theirs.spawns().empty()) << reason;
    }
}

TEST(CombatTextMiss, AListFloatsOverEachKnownTargetButThePlayerAfterTheFeedback) {
    const Units u = units();
    const auto me = u.at(kMe), foe = u.at(kFoe), other = u.at(kOtherPlayer);
    Outputs out;
    // The pet's strike: orange; the player is named in the list by an area spell.
    text::spell_log_miss(combat::SpellLogMiss{{{kFoe, 3}, {kMe, 10}, {kGhost, 1}, {kOtherPlayer, 7}}, kPet, kStrike},
                         text::Scene{u.index, kMe, u, nullptr, {}}, out.writers());
    // In the order of the list. The unknown unit in third place is skipped and does not end the
    // list.
    EXPECT_EQ(out.feedback(), (std::vector{UnitCombatFeedback{foe, "DODGE", "", 0, 0},
                                           UnitCombatFeedback{me, "ABSORB", "", 0, 0},
                                           UnitCombatFeedback{other, "IMMUNE", "", 0, 0}}));
    // One event for four entries: it belongs to the player's own entry, whose reason 10 says
    // SPELL_MISSED.
    EXPECT_EQ(out.events(), (std::vector{event("SPELL_MISSED")}));
    // The strike counts as a weapon attack and the caster is the pet, hence orange. The player's
    // entry floats nothing.
    EXPECT_EQ(out.spawns(), (std::vector{CombatTextSpawn{"Dodge", kOrange, foe, 3},
                                         CombatTextSpawn{"Immune", kOrange, other, 3}}));
    Outputs off;
    text::spell_log_miss(combat::SpellLogMiss{{{kFoe, 3}}, kPet, kStrike},
                         text::Scene{u.index, kMe, u, nullptr, {true, false, true}}, off.writers());
    EXPECT_EQ(off.feedback().size(), 1u);
    EXPECT_TRUE(off.spawns().empty()) << "the pet weapon text is off";
}

// ---- power ----------------------------------------------------------------------------------------------

TEST(CombatTextEnergize, PowerGivenToThePlayerByType) {
    struct Case {
        combat::SpellEnergizeLog m;
        std::optional<CombatTextEvent> expected;
    };
    // Target, caster, spell, power type and amount. Rage is divided by ten and rounded down, so
    // 150 gives 15 and 9 gives 0, which is still shown. Type 4 has no event.
    const Case cases[] = {
        {{kMe, kFoe, kBolt, 0, 30}, event("MANA", "30")},
        {{kMe, kFoe, kBolt, 1, 150}, event("RAGE", "15")},
        {{kMe, kFoe, kBolt, 1, 9}, event("RAGE", "0")},
        {{kMe, kFoe, kBolt, 2, 5}, event("FOCUS", "5")},
        {{kMe, kFoe, kBolt, 3, 20}, event("ENERGY", "20")},
        {{kMe, kFoe, kBolt, 4, 20}, std::nullopt},  // happiness
        {{kFoe, kMe, kBolt, 0, 30}, std::nullopt},  // given to someone else
    };
    for (const auto& c : cases) {
        Outputs out;
        // Needs no scene: it compares the target's GUID with the player's and writes nothing but
        // events.
        text::spell_energize_log(c.m, kMe, out.event_writer);
        EXPECT_EQ(out.events(), listed(c.expected)) << c.m.power_type << " " << c.m.amount;
    }
    Outputs out;
    // With no player GUID the target cannot be the player, so the same message that gave MANA 30
    // gives nothing.
    text::spell_energize_log({kMe, kFoe, kBolt, 0, 30}, std::nullopt, out.event_writer);
    EXPECT_TRUE(out.events().empty()) << "before the player is known";
}

// ---- experience, levels and exploration ---------------------------------------------------------------------

TEST(CombatTextExperience, FloatsOverThePlayerAndEntersTheChatLog) {
    using quarnel_app::ui_chat::feed::pending::XpGain;
    struct Case {
        const char* name;
        // The victim, the whole amount, the base amount and whether it came from a kill.
        progression::XpGain gain;
        bool player_known;
        XpGain entry;
    };
    // The entry's last number is the rested bonus, the whole less the base: 250 - 200 = 50. It is
    // 0 without a victim, and also when the base is the larger, as with 100 and 200, instead of a
    // difference below zero. Experience that is not from a kill loses its victim in the entry.
    const Case cases[] = {
        {"a kill with rested bonus", {kFoe, 250, 200, true}, true, {kFoe, 250, 50}},
        {"a kill without a victim", {0, 250, 200, true}, true, {0, 250, 0}},
        {"a kill worth less than its base", {kFoe, 100, 200, true}, true, {kFoe, 100, 0}},
        {"a quest", {kFoe, 400, 400, false}, true, {0, 400, 0}},
        {"before the player has a body", {kFoe, 250, 200, true}, false, {kFoe, 250, 50}},
    };
    const Units u = units();
    const qnet::GuidIndex nobody;
    for (const auto& c : cases) {
        Outputs out;
        quarnel_app::ui_chat::feed::ChatLog chat;
        // An empty index stands for a player without an entity. The number then has nothing to
        // float over, but the chat entry is made all the same.
        text::xp_gain(c.gain, c.player_known ? u.index : nobody, kMe, out.spawn_writer, chat);
        // Category 4, with no colour of its own. The entity comes from the full set of units, so
        // building this is fine for the row with the empty index too.
        const auto over_me = CombatTextSpawn{fmt::format("XP: {}", c.gain.experience), std::nullopt, u.at(kMe), 4};
        EXPECT_EQ(out.spawns(), listed(c.player_known ? std::optional(over_me) : std::nullopt)) << c.name;
        // Stops the test before the first entry is read from an empty list.
        ASSERT_EQ(chat.pending.size(), 1u) << c.name;
        const auto* entry = std::get_if<XpGain>(&chat.pending[0]);
        ASSERT_TRUE(entry) << c.name;
        EXPECT_EQ(*entry, c.entry) << c.name;
    }
}

TEST(CombatTextLevelUp, GainsAreFlaggedAboveLevelNine) {
    quarnel_app::ui_chat::feed::ChatLog chat;
    progression::LevelUpInfo nine, ten;
    nine.values = {9, 15, 20, 0, 0, 0, 0, 1, 1, 0, 0, 1};
    ten.values = {10, 16, 21, 0, 0, 0, 0, 1, 0, 1, 0, 1};
    // The higher level goes first, so that the flag can be seen to follow the level in values[0]
    // and the list to keep the order of the calls.
    text::level_up(ten, chat);
    text::level_up(nine, chat);
    ASSERT_EQ(chat.level_up_gains.size(), 2u);
    // The message is kept whole, with all its values, and not reduced to the level.
    EXPECT_EQ(chat.level_up_gains[0].first.values, ten.values);
    EXPECT_EQ(chat.level_up_gains[0].second, 1u);
    EXPECT_EQ(chat.level_up_gains[1].first.values, nine.values);
    EXPECT_EQ(chat.level_up_gains[1].second, 0u);
}

// Area 41 is in the table with an empty name and 42 is not in it at all; both have to end in the
// warning.
quarnel_app::area::AreaTableRes areas() {
    using quarnel_formats::area_table::AreaTableCatalog;
    using quarnel_formats::area_table::AreaTableRow;
    return {AreaTableCatalog::from_rows({{40, AreaTableRow{.name = "Westfall"}}, {41, AreaTableRow{.name = ""}}})};
}

quarnel_app::sound::zone::ExplorationSounds stingers() {
    quarnel_app::sound::zone::ExplorationSounds s;
    // One race has a stinger; the rest have no entry, which the tests use for the race that plays
    // nothing.
    s.catalog.race_kits[kRaceOrc] = kOrcStinger;
    return s;
}

TEST(CombatTextExploration, StingerLogLineAndChatEntry) {
    using quarnel_app::ui_chat::feed::pending::Exploration;
    const auto table = areas();
    const auto sounds = stingers();
    Units no_race = units();
    // Replaces the store in place under the same entity, so the player is still found and only the
    // race differs.
    no_race.stores.at(no_race.at(kMe).index) = store({{2, 0x19}, {kBytes0, 5}});  // a race without a stinger
    const Units u = units();
    struct Case {
        const char* name;
        uint32_t area;
        const quarnel_app::area::AreaTableRes* table;
        const quarnel_app::sound::zone::ExplorationSounds* sounds;
        const Units* units;
        bool stinger;
        const char* line;  // the log line, nullptr: the warning
    };
    // Sound and text are decided apart. The stinger needs the race and the sounds, the line and
    // the chat entry need a name from the table. So an area without a name still plays its kit,
    // and a named one without a kit still writes its line, with kit 0.
    const Case cases[] = {
        {"named", 40, &table, &sounds, &u, true, "exploration: discovered Westfall (area 40, 65 xp, jingle kit 7003)"},
        {"no stingers", 40, &table, nullptr, &u, false, "exploration: discovered Westfall (area 40, 65 xp, jingle kit 0)"},
        {"a race without a stinger", 40, &table, &sounds, &no_race, false,
         "exploration: discovered Westfall (area 40, 65 xp, jingle kit 0)"},
        {"not in the table", 42, &table, &sounds, &u, true, nullptr},
        {"named by an empty name", 41, &table, &sounds, &u, true, nullptr},
        {"no table", 40, nullptr, &sounds, &u, true, nullptr},
    };
    for (const auto& c : cases) {
        // Two rows expect the very same line, with kit 0. Without clearing, the second of them
        // would count the first one's line too and find 2.
        engine::log::clear_recent();
        Outputs out;
        quarnel_app::ui_chat::feed::ChatLog chat;
        text::exploration_xp(c.area, 65, c.table, c.sounds, c.units->index, kMe, *c.units, out.sound_writer, chat);
        const auto played = out.sounds();
        // An assertion rather than an expectation, as the first sound is read right after it.
        ASSERT_EQ(played.size(), c.stinger ? 1u : 0u) << c.name;
        if (c.stinger) {
            EXPECT_EQ(played[0].sound, kOrcStinger) << c.name;
            EXPECT_EQ(played[0].kind, qnet::ServerSoundKind::PlaySound) << c.name;
            EXPECT_FALSE(played[0].entity) << c.name;
        }
        if (c.line) {
            EXPECT_EQ(quarnel_fixtures::log_lines_with(c.line), 1u) << c.name;
            ASSERT_EQ(chat.pending.size(), 1u) << c.name;
            // std::get throws if the entry is of another type, which fails the test as well.
            EXPECT_EQ(std::get<Exploration>(chat.pending[0]), (Exploration{"Westfall", 65})) << c.name;
        } else {
            const auto warning =
                fmt::format("exploration: discovered area {} has no AreaTable name \u2014 no message (sound only)", c.area);
            EXPECT_EQ(quarnel_fixtures::log_lines_with(warning), 1u) << c.name;
            EXPECT_TRUE(chat.pending.empty()) << c.name;
        }
    }
    // Without the player's body or fields nothing can say the race.
    for (const qnet::GuidIndex& index : {qnet::GuidIndex{}, u.index}) {
        Units bare = units();
        bare.stores.erase(bare.at(kMe).index);
        Outputs out;
        quarnel_app::ui_chat::feed::ChatLog chat;
        // The index may come from another set of units because units() numbers them the same way
        // each time. The area is named, so the chat entry is still made; only the sound is
        // missing.
        text::exploration_xp(40, 65, &table, &sounds, index, kMe, bare, out.sound_writer, chat);
        EXPECT_TRUE(out.sounds().empty());
        EXPECT_EQ(chat.pending.size(), 1u);
    }
}

// ---- the centre texts -----------------------------------------------------------------------------------

TEST(CombatTextCentre, MeleeResultsAgainstThePlayer) {
    struct Case {
        uint32_t hit_info, victim_state, damage, absorbed;
        // Signed here, unlike the resisted field of the spell damage message, so a vulnerability
        // can be written as a plain -20.
        int32_t resisted;
        uint32_t blocked;
        CombatTextEvent expected;
    };
    // The victim states 2, 3 and 5 to 8 decide first and show no amounts, even with damage
    // present, as in the parry with 50. The other states go by the amounts: resisted before
    // blocked before absorbed, and only then the critical flag 0x80 or a plain DAMAGE. Without
    // damage the result is a bare ABSORB or RESIST, or MISS when nothing is left.
    const Case cases[] = {
        {0, 2, 0, 0, 0, 0, event("DODGE")},
        {0, 3, 50, 0, 0, 0, event("PARRY")},
        {0, 5, 10, 0, 0, 5, event("BLOCK")},
        {0, 6, 0, 0, 0, 0, event("EVADE")},
        {0, 7, 0, 0, 0, 0, event("IMMUNE")},
        {0, 8, 0, 0, 0, 0, event("DEFLECT")},
        {0, 1, 40, 3, 2, 1, event("RESIST", "40", "2")},
        {0, 1, 40, 3, 0, 1, event("BLOCK", "40", "1")},
        {0, 4, 40, 3, 0, 0, event("ABSORB", "40", "3")},
        // A vulnerability's extra damage is no resist.
        {0, 1, 40, 0, -20, 0, event("DAMAGE", "40")},
        {0, 1, 40, 0, -20, 1, event("BLOCK", "40", "1")},
        {0x80, 1, 40, 0, 0, 0, event("DAMAGE_CRIT", "40")},
        {0, 1, 40, 0, 0, 0, event("DAMAGE", "40")},
        {0x20 | 0x40, 1, 0, 9, 0, 0, event("ABSORB")},
        {0x40, 1, 0, 0, 9, 0, event("RESIST")},
        {0, 1, 0, 0, 0, 0, event("MISS")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::melee_center_text(c.hit_info, c.victim_state, c.damage, c.absorbed, c.resisted, c.blocked),
                  c.expected)
            << c.expected.kind << " " << c.victim_state;
}

TEST(CombatTextCentre, PeriodicDamageOnThePlayer) {
    struct Case {
        uint32_t damage, absorbed;
        int32_t resisted;
        std::optional<CombatTextEvent> expected;
    };
    // The order turns round with the damage. When 30 lands, a resist of 2 wins over an absorb of
    // 4; when nothing lands, the absorb wins and the event has no amounts. A resist of -6 is extra
    // damage and leaves a plain DAMAGE.
    const Case cases[] = {
        {30, 4, 2, event("RESIST", "30", "2")},
        {30, 4, 0, event("ABSORB", "30", "4")},
        {30, 0, 0, event("DAMAGE", "30")},
        {30, 0, -6, event("DAMAGE", "30")},
        {0, 4, 2, event("SPELL_ABSORBED")},
        {0, 0, 2, event("SPELL_RESISTED")},
        {0, 0, 0, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::periodic_center_text(c.damage, c.absorbed, c.resisted), c.expected)
            << c.damage << " " << c.absorbed << " " << c.resisted;
}

// ---- trace lines -----------------------------------------------------------------------------------------

TEST(CombatTextTrace, SpellDamageAndPeriodicAurasAreTracedUnderFct) {
    // The process id keeps test processes that run at the same time from sharing one file.
    const auto path = std::filesystem::temp_directory_path() / ("quarnel-fct-trace-" + std::to_string(::getpid()));
    const Units u = units();
    const quarnel_app::names::NameCache names;
    // Declared outside the block so that the text can be checked after the environment is restored
    // and the file removed.
    std::string traced;
    {
        // The variables hold for this block only. The tag limits the trace to the combat-text
        // lines looked for below.
        engine::env::ScopedEnv env({{"QUARNEL_MOVE_TRACE", path.string()}, {"QUARNEL_MOVE_TRACE_TAGS", "fct"}});
        // Comes after the variables are set and before anything is traced, so that no trace state
        // from an earlier test stays in use.
        quarnel_assets::trace::reset_for_tests();
        Outputs out;
        combat::SpellDamageLog hit;
        hit.caster = kMe;
        hit.target = kFoe;
        hit.spell = kBolt;
        hit.damage = 80;
        // The critical bit, which the trace line has to show as crit=true.
        hit.hit_info = 0x2;
        const text::Scene scene{u.index, kMe, u, nullptr, {}};
        text::spell_damage_log(hit, scene, true, out.writers());
        text::periodic_aura_log(combat::PeriodicAuraLog{every_tick(), kFoe, kPet, kBolt}, scene,
                                text::Names{names, nullptr}, out.writers());
        quarnel_assets::trace::reset_for_tests();  // closes the file
        std::ifstream f(path);
        traced.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        std::filesystem::remove(path);
    }
    // Once more after the variables are back to their former values, so that later tests do not go
    // on with this test's trace.
    quarnel_assets::trace::reset_for_tests();
    // The GUIDs are written in hexadecimal with their prefix, so the player is 0x11. The count of
    // 10 is the whole of every_tick(), including the ticks that show nothing. The line break at
    // the end of each text makes sure that the line stops there.
    for (const std::string& want : {fmt::format("recv spelldmg atk={:#x} target={:#x} dmg=80 crit=true\n", kMe, kFoe),
                                    fmt::format("recv periodic caster={:#x} target={:#x} ticks=10\n", kPet, kFoe)})
        EXPECT_NE(traced.find(want), std::string::npos) << want << "in\n" << traced;
}

}  // namespace
}  // namespace interface_combat_log_text_test_file

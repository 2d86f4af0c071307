// The watch lines over a small world: update-field changes written as messages, the three systems
// run as a frame, and the combat lines they leave on the chat log — aura gains, fades and stacks,
// deaths and destroyed totems, pet loyalty — with their templates, kinds, spells and range filters.
#include "quarnel_app/interface/ui_chat/watch.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_formats/spells/catalog.hpp"

namespace ui_chat_watch_test {
namespace {

namespace cb = quarnel_app::ui_chat::combat;
namespace watch = cb::watch;
namespace qnet = quarnel_app::net;
using cb::LineSides;
using quarnel_app::ui_chat::feed::ChatLog;
using Kind = quarnel_app::ui_chat::event::ChatEventKind;
using Lines = std::vector<std::string>;

// GUIDs are told apart by their top 16 bits: the four players have zero there, creatures 0xF130
// and pets 0xF140. The low numbers 10 to 14 are also distinct, so no two units share an index
// entry.
constexpr uint64_t kMe = 1, kMember = 2, kEnemy = 3, kFriend = 4;
constexpr uint64_t kCreatureHigh = 0xF130ull << 48, kPetHigh = 0xF140ull << 48;
constexpr uint64_t kBoar = kCreatureHigh | 10, kMyPet = kPetHigh | 11, kEnemyPet = kPetHigh | 12;
constexpr uint64_t kTotem = kCreatureHigh | 13, kMemberPet = kPetHigh | 14;

// Unit flags as they go into field 46. The players, pets and the totem below carry kControlled,
// while a creature such as kBoar has neither bit and is therefore treated as a creature.
constexpr uint32_t kControlled = 0x8, kPvp = 0x1000;
// Keys into the table that factions() builds, written to a unit's field 35.
constexpr uint32_t kHostileTemplate = 2, kPlayerTemplate = 3, kFriendTemplate = 4;

// Spells of the small table.
constexpr uint32_t kArmor = 100, kCurse = 101, kHiddenA = 102, kHiddenB = 103, kNameless = 104, kUnknown = 999;
// The spells that summoned the totem and the pet. Death lines tell the two apart through the first
// effect given to them in spells().
constexpr uint32_t kTotemSpell = 200, kPetSpell = 201;

// The aura arrays pack their slots differently. kAura has one field per slot, kAuraFlags four bits
// per slot and so eight slots to a field, kApplications one byte per slot and so four to a field.
// Slot 33 has its spell in field 80, its flags in field 99 and its stack in byte 1 of field 121.
constexpr uint16_t kHealth = 22, kAura = 47, kAuraFlags = 95, kApplications = 113, kBytes1 = 138;
constexpr uint16_t kCreatedBySpell = 146;

// Collects index and value pairs for one unit. The setters return the builder itself, so a unit is
// described in one chained expression, and build() leaves the pairs in place.
struct Fields {
    std::vector<std::pair<uint16_t, uint32_t>> pairs;
    Fields& set(uint16_t index, uint32_t value) {
        pairs.emplace_back(index, value);
        return *this;
    }
    // A GUID takes two fields, low half first. For kMyPet at index 14 that writes 11 to field 14
    // and 0xF1400000 to field 15.
    Fields& guid(uint16_t index, uint64_t value) { return set(index, uint32_t(value)).set(index + 1, uint32_t(value >> 32)); }
    // Field 2 is what separates a player from a plain unit: 0x19 here against 0x9 in unit(), a
    // difference of the 0x10 bit.
    Fields& player(uint32_t flags, uint32_t faction) { return set(2, 0x19).set(46, flags).set(35, faction); }
    Fields& unit(uint32_t flags = 0, uint32_t faction = kFriendTemplate) { return set(2, 0x9).set(46, flags).set(35, faction); }
    // Names the owner in fields 14 and 15. A pet is judged by this owner, so the same pet fields
    // give different line kinds for kMe, kMember and kEnemy.
    Fields& created_by(uint64_t g) { return guid(14, g); }
    Fields& health(uint32_t h) { return set(kHealth, h); }
    qnet::ObjectStore build() const { return qnet::ObjectStore{qnet::ObjectFields::from_pairs(pairs)}; }
};

// The reactions rest on group masks alone. The player's template is in group 4, the hostile one
// lists 4 as its enemy group and the friendly one lists 4 as its friend group. Changing the
// player's group would turn both relations neutral and break the expected kinds.
quarnel_app::target::relations::Factions factions() {
    using quarnel_formats::factions::FactionTemplate;
    quarnel_app::target::relations::Factions f;
    f.catalog.templates[kHostileTemplate] = FactionTemplate{.faction = 200, .faction_group = 1, .enemy_group = 4};
    f.catalog.templates[kPlayerTemplate] = FactionTemplate{.faction = 300, .faction_group = 4};
    f.catalog.templates[kFriendTemplate] = FactionTemplate{.faction = 400, .faction_group = 8, .friend_group = 4};
    return f;
}

// The spell table behind the names. kUnknown has no row on purpose, because a missing row and a
// row with an empty name are handled differently.
quarnel_app::ui_action::Spells spells() {
    using quarnel_formats::spells::SpellDisplay;
    quarnel_formats::spells::Displays displays;
    const auto add = [&](uint32_t id, std::string name, uint32_t attributes = 0, uint32_t first_effect = 6) {
        SpellDisplay s;
        s.id = id;
        s.name = std::move(name);
        s.attributes = attributes;
        // Only the first effect is filled in, which is enough for the totem check.
        s.effect_kinds[0] = first_effect;
        displays.insert(id, std::move(s));
    };
    add(kArmor, "Frost Armor");
    add(kCurse, "Curse of Agony");
    // Each hidden spell carries a single attribute bit, a different one in each, so either bit by
    // itself has to keep a spell out of the log.
    add(kHiddenA, "Trigger", 0x80);
    add(kHiddenB, "Passive Link", 0x100);
    add(kNameless, "");
    // First effect 87 makes the summoned unit count as a totem. Effect 56 on the next row summons
    // as well but does not, so the pet made by it dies instead of being destroyed.
    add(kTotemSpell, "Searing Totem", 0, 87);
    add(kPetSpell, "Summon Imp", 0, 56);
    return quarnel_app::ui_action::Spells{quarnel_formats::spells::SpellCatalog::from_displays(std::move(displays)), {}};
}

// A line as "KEY|CHAT_MSG_…|spell|amount": the key its template and sides give, its kind, its spell
// text and its number.
std::string describe(const cb::PendingCombat& p) {
    // Source, target and the template's slot list are not in this text. Tests that care about them
    // compare the PendingCombat itself or call slot_list.
    return fmt::format("{}|{}|{}|{}", cb::line_key(p.line, p.sides), quarnel_app::ui_chat::event::event_name(p.kind),
                       p.fills.spell, p.fills.amount);
}

// The fixture holds one world with the resources the three systems read and the player already in
// it. Tests add units, announce field changes and then call frame() to collect what was queued.
struct WatchWorld : ::testing::Test {
    engine::World w;
    std::vector<engine::SystemId> systems;
    engine::Entity me;

    WatchWorld() {
        w.add_message<qnet::FieldChanged>();
        w.insert_resource(qnet::SelfGuid{kMe});
        quarnel_app::ui_party::GroupState group;
        group.own_flags = 0x01;
        // kMember is the only roster row, so kFriend and kEnemy are judged by faction and flags
        // rather than by group.
        group.roster = {{"Member", kMember, 1, 0x01}};
        w.insert_resource(std::move(group));
        // The index has to be in place before the first unit() call, which writes to it without a
        // check. That is why the player is spawned last in this constructor.
        w.insert_resource(qnet::GuidIndex{});
        w.insert_resource(qnet::Reputations{});
        // Default ranges are in force. The distances chosen in the range tests depend on them: 30
        // for creatures, 50 for hostile players and 60 for deaths.
        w.insert_resource(cb::CombatLogRanges{});
        w.insert_resource(ChatLog{});
        w.insert_resource(factions());
        w.insert_resource(spells());
        // frame() runs the systems in the order of this list.
        systems = {w.register_system("aura_lines", &watch::aura_lines),
                   w.register_system("death_lines", &watch::death_lines),
                   w.register_system("pet_loyalty_lines", &watch::pet_loyalty_lines)};
        me = unit(kMe, Fields{}.player(kControlled, kPlayerTemplate).health(100));
    }

    // A unit with its fields, at a place (the origin, where the player stands, by default).
    engine::Entity unit(uint64_t guid, const Fields& fields, glm::vec3 at = {}) {
        // The entity is indexed by GUID at once, so the systems and entity() can find it. A second
        // call with the same GUID would redirect the index to the new entity and leave the old one
        // in the world.
        const auto e = w.spawn(fields.build(), engine::Transform::from_xyz(at.x, at.y, at.z), qnet::Guid{guid});
        w.res_mut<qnet::GuidIndex>()->map[guid] = e;
        return e;
    }
    // The GUID must have been spawned through unit(), since the lookup result is dereferenced
    // directly.
    engine::Entity entity(uint64_t guid) { return *w.res<qnet::GuidIndex>()->find(guid); }

    // A field of a unit changes: the store takes the new value and the change is announced.
    void change(uint64_t guid, uint16_t field, uint32_t from, uint32_t to, uint8_t type = 3) {
        // The old value goes into the message only and is not compared with the store, so a test
        // may announce health 1 to 0 for a unit whose store says 100. Type 3 is a unit and 4 a
        // player; 5 stands for an object that is neither.
        const auto e = entity(guid);
        // The store changes immediately, while the message waits for the next frame. After two
        // changes to one field the store holds just the last value, but both messages keep their
        // own old and new values.
        if (auto* store = w.get_mut<qnet::ObjectStore>(e)) store->fields.insert(field, to);
        w.write(qnet::FieldChanged{e, guid, from, to, field, type});
    }
    // The aura slot's spell and its flags nibble as the server sends them together.
    void aura(uint64_t guid, uint8_t slot, uint32_t from, uint32_t to) {
        const auto e = entity(guid);
        auto& fields = w.get_mut<qnet::ObjectStore>(e)->fields;
        const uint16_t flags_field = uint16_t(kAuraFlags + slot / 8);
        // Slot 33 uses field 99 with a shift of 4, giving 0x90. Slot 31 uses field 98 with a shift
        // of 28, the highest four bits of the field.
        const uint32_t nibble = 0x9u << (4 * (slot % 8));
        const uint32_t flags = fields.raw(flags_field);
        // A gain sets bits within the slot's own four and a fade clears all four, so the other
        // seven slots in the field keep theirs. The flags are stored before the spell change is
        // announced, and no message is written for the flags field.
        fields.insert(flags_field, to != 0 ? flags | nibble : flags & ~(0xFu << (4 * (slot % 8))));
        change(guid, uint16_t(kAura + slot), from, to);
    }

    // One frame of the three systems; the lines they queued, taken off the log.
    std::vector<cb::PendingCombat> frame() {
        // The systems run before the message buffers advance, so changes written since the last
        // frame are there for each of them.
        for (auto id : systems) EXPECT_TRUE(w.run_system(id).has_value());
        w.update_messages();
        std::vector<cb::PendingCombat> out;
        // Taking the queue by exchange leaves the log empty, so lines from one frame cannot turn
        // up in the next. Pending items that are not combat lines are dropped.
        for (auto& item : std::exchange(w.res_mut<ChatLog>()->pending, {}))
            if (auto* combat = std::get_if<quarnel_app::ui_chat::feed::pending::Combat>(&item)) out.push_back(*combat->line);
        return out;
    }
    // Keeps the order of the queue, so comparing the result with a list also checks the order of
    // the lines.
    Lines frame_lines() {
        Lines out;
        for (const auto& p : frame()) out.push_back(describe(p));
        return out;
    }
};

// ---- auras ------------------------------------------------------------------------------------------

TEST_F(WatchWorld, ASlotGainsItsSpellThenTheNextSpellBeforeTheFadeThenFades) {
    // Without the control flag the boar is a creature, although its default template is the
    // friendly one.
    unit(kBoar, Fields{}.unit());
    aura(kBoar, 3, 0, kArmor);
    const auto gained = frame();
    ASSERT_EQ(gained.size(), 1u);
    cb::PendingCombat expected;
    // The template is copied from the result, so the comparison below covers the remaining
    // members. The template itself is checked through its key and its slot list.
    expected.line = gained[0].line;
    expected.fills.spell = "Frost Armor";
    expected.source = kBoar;
    expected.sides = LineSides::OtherOther;
    expected.kind = Kind::SpellPeriodicCreatureBuffs;
    EXPECT_EQ(gained[0], expected) << "the unit is the source, no target, no name to wait for";
    EXPECT_EQ(cb::line_key(gained[0].line, gained[0].sides), "AURAADDEDOTHERHELPFUL");
    EXPECT_EQ(cb::slot_list(gained[0].line.slots), "[Attacker, Spell]");

    // One message carries both spells, and two lines come of it: the new spell's gain first, then
    // the old spell's fade.
    aura(kBoar, 3, kArmor, kCurse);
    EXPECT_EQ(frame_lines(), (Lines{"AURAADDEDOTHERHELPFUL|CHAT_MSG_SPELL_PERIODIC_CREATURE_BUFFS|Curse of Agony|0",
                                    "AURAREMOVEDOTHER|CHAT_MSG_SPELL_AURA_GONE_OTHER|Frost Armor|0"}));
    aura(kBoar, 3, kCurse, 0);
    const auto faded = frame();
    ASSERT_EQ(faded.size(), 1u);
    EXPECT_EQ(describe(faded[0]), "AURAREMOVEDOTHER|CHAT_MSG_SPELL_AURA_GONE_OTHER|Curse of Agony|0");
    // The fade template takes the spell before the unit, the reverse of the gain template, so the
    // two cannot share one argument order.
    EXPECT_EQ(cb::slot_list(faded[0].line.slots), "[Spell, Attacker]");
    EXPECT_TRUE(frame().empty()) << "each change is read once";
}

// Each kind of unit goes through the same three changes. The spawn point is the player's own
// place, so range plays no part here.
TEST_F(WatchWorld, SlotsAndAffiliationsPickTemplateAndKind) {
    unit(kMyPet, Fields{}.unit(kControlled, kPlayerTemplate).created_by(kMe));
    // The member has the hostile template and the PvP flag but is still expected as PARTY:
    // membership of the group outranks faction.
    unit(kMember, Fields{}.player(kControlled | kPvp, kHostileTemplate));
    unit(kMemberPet, Fields{}.unit(kControlled, kPlayerTemplate).created_by(kMember));
    unit(kFriend, Fields{}.player(kControlled, kFriendTemplate));
    unit(kEnemy, Fields{}.player(kControlled | kPvp, kHostileTemplate));
    unit(kEnemyPet, Fields{}.unit(kControlled | kPvp, kHostileTemplate).created_by(kEnemy));
    // The boar is hostile too, yet without the control flag it is logged as CREATURE and not as
    // HOSTILEPLAYER.
    unit(kBoar, Fields{}.unit(0, kHostileTemplate));
    struct Case {
        uint64_t guid;
        const char* self_or_other;
        const char* group;  // of the gained kinds
        const char* gone;   // of the faded kind
    };
    // Gained and faded kinds are grouped differently. The player's pet shows it best: its template
    // says OTHER, its gains count as SELF and its fades as PARTY. Fades know just SELF, PARTY and
    // OTHER, so friendly players, hostile players and creatures fall together there.
    const Case cases[] = {
        {kMe, "SELF", "SELF", "SELF"},
        {kMyPet, "OTHER", "SELF", "PARTY"},
        {kMember, "OTHER", "PARTY", "PARTY"},
        {kMemberPet, "OTHER", "PARTY", "PARTY"},
        {kFriend, "OTHER", "FRIENDLYPLAYER", "OTHER"},
        {kEnemy, "OTHER", "HOSTILEPLAYER", "OTHER"},
        {kEnemyPet, "OTHER", "HOSTILEPLAYER", "OTHER"},
        {kBoar, "OTHER", "CREATURE", "OTHER"},
    };
    for (const auto& c : cases) {
        // Slot 31 is the last helpful slot and 32 the first harmful one.
        aura(c.guid, 31, 0, kArmor);
        // Slot 32 starts the harmful range. The slot decides between buff and damage kinds, not
        // the spell.
        aura(c.guid, 32, 0, kCurse);
        aura(c.guid, 31, kArmor, 0);
        const Lines expected{
            fmt::format("AURAADDED{}HELPFUL|CHAT_MSG_SPELL_PERIODIC_{}_BUFFS|Frost Armor|0", c.self_or_other, c.group),
            fmt::format("AURAADDED{}HARMFUL|CHAT_MSG_SPELL_PERIODIC_{}_DAMAGE|Curse of Agony|0", c.self_or_other,
                        c.group),
            fmt::format("AURAREMOVED{}|CHAT_MSG_SPELL_AURA_GONE_{}|Frost Armor|0", c.self_or_other, c.gone),
        };
        EXPECT_EQ(frame_lines(), expected) << c.guid;
        // The harmful aura is cleared and its fade line thrown away. Without the extra frame that
        // line would lead the next unit's list.
        aura(c.guid, 32, kCurse, 0);
        frame();
    }
}

TEST_F(WatchWorld, SpellsTheLogHidesGiveNoLineAndUnknownOnesAnEmptyName) {
    unit(kBoar, Fields{}.unit());
    struct Case {
        uint32_t spell;
        Lines expected;
    };
    // An empty name in the table silences the spell, while a spell missing from the table is still
    // logged with an empty name.
    const Case cases[] = {
        {kHiddenA, {}},
        {kHiddenB, {}},
        {kNameless, {}},
        {kUnknown, {"AURAADDEDOTHERHELPFUL|CHAT_MSG_SPELL_PERIODIC_CREATURE_BUFFS||0",
                    "AURAREMOVEDOTHER|CHAT_MSG_SPELL_AURA_GONE_OTHER||0"}},
    };
    for (const auto& c : cases) {
        // Gain and fade fall in the same frame, so the slot is already empty when the systems run.
        // Both lines must therefore come from the values in the messages.
        aura(kBoar, 0, 0, c.spell);
        aura(kBoar, 0, c.spell, 0);
        EXPECT_EQ(frame_lines(), c.expected) << c.spell;
    }
    // Without a spell table every spell is nameless and every line goes.
    w.remove_resource<quarnel_app::ui_action::Spells>();
    aura(kBoar, 0, 0, kHiddenA);
    // The same spell gave no line above. Its hiding bit is in the table, so without the table
    // nothing marks it as hidden.
    EXPECT_EQ(frame_lines(), (Lines{"AURAADDEDOTHERHELPFUL|CHAT_MSG_SPELL_PERIODIC_CREATURE_BUFFS||0"}));
}

TEST_F(WatchWorld, ARisingStackByteNamesItsSlotsAuraAndCount) {
    unit(kBoar, Fields{}.unit());
    aura(kBoar, 6, 0, kArmor);    // field 114, byte 2
    aura(kBoar, 33, 0, kCurse);   // field 121, byte 1
    aura(kBoar, 34, 0, kArmor);   // field 121, byte 2
    // The gains are used up in a frame of their own, because a stack that rises in the same frame
    // as its slot's spell change is not reported.
    frame();
    struct Case {
        const char* what;
        uint16_t field;
        uint32_t from, to;
        Lines expected;
    };
    // The stored byte is one less than the count shown: byte value 2 is logged as 3. In the
    // two-byte case 0x00040100 has 1 in byte 1 and 4 in byte 2, giving counts 2 and 5. Slot 34
    // holds Frost Armor and is still logged as harmful, because its number is past 31.
    const Case cases[] = {
        {"byte 2 from 1 to 2", 114, 0x00010000, 0x00020000,
         {"AURAAPPLICATIONADDEDOTHERHELPFUL|CHAT_MSG_SPELL_PERIODIC_CREATURE_BUFFS|Frost Armor|3"}},
        {"a falling byte", 114, 0x00020000, 0x00010000, {}},
        {"a byte of an empty slot", 114, 0x00000000, 0x00000005, {}},
        {"two bytes, lowest first", 121, 0x00000000, 0x00040100,
         {"AURAAPPLICATIONADDEDOTHERHARMFUL|CHAT_MSG_SPELL_PERIODIC_CREATURE_DAMAGE|Curse of Agony|2",
          "AURAAPPLICATIONADDEDOTHERHARMFUL|CHAT_MSG_SPELL_PERIODIC_CREATURE_DAMAGE|Frost Armor|5"}},
        {"one rises while another falls", 121, 0x00040100, 0x00030200,
         {"AURAAPPLICATIONADDEDOTHERHARMFUL|CHAT_MSG_SPELL_PERIODIC_CREATURE_DAMAGE|Curse of Agony|3"}},
    };
    for (const auto& c : cases) {
        // The systems compare the old and new values of the message byte by byte. Byte 0 of field
        // 114 belongs to slot 4, which holds no spell, so its rise has no aura to name.
        change(kBoar, c.field, c.from, c.to);
        EXPECT_EQ(frame_lines(), c.expected) << c.what;
    }
    const auto line = [&] {
        change(kBoar, 114, 0x00020000, 0x00030000);
        return frame();
    }();
    ASSERT_EQ(line.size(), 1u);
    // The stack template is the gain template's order with the count added at the end.
    EXPECT_EQ(cb::slot_list(line[0].line.slots), "[Attacker, Spell, Amount]");
}

TEST_F(WatchWorld, AStackRisingWithItsSlotsSpellChangeIsNotCounted) {
    unit(kBoar, Fields{}.unit());
    const auto boar = entity(kBoar);
    unit(kEnemy, Fields{}.player(kControlled | kPvp, kHostileTemplate));
    // Slot 1 is a helpful slot, so the curse is logged among the buffs below.
    aura(kEnemy, 1, 0, kCurse);
    frame();
    // The boar's slot 1 gains a spell with a stack in the same frame; the enemy's slot 1 only stacks,
    // and a message of the boar's applications after the gain still belongs to the frame's change.
    change(kEnemy, kApplications, 0, 0x0100);
    // Both units use slot 1, so the check for a spell change has to look at unit and slot
    // together. By slot alone the enemy's stack would be lost as well.
    aura(kBoar, 1, 0, kArmor);
    change(kBoar, kApplications, 0, 0x0100);
    // The enemy's stack message was written first but its line comes second: the frame's gains are
    // queued ahead of its stack lines.
    EXPECT_EQ(frame_lines(), (Lines{"AURAADDEDOTHERHELPFUL|CHAT_MSG_SPELL_PERIODIC_CREATURE_BUFFS|Frost Armor|0",
                                    "AURAAPPLICATIONADDEDOTHERHELPFUL|CHAT_MSG_SPELL_PERIODIC_HOSTILEPLAYER_BUFFS|"
                                    "Curse of Agony|2"}));
    // An entity whose fields are gone is passed over.
    w.remove<qnet::ObjectStore>(boar);
    w.write(qnet::FieldChanged{boar, kBoar, 0x0100, 0x0200, kApplications, 3});
    EXPECT_TRUE(frame().empty());
}

TEST_F(WatchWorld, AurasKeepToTheirRangeAndOtherObjectsAreIgnored) {
    // Both units stand 40 away, the boar along x and the enemy along z. The distance lies between
    // the two ranges, so one line is dropped and the other kept.
    unit(kBoar, Fields{}.unit(), {40, 0, 0});
    unit(kEnemy, Fields{}.player(kControlled | kPvp, kHostileTemplate), {0, 0, 40});
    aura(kBoar, 0, 0, kArmor);  // the creature range is 30
    aura(kEnemy, 0, 0, kArmor);  // hostile players are logged up to 50
    EXPECT_EQ(frame_lines(), (Lines{"AURAADDEDOTHERHELPFUL|CHAT_MSG_SPELL_PERIODIC_HOSTILEPLAYER_BUFFS|Frost Armor|0"}));
    // A game object's field 47 is no aura, and an unindexed GUID is unknown, whose range is 0.
    const auto crate = w.spawn(Fields{}.build(), engine::Transform{});
    w.write(qnet::FieldChanged{crate, 0xF110000000000001ull, 0, kArmor, kAura, 5});
    // The message points at the boar's live entity but carries a GUID that is not in the index.
    // The affiliation comes from the GUID, so the boar's own creature range does not apply.
    w.write(qnet::FieldChanged{entity(kBoar), kCreatureHigh | 77, 0, kArmor, kAura, 3});
    EXPECT_TRUE(frame().empty());
}

// ---- deaths -------------------------------------------------------------------------------------------

TEST_F(WatchWorld, AUnitThatDiesIsLoggedByItsSideAndATotemIsDestroyed) {
    unit(kBoar, Fields{}.unit().health(10));
    unit(kFriend, Fields{}.player(kControlled, kFriendTemplate).health(10));
    unit(kEnemy, Fields{}.player(kControlled | kPvp, kHostileTemplate).health(10));
    // The totem belongs to a friendly player, which makes its destruction a friendly death. It
    // needs no starting health, since change() writes the field.
    unit(kTotem, Fields{}.unit(kControlled, kPlayerTemplate).created_by(kFriend).set(kCreatedBySpell, kTotemSpell));
    unit(kMyPet, Fields{}.unit(kControlled, kPlayerTemplate).created_by(kMe).set(kCreatedBySpell, kPetSpell));
    struct Case {
        uint64_t guid;
        uint32_t from, to;
        Lines expected;
    };
    // A line needs health to reach zero from above zero, so neither 0 to 30 nor 30 to 12 gives
    // one. The boar's death is of the hostile kind even though its template is friendly.
    const Case cases[] = {
        {kMe, 1, 0, {"UNITDIESSELF|CHAT_MSG_COMBAT_FRIENDLY_DEATH||0"}},
        {kBoar, 10, 0, {"UNITDIESOTHER|CHAT_MSG_COMBAT_HOSTILE_DEATH||0"}},
        {kFriend, 10, 0, {"UNITDIESOTHER|CHAT_MSG_COMBAT_FRIENDLY_DEATH||0"}},
        {kEnemy, 10, 0, {"UNITDIESOTHER|CHAT_MSG_COMBAT_HOSTILE_DEATH||0"}},
        {kTotem, 5, 0, {"UNITDESTROYEDOTHER|CHAT_MSG_COMBAT_FRIENDLY_DEATH||0"}},
        // A summoning effect outside the totem kinds is a death.
        {kMyPet, 5, 0, {"UNITDIESOTHER|CHAT_MSG_COMBAT_FRIENDLY_DEATH||0"}},
        {kBoar, 0, 30, {}},  // resurrection
        {kBoar, 30, 12, {}},
    };
    for (const auto& c : cases) {
        change(c.guid, kHealth, c.from, c.to);
        EXPECT_EQ(frame_lines(), c.expected) << c.guid << ": " << c.from << " to " << c.to;
    }
    // The player's own death line leaves out the attacker and names the player as its source.
    change(kMe, kHealth, 1, 0);
    const auto mine = frame();
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].source, kMe);
    // The player stands on the source side, which is what makes the key end in SELF.
    EXPECT_EQ(mine[0].sides, LineSides::SelfOther);
    EXPECT_EQ(cb::slot_list(mine[0].line.slots), "[Attacker]");

    // Without the spell table a totem is not recognised; a player unit's message counts too.
    w.remove_resource<quarnel_app::ui_action::Spells>();
    change(kTotem, kHealth, 5, 0, 4);
    change(kTotem, kHealth, 5, 0, 5);  // no unit
    // Two messages were written and one line is expected: type 4 passes and type 5 does not. The
    // totem now dies like other units, because its summoning effect can no longer be looked up.
    EXPECT_EQ(frame_lines(), (Lines{"UNITDIESOTHER|CHAT_MSG_COMBAT_FRIENDLY_DEATH||0"}));
}

TEST_F(WatchWorld, DeathsKeepToTheDeathRangeWhateverTheUnit) {
    // At 40 the boar is outside the creature range but inside the death range. At 70 the enemy is
    // outside both the death range and the hostile player range.
    unit(kBoar, Fields{}.unit().health(10), {40, 0, 0});
    unit(kEnemy, Fields{}.player(kControlled | kPvp, kHostileTemplate).health(10), {0, 0, 70});
    aura(kBoar, 0, 0, kArmor);
    EXPECT_TRUE(frame().empty()) << "the creature range is 30";
    change(kBoar, kHealth, 10, 0);
    change(kEnemy, kHealth, 10, 0);
    EXPECT_EQ(frame_lines(), (Lines{"UNITDIESOTHER|CHAT_MSG_COMBAT_HOSTILE_DEATH||0"})) << "the death range is 60";

    // An entity without fields has no death; an unindexed GUID is unknown and judged on the death range.
    const auto ghost = w.spawn(engine::Transform{});
    w.write(qnet::FieldChanged{ghost, kCreatureHigh | 78, 10, 0, kHealth, 3});
    // The place comes from the boar's entity, 40 away and so within 60, while the line's source is
    // the GUID in the message. An unknown unit's death is logged as hostile.
    w.write(qnet::FieldChanged{entity(kBoar), kCreatureHigh | 79, 10, 0, kHealth, 3});
    const auto unknown = frame();
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(describe(unknown[0]), "UNITDIESOTHER|CHAT_MSG_COMBAT_HOSTILE_DEATH||0");
    EXPECT_EQ(unknown[0].source, kCreatureHigh | 79);
}

// ---- pet loyalty ---------------------------------------------------------------------------------

TEST_F(WatchWorld, OnlyThePlayersPetsLoyaltyChangesBetweenKnownLevelsAreLogged) {
    // The pet stands 500 away, beyond the default ranges used elsewhere, so a line here means that
    // loyalty is not filtered by distance.
    unit(kMyPet, Fields{}.unit(kControlled, kPlayerTemplate).created_by(kMe), {500, 0, 0});
    unit(kEnemyPet, Fields{}.unit(kControlled | kPvp, kHostileTemplate).created_by(kEnemy));
    struct Case {
        const char* what;
        uint64_t guid;
        uint16_t field;
        uint32_t from, to;
        Lines expected;
    };
    // The loyalty level is byte 1 of the field: 0x0300 is level 3. Level 0 on either side means
    // unknown and gives no line. From 0x02000301 to 0x00000305 bytes 0 and 3 change while byte 1
    // stays 3, so nothing is logged.
    const Case cases[] = {
        {"3 to 4, far away", kMyPet, kBytes1, 0x0300, 0x0400, {"PET_LOYALTY_GAIN|CHAT_MSG_COMBAT_MISC_INFO||0"}},
        {"4 to 3", kMyPet, kBytes1, 0x0400, 0x0300, {"PET_LOYALTY_LOSS|CHAT_MSG_COMBAT_MISC_INFO||0"}},
        {"first sighting", kMyPet, kBytes1, 0x0000, 0x0300, {}},
        {"to nothing", kMyPet, kBytes1, 0x0300, 0x0000, {}},
        {"other bytes", kMyPet, kBytes1, 0x02000301, 0x00000305, {}},
        {"another player's pet", kEnemyPet, kBytes1, 0x0300, 0x0400, {}},
        {"another field", kMyPet, 139, 0x0300, 0x0400, {}},
    };
    for (const auto& c : cases) {
        change(c.guid, c.field, c.from, c.to);
        EXPECT_EQ(frame_lines(), c.expected) << c.what;
    }
    change(kMyPet, kBytes1, 0x0100, 0x0200);
    const auto line = frame();
    ASSERT_EQ(line.size(), 1u);
    cb::PendingCombat expected;
    expected.line = line[0].line;
    expected.sides = LineSides::OtherOther;
    expected.kind = Kind::CombatMiscInfo;
    EXPECT_EQ(line[0], expected) << "no source, no target, no fills";
    // The template is a fixed sentence without arguments, which is why the line can go without
    // source and spell.
    EXPECT_TRUE(line[0].line.slots.empty());
}

// ---- before the player is known ------------------------------------------------------------------

TEST_F(WatchWorld, NothingIsQueuedBeforeThePlayerIsKnownNorLaterForThoseChanges) {
    unit(kBoar, Fields{}.unit().health(10));
    unit(kMyPet, Fields{}.unit(kControlled, kPlayerTemplate).created_by(kMe));
    // The resource stays and only its value is cleared, so the systems run with an unknown player
    // rather than without the resource.
    w.res_mut<qnet::SelfGuid>()->guid.reset();
    // One change for each of the three systems, and each would give a line if the player were
    // known.
    aura(kBoar, 0, 0, kArmor);
    change(kBoar, kHealth, 10, 0);
    change(kMyPet, kBytes1, 0x0300, 0x0400);
    // This frame must consume the messages even though nothing is logged. Otherwise the old
    // changes would appear as soon as the GUID is set.
    EXPECT_TRUE(frame().empty());
    w.res_mut<qnet::SelfGuid>()->guid = kMe;
    EXPECT_TRUE(frame().empty()) << "the changes were passed over, not kept";
}

}  // namespace
}  // namespace ui_chat_watch_test

// The pet book's slots from the pet's entries (which entries show, their order, what each slot
// carries), the pet name token of the player's class, and the autocast switch carried onto the
// entry and the bar.
#include "quarnel_app/interface/ui_pet_book/book.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_app/game/ui_pet/bar.hpp"
#include "quarnel_formats/class_tables.hpp"
#include "quarnel_formats/spells/catalog.hpp"
#include "quarnel_formats/spells/display.hpp"

namespace quarnel_app::ui_pet_book {
namespace {

using quarnel_formats::spells::SpellDisplay;
using Clock = std::chrono::steady_clock;
using Ids = std::vector<uint32_t>;

// kUnknown has no row in the catalog. The two Claws share name and rank, and their ids run against
// the order in which the slot test lists them.
constexpr uint32_t kGrowl10 = 14921, kGrowl9 = 14920, kBite = 17253, kProwl = 24450, kAvoid = 24495,
                   kHidden = 24604, kClawA = 16827, kClawB = 16828, kUnknown = 999;
// An entry word keeps the spell in its low 16 bits and its state at the top: 0x80000000 allows
// autocast and 0x40000000 turns it on. Bite, 17253 or 0x4365, is therefore 0x81004365 when allowed
// but off.
constexpr uint32_t kAllowed = 0x81000000u, kSpell = 0x01000000u;

// The rows differ in just what the tests need: ranks for the order, an active icon for the toggle,
// and the passive and hidden marks.
quarnel_formats::spells::SpellCatalog catalog() {
    quarnel_formats::spells::Displays d;
    const auto add = [&](uint32_t id, const char* name, const char* rank, auto edit) {
        SpellDisplay s;
        s.id = id;
        s.name = name;
        s.rank = rank;
        s.icon = "Interface\\Icons\\Pet_" + std::to_string(id);
        edit(s);
        d.insert(id, std::move(s));
    };
    const auto plain = [](SpellDisplay&) {};
    add(kGrowl10, "Growl", "Rank 10", plain);
    add(kGrowl9, "Growl", "Rank 9", plain);
    add(kBite, "Bite", "Rank 1", plain);
    add(kProwl, "Prowl", "Rank 1", [](SpellDisplay& s) {
        s.active_icon_id = 9;
        s.active_icon = "Interface\\Icons\\Prowl_On";
    });
    add(kAvoid, "Avoidance", "Rank 1", [](SpellDisplay& s) { s.passive = true; });
    // Unlike the passive Avoidance, which stays in the book, a spell with this attribute is left
    // out of it.
    add(kHidden, "Hidden Tamer", "", [](SpellDisplay& s) { s.attributes = 0x80; });
    add(kClawA, "Claw", "Rank 2", plain);
    add(kClawB, "Claw", "Rank 2", plain);
    return quarnel_formats::spells::SpellCatalog::from_displays(std::move(d));
}

// A pet with the spell's aura in slot 0 under that flag nibble.
::quarnel_app::net::ObjectFields pet_with_aura(uint32_t spell, uint32_t flags) {
    // Field 47 is the spell of aura slot 0. That slot's flags are the lowest nibble of field 95,
    // so they need no shift.
    return ::quarnel_app::net::ObjectFields::from_pairs({{47, spell}, {95, flags}});
}

// The inputs of pet_book_slots with one fixed instant, so that cooldown times come out exact.
struct Book {
    quarnel_formats::spells::SpellCatalog spells = catalog();
    spell::cooldowns::Cooldowns cooldowns;
    Clock::time_point now = Clock::now();
    // Ties 40.0 seconds on the interface clock to the instant above. Members are initialised in
    // the order of declaration, so now has to stay before clock.
    ui_script::UiClock clock{40.0, now};
    // Leaving the pet out passes null, which stands for a pet whose fields are not known.
    std::vector<SpellSlotView> slots(const std::vector<uint32_t>& entries, const ObjectFields* pet = nullptr) {
        return pet_book_slots(entries, spells, cooldowns, pet, clock, now);
    }
    static Ids ids(const std::vector<SpellSlotView>& slots) {
        Ids out;
        for (const auto& s : slots) out.push_back(s.spell_id);
        return out;
    }
};

TEST(PetBookSlots, ShowTheKnownUnhiddenEntriesInNameAndRankOrder) {
    Book t;
    // Rank 10 before Rank 9 in the server's order, and two spells whose keys are equal.
    const auto slots = t.slots({kAllowed | kGrowl10, kSpell | kHidden, kSpell | kUnknown, kAllowed | kGrowl9,
                                kSpell | kClawB, kSpell | kClawA, 0xC1000000u | kBite, kSpell | kAvoid});
    // Eight entries go in and six slots come out. Comparing ranks as text would put "Rank 10"
    // before "Rank 9", so the number has to be compared. Claw 16828 stays ahead of 16827 because
    // it came first, which needs a sort that keeps equal keys in place.
    EXPECT_EQ(Book::ids(slots), (Ids{kAvoid, kBite, kClawB, kClawA, kGrowl9, kGrowl10}))
        << "the rank number decides, equal keys keep the server's order, hidden and unknown spells are left out";

    const SpellSlotView& bite = slots[1];
    EXPECT_EQ(bite.name, "Bite");
    EXPECT_EQ(bite.rank, "Rank 1");
    EXPECT_EQ(bite.texture, "Interface\\Icons\\Pet_17253");
    EXPECT_EQ(bite.action, 0xC1000000u | kBite) << "the whole entry word";
    ASSERT_TRUE(bite.autocast.has_value());
    // 0xC1000000 has both top bits set, allowed and enabled, so both flags are true here.
    EXPECT_TRUE(bite.autocast->autocast_allowed);
    EXPECT_TRUE(bite.autocast->autocast_enabled);
    EXPECT_FALSE(bite.cooldown.has_value());
    EXPECT_TRUE(slots[0].passive);
    EXPECT_FALSE(bite.passive);
    // Slot 2 is Claw 16828 with the plain 0x01000000 word: its autocast value is present and says
    // not allowed, rather than being empty.
    ASSERT_TRUE(slots[2].autocast.has_value()) << "an entry without autocast still says so";
    EXPECT_FALSE(slots[2].autocast->autocast_allowed);
    // 0x81014365 has an extra bit just above the id; masking to 16 bits still gives 0x4365, which
    // is 17253.
    EXPECT_EQ(Book::ids(t.slots({kAllowed | 0x10000u | kBite})), Ids{kBite}) << "the spell is the low 16 bits";
}

// A slot is current when the pet's fields are known, the spell has an active icon, and its own
// aura is on the pet with the lowest flag bit set. Each later row breaks one of these.
TEST(PetBookSlots, AToggleIsCurrentWhileItsAuraIsOnThePet) {
    struct Case {
        const char* what;
        uint32_t spell, aura_spell, flags;
        bool with_pet, current;
    };
    // 0x9 and 0x8 differ in the lowest bit alone, so the first two rows isolate that flag.
    const Case cases[] = {
        {"aura on with its first flag", kProwl, kProwl, 0x9, true, true},
        {"aura without the first flag", kProwl, kProwl, 0x8, true, false},
        {"another spell's aura", kProwl, kBite, 0x9, true, false},
        {"a spell without an active icon", kBite, kBite, 0x9, true, false},
        {"the pet's fields unknown", kProwl, kProwl, 0x9, false, false},
    };
    for (const Case& c : cases) {
        Book t;
        const auto pet = pet_with_aura(c.aura_spell, c.flags);
        // The aura fields are built in every case, and the last row merely withholds them, so that
        // row tests the null pointer and nothing else.
        const auto slots = t.slots({kSpell | c.spell}, c.with_pet ? &pet : nullptr);
        ASSERT_EQ(slots.size(), 1u) << c.what;
        EXPECT_EQ(slots[0].current, c.current) << c.what;
        EXPECT_EQ(slots[0].texture, "Interface\\Icons\\Pet_" + std::to_string(c.spell))
            << c.what << ": the book never shows the active icon";
    }
}

TEST(PetBookSlots, ACooldownOfThePetStandsOnTheInterfaceClock) {
    Book t;
    // This is a copy: the 6000 ms reach the cooldown store through start_spell, while the
    // catalog's own Bite stays unchanged.
    SpellDisplay bite = *t.spells.get(kBite);
    bite.recovery_ms = 6000;
    t.cooldowns.start_spell(kBite, bite, 0, t.now, nullptr);
    const auto slots = t.slots({kSpell | kBite, kSpell | kAvoid});
    ASSERT_EQ(slots.size(), 2u);
    // Bite is listed first but sorts after Avoidance, so its cooldown is in slot 1.
    ASSERT_TRUE(slots[1].cooldown.has_value());
    // The cooldown began at the instant the clock calls 40.0 seconds, hence 40000 ms.
    EXPECT_EQ(slots[1].cooldown->start_ms, 40000);
    EXPECT_EQ(slots[1].cooldown->duration_ms, 6000);
    EXPECT_FALSE(slots[0].cooldown.has_value());
}

TEST(PetBookToken, IsTheClassRowsTokenPetWithoutOneAndNoneWithoutARow) {
    quarnel_formats::chr_classes::ChrClasses classes;
    classes.classes[9].pet_name_token = "DEMON";
    classes.classes[3].pet_name_token = "PET";
    // A row that exists with an empty token, to be told apart from class 5, which has no row at
    // all.
    classes.classes[1] = {};
    struct Case {
        const char* what;
        std::optional<uint8_t> klass;
        std::optional<std::string> token;
    };
    const Case cases[] = {
        {"warlock", 9, "DEMON"},
        {"hunter", 3, "PET"},
        {"a row without a token", 1, "PET"},
        {"a class without a row", 5, std::nullopt},
        {"no class field", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<uint16_t, uint32_t>> pairs{{2, 0x19}};
        // The class is the second byte of field 36, so class 9 is stored as 0x900. Without a class
        // the field is left out altogether.
        if (c.klass) pairs.emplace_back(36, uint32_t(*c.klass) << 8);
        const auto player = ::quarnel_app::net::ObjectFields::from_pairs(pairs);
        EXPECT_EQ(pet_name_token(classes, &player), c.token) << c.what;
    }
    EXPECT_EQ(pet_name_token(classes, nullptr), std::nullopt) << "no player";
}

// toggle_autocast finds the first entry of the spell that allows autocast, flips its 0x40000000
// bit and copies the new state to the matching bar slots. It returns the new state, or nothing
// when no entry qualifies.
TEST(PetBookAutocast, FlipsTheFirstAllowingEntryAndTheBarSlotsHoldingIt) {
    struct Case {
        const char* what;
        std::vector<uint32_t> spells;
        std::array<uint32_t, ui_pet::kBarSlots> actions;
        uint32_t spell;
        std::optional<bool> on;
        std::vector<uint32_t> spells_after;
        std::array<uint32_t, ui_pet::kBarSlots> actions_after;
    };
    // Slots match an entry when they agree apart from the two autocast bits, so 0x01004365 follows
    // 0x81004365 but 0x81014365 does not. The state is set, not flipped, per slot: on turning off,
    // 0x01004365 stays as it is, where a flip would give 0x41004365. An empty slot would match the
    // entry of spell 0 under that rule and has to be skipped.
    const Case cases[] = {
        {"entry and slot 4 turn on; a slot without the allowed bit follows and keeps it clear",
         {0x81004365},
         {0x01004365, 0, 0, 0x81004365},
         17253,
         true,
         {0xC1004365},
         {0x41004365, 0, 0, 0xC1004365}},
        {"turning off",
         {0xC1004365},
         {0x01004365, 0xC1004365, 0x01004366},
         17253,
         false,
         {0x81004365},
         {0x01004365, 0x81004365, 0x01004366}},
        {"the first allowing entry from the start",
         {0x01004365, 0x81004365, 0x81004365},
         {},
         17253,
         true,
         {0x01004365, 0xC1004365, 0x81004365},
         {}},
        {"a slot with other carried bits is another entry",
         {0x81004365},
         {0x81014365},
         17253,
         true,
         {0xC1004365},
         {0x81014365}},
        {"no entry allows autocast", {0x01004365}, {0x01004365}, 17253, std::nullopt, {0x01004365}, {0x01004365}},
        {"an id past 16 bits matches nothing", {0x81004365}, {}, 0x10000u | 17253, std::nullopt, {0x81004365}, {}},
        {"an empty slot stays empty", {0x80000000}, {0, 0x80000000}, 0, true, {0xC0000000}, {0, 0xC0000000}},
    };
    for (const Case& c : cases) {
        ui_pet::PetBar bar;
        bar.pet_guid = 0x22;
        bar.spells = c.spells;
        bar.actions = c.actions;
        bar.generation = 5;
        EXPECT_EQ(toggle_autocast(bar, c.spell), c.on) << c.what;
        EXPECT_EQ(bar.spells, c.spells_after) << c.what;
        EXPECT_EQ(bar.actions, c.actions_after) << c.what;
        // The condition asks whether the optional holds a value, not which one, so turning off
        // also expects 6. One switch raises the generation once, however many slots follow.
        EXPECT_EQ(bar.generation, c.on ? 6u : 5u) << c.what;
    }
}

}  // namespace
}  // namespace quarnel_app::ui_pet_book

// The spellbook, the stance bar, the macros and the pet bar end to end: the headless client with the
// whole game group over the generated fixture installation and a per-user folder whose AddOns folder
// holds FixtureBook.
//
// The client logs in through the loopback logon and world servers and enters the world as Ann, an
// orc warrior who knows the fixture's bolt and the warriors' stance; the server then teaches her the
// shout. The book shows the bolt under General and the stance and the shout under the class line's
// tab, the shout's learning lands in that tab, and the page matches the golden
// spellbook_640x360.png; her class's two talent pages list their talents. CastSpellByName of the shout sends its cast; the first press of the stance
// casts it, and once the server put her in the stance the second press cancels its aura. The server
// gives her a wolf with a bite on its bar's first slot: CastPetAction(1) sends the bite's pet action.
// A macro made in Lua lands in her character's macro file and is there again after ReloadUI. At a
// stable master, the window its list opened closes once she is out of its reach.
//
// The picture is of the interface: an opaque backdrop hides the world.
// To take a new golden, run with QUARNEL_UPDATE_GOLDEN=1 (never under CI), look at
// libs/quarnel_app/tests/ui_spellbook/golden/* and commit it.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "quarnel_app/tests/addon_client.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_app/tests/interface/ui_scene_support.hpp"
#include "quarnel_app/interface/ui_macro/files.hpp"
#include "quarnel_app/interface/ui_macro/store.hpp"
#include "tests/fixtures/installation/book_addon.hpp"
#include "tests/fixtures/installation/form_tables.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/installation/pet_tables.hpp"
#include "tests/fixtures/installation/spell_tables.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace quarnel_app::ui_spellbook::spellbook_done_test {
namespace {

namespace fs = std::filesystem;
namespace fx = quarnel_fixtures::world;
namespace inst = quarnel_fixtures::installation;
namespace golden = quarnel_app::testing::golden;
namespace scene = quarnel_app::testing::addon_scene;
namespace ui_scene = quarnel_app::testing::ui_scene;
using namespace std::chrono_literals;
using scene::lines_of;
using scene::WorldPeer;
using Message = std::pair<uint16_t, std::vector<uint8_t>>;
using Lines = std::vector<std::string>;

constexpr uint32_t kW = 640, kH = 360;
constexpr uint64_t kMe = ::road_test::kMe;
constexpr float kAnnX = -266, kAnnY = -300, kAnnZ = 40;  // above the ground: she falls onto it
constexpr uint32_t kPlayerTemplate = 2;
constexpr uint8_t kOrc = 2, kWarrior = 1;
constexpr uint16_t kFormField = 138;  // byte 2: the shapeshift form
constexpr uint16_t kSummonField = 8;  // the player's pet
constexpr uint16_t kSummonedByField = 12;

constexpr uint16_t kInitialSpells = 0x12A, kLearnedSpell = 0x12B, kPetSpells = 0x179;
constexpr uint16_t kCastSpell = 0x12E, kCancelAura = 0x136, kPetAction = 0x175;

// The wolf, with the bite on the first slot (a spell word: kind 1), the attack and follow orders
// and the three reactions.
constexpr uint32_t kWolfEntry = 1170;
constexpr uint64_t kWolf = 0xF140000000000000ull | (uint64_t(kWolfEntry) << 24) | 7;
constexpr uint32_t kBiteWord = (1u << 24) | inst::kPetBiteSpell;
constexpr uint32_t kDefensiveFollowing = 1 | (1u << 8);

::road_test::UnitFields ann_fields() {
    return ::road_test::own_unit_fields(kMe, {{34, 20}, {35, kPlayerTemplate}, {36, kOrc | (kWarrior << 8)}});
}

// SMSG_PET_SPELLS: the pet, no expiry, the mode, the ten slots, the pet's spells, no cooldowns.
fx::Bytes wolf_spells() {
    fx::Out o;
    o.u64(kWolf).u32(0).u32(kDefensiveFollowing);
    for (const uint32_t word : {kBiteWord, 0x07000002u, 0x07000001u, 0u, 0u, 0u, 0u, 0x06000002u, 0x06000001u, 0x06000000u})
        o.u32(word);
    o.u8(1).u32(kBiteWord).u8(0);
    return o.bytes;
}

// The stable master, and the wolf she keeps in its stable.
constexpr uint16_t kListStabledPets = 0x26F;
constexpr uint32_t kStableMasterEntry = 1171;
constexpr uint64_t kStableMaster = 0xF130000000000000ull | (uint64_t(kStableMasterEntry) << 24) | 8;
constexpr uint32_t kStableMasterFlag = 0x2000;
constexpr uint32_t kStabledWolfNumber = 5;

bool noted(uint16_t op) { return op == kCastSpell || op == kCancelAura || op == kPetAction; }

// The world server after the login: Ann with the bolt and the stance; the answers to the name and
// creature queries and the success of each cast; and the casts, cancels and pet actions the client
// sends, in arrival order.
struct BookWorld {
    std::mutex mutex;
    std::vector<Message> sent;

    bool serve(WorldPeer& s, scene::WorldLink& link) {
        if (!::road_test::enter_world(s, ::road_test::own_character())) return false;
        {
            std::lock_guard lock(link.mutex);
            const fx::MovementPart ann = scene::land_at(s, {kAnnX, kAnnY, kAnnZ});
            s.send(0x0A9, fx::UpdateObject{}.create(kMe, 4, ann, ann_fields()).body());
            s.send(kInitialSpells, fx::initial_spells({uint16_t(inst::kBoltSpell), uint16_t(inst::kStanceSpell)}));
            link.peer = &s;
        }
        const scene::QueryAnswers answers{
            .self = fx::NameAnswer{.guid = kMe, .name = "Ann"},
            .creature = fx::CreatureAnswer{.entry = kWolfEntry, .name = "Grey Wolf", .type = 1, .display = inst::kWolfDisplay},
            .item = nullptr};
        scene::read_until_closed(s, link, [&](uint16_t op, const std::vector<uint8_t>& body) {
            answers.answer(s, op, body);
            // Every cast goes off at once: its success ends the cast the client holds in flight.
            if (op == kCastSpell) s.send(fx::kCastResultOpcode, fx::cast_result(scene::body_u32(body).value_or(0)));
            std::lock_guard notes(mutex);
            if (noted(op)) sent.emplace_back(op, body);
        });
        return true;
    }

    size_t looked = 0;  // the messages the test has seen

    size_t count() {
        std::lock_guard lock(mutex);
        return sent.size();
    }
    // The messages since the last look.
    std::vector<Message> fresh() {
        std::lock_guard lock(mutex);
        std::vector<Message> out(sent.begin() + std::ptrdiff_t(looked), sent.end());
        looked = sent.size();
        return out;
    }
};

engine::Result<void> write_home(const fs::path& home) { return inst::write_book_addon(home / "AddOns"); }

TEST(SpellbookDone, TheBookListsTabsCastsAndFormsReachTheServerAMacroOutlivesAReloadAndThePetBarPresses) {
    const bool update = golden::update_requested();  // before the client's environment replaces the process's
    BookWorld world_side;
    scene::AddonClient c({.tag = "spellbook-done",
                          .width = kW,
                          .height = kH,
                          .write_home = write_home,
                          .world_side = [&](WorldPeer& s, scene::WorldLink& link) { return world_side.serve(s, link); }});
    if (const auto failed = c.open_scene({kAnnX, kAnnY, kAnnZ}, {inst::kBookAddon})) FAIL() << *failed;
    const auto shown = [&](std::string_view part) { return c.eval(fmt::format("return FixtureBook_Lines('{}')", part)); };
    const auto lines = [&](std::string_view part) { return lines_of(shown(part)); };
    // The client messages since the last look, once one came (or the wait ran out) and a few frames
    // more showed nothing else follows.
    const auto next_sent = [&] {
        const size_t seen = world_side.count();
        c.frames_until([&] { return world_side.count() > seen; }, 20s);
        c.frames(5);
        return world_side.fresh();
    };

    // The server teaches her the shout: the book has the bolt under General and the class line's
    // spells under their own tab, where the shout's learning landed.
    c.servers.link.send(kLearnedSpell, fx::Out{}.u32(inst::kShoutSpell).bytes);
    const Lines book = {"tab 1 General offset 0 count 1", "spell 1 Test Bolt", "tab 2 Arms offset 1 count 2",
                        "spell 2 Battle Stance", "spell 3 Test Shout (Rank 1)"};
    ASSERT_TRUE(c.frames_until([&] { return lines("book") == book; }, 60s)) << "the book shows:\n" << shown("book");
    const std::string heard = c.eval("return FixtureBook_Events()");
    EXPECT_NE(heard.find("LEARNED_SPELL_IN_TAB 2"), std::string::npos) << "heard:\n" << heard;
    EXPECT_EQ(c.vm()->take_errors(), std::vector<std::string>{});
    const auto picture = c.shoot();
    ASSERT_TRUE(picture) << "no picture";
    golden::match_golden(*picture, "spellbook_640x360.png", update, ui_scene::golden_dir("ui_spellbook"));

    // Her class's two talent pages, nothing spent yet.
    const Lines talents = {"talents 1 Arms spent 0 background WarriorArms", "talent 1.1 Test Might tier 1 column 1 rank 0/3",
                           "talent 1.2 Test Edge tier 2 column 1 rank 0/1", "talents 2 Fury spent 0 background WarriorFury",
                           "talent 2.1 Test Zeal tier 1 column 2 rank 0/2"};
    ASSERT_TRUE(c.frames_until([&] { return lines("talents") == talents; }, 20s)) << "the talents are:\n" << shown("talents");

    // The shout by its name: its cast, at no target.
    EXPECT_EQ(c.run(fmt::format("CastSpellByName('{}')", inst::kShoutSpellName)), "");
    EXPECT_EQ(next_sent(), (std::vector<Message>{{kCastSpell, fx::Out{}.u32(inst::kShoutSpell).u16(0).bytes}}));

    // The stance: the first press casts it; the server puts her in it; the second press cancels it.
    ASSERT_EQ(lines("forms"), Lines{"form 1 Battle Stance off"});
    EXPECT_EQ(c.run("CastShapeshiftForm(1)"), "");
    EXPECT_EQ(next_sent(), (std::vector<Message>{{kCastSpell, fx::Out{}.u32(inst::kStanceSpell).u16(0).bytes}}));
    c.servers.link.send(0x0A9, fx::UpdateObject{}.values(kMe, {{kFormField, uint32_t(inst::kBattleStance) << 16}}).body());
    ASSERT_TRUE(c.frames_until([&] { return lines("forms") == Lines{"form 1 Battle Stance on"}; }, 20s))
        << "the stance bar shows:\n" << shown("forms");
    EXPECT_EQ(c.run("CastShapeshiftForm(1)"), "");
    EXPECT_EQ(next_sent(), (std::vector<Message>{{kCancelAura, fx::Out{}.u32(inst::kStanceSpell).bytes}}));

    // The wolf comes beside her as her pet, with its bar: the first slot's press sends the bite.
    const auto feet = c.feet(kMe);
    ASSERT_TRUE(feet);
    {
        fx::MovementPart at = ::road_test::still_at(kAnnX + 2, kAnnY);
        at.living.z = feet->y;
        ::road_test::UnitFields wolf = {{3, kWolfEntry}, {34, 20}, {35, kPlayerTemplate}};
        scene::put_guid(wolf, kSummonedByField, kMe);
        ::road_test::UnitFields summon;
        scene::put_guid(summon, kSummonField, kWolf);
        c.servers.link.send(0x0A9, fx::UpdateObject{}
                                       .create(kWolf, 3, at, ::road_test::creature_fields(kWolf, inst::kWolfDisplay, std::move(wolf)))
                                       .values(kMe, summon)
                                       .body());
    }
    ASSERT_TRUE(c.frames_until([&] { return c.feet(kWolf).has_value(); }, 30s)) << "the wolf never arrived";
    c.servers.link.send(kPetSpells, wolf_spells());
    ASSERT_TRUE(c.frames_until([&] { return !lines("pet").empty() && lines("pet")[0] == "pet 1 Test Bite"; }, 20s))
        << "the pet bar shows:\n" << shown("pet");
    EXPECT_EQ(c.run("CastPetAction(1)"), "");
    EXPECT_EQ(next_sent(), (std::vector<Message>{{kPetAction, fx::Out{}.u64(kWolf).u32(kBiteWord).u64(0).bytes}}));

    // A macro of her own: written to her character's file, and there again after the interface's
    // reload.
    EXPECT_EQ(c.eval(fmt::format("return CreateMacro('Shout', 1, '/cast {}', nil, 1)", inst::kShoutSpellName)), "19");
    const auto paths = ui_macro::macro_paths({"Test", "Ann"});
    ASSERT_TRUE(paths.character);
    const ui_macro::store::MacroView made{.name = "Shout", .body = fmt::format("/cast {}", inst::kShoutSpellName)};
    ASSERT_TRUE(c.frames_until(
        [&] {
            const auto stored = ui_macro::store::parse(ui_scene::read_text(*paths.character));
            return stored.size() == 1 && stored[0].name == made.name && stored[0].body == made.body;
        },
        20s))
        << "her macro file holds:\n" << ui_scene::read_text(*paths.character);
    EXPECT_EQ(c.run("FixtureBookBeforeReload = true; ReloadUI()"), "");
    ASSERT_TRUE(c.frames_until([&] { return c.ui_up() && c.eval("return FixtureBookBeforeReload and 'old' or 'new'") == "new"; },
                               60s))
        << "the interface never came back";
    const Lines macros = {fmt::format("macro 19 Shout: /cast {}", inst::kShoutSpellName)};
    ASSERT_TRUE(c.frames_until([&] { return lines("macros") == macros; }, 30s)) << "the macros are:\n" << shown("macros");
    EXPECT_EQ(c.vm()->take_errors(), std::vector<std::string>{});
}

// At a stable master beside her, the window the master's list opens shows the stabled wolf, her one
// bought slot and the second slot's price from the installation's table; once the server puts her
// ten yards away the window closes on its own and the interface hears it.
TEST(SpellbookDone, LeavingTheStableMastersReachClosesItsWindow) {
    BookWorld world_side;
    scene::AddonClient c({.tag = "stable-done",
                          .width = kW,
                          .height = kH,
                          .write_home = write_home,
                          .world_side = [&](WorldPeer& s, scene::WorldLink& link) { return world_side.serve(s, link); }});
    if (const auto failed = c.open_scene({kAnnX, kAnnY, kAnnZ}, {inst::kBookAddon})) FAIL() << *failed;
    const auto feet = c.feet(kMe);
    ASSERT_TRUE(feet);
    fx::MovementPart at = ::road_test::still_at(kAnnX + 2, kAnnY);
    at.living.z = feet->y;
    c.servers.link.send(0x0A9, fx::UpdateObject{}
                                   .create(kStableMaster, 3, at,
                                           ::road_test::creature_fields(kStableMaster, inst::kWolfDisplay,
                                                                        {{3, kStableMasterEntry}, {34, 30}, {35, kPlayerTemplate},
                                                                         {147, kStableMasterFlag}}))
                                   .body());
    const auto where = [&](uint64_t guid) {
        const auto at = c.feet(guid);
        return at ? fmt::format("({} {} {})", at->x, at->y, at->z) : std::string("nowhere");
    };
    // The list goes out once the master stands beside her for a few frames: a window opened while
    // either of them is still being placed would close at once.
    int beside = 0;
    ASSERT_TRUE(c.frames_until([&] {
        const auto master = c.feet(kStableMaster), me = c.feet(kMe);
        beside = master && me && glm::distance(*master, *me) < 3.0f ? beside + 1 : 0;
        return beside >= 5;
    }, 30s)) << "the stable master never stood beside her: she at " << where(kMe) << ", he at " << where(kStableMaster);
    c.servers.link.send(kListStabledPets, fx::Out{}
                                              .u64(kStableMaster)
                                              .u8(1)  // one pet
                                              .u8(1)  // one slot bought
                                              .u32(kStabledWolfNumber)
                                              .u32(kWolfEntry)
                                              .u32(20)
                                              .cstring("Grey")
                                              .u32(3)  // loyalty level
                                              .u8(2)   // the first stable slot
                                              .bytes);
    const std::string shown = fmt::format("stable pets 1 slots 1 next {}", inst::kStableSlotPrices[1]);
    ASSERT_TRUE(c.frames_until([&] { return c.eval("return FixtureBook_Lines('stable')") == shown; }, 30s))
        << "the stable shows: " << c.eval("return FixtureBook_Lines('stable')") << "; she stands at " << where(kMe)
        << ", the master at " << where(kStableMaster);
    std::string heard = c.eval("return FixtureBook_Events()");
    EXPECT_NE(heard.find("PET_STABLE_SHOW"), std::string::npos) << "heard:\n" << heard;
    EXPECT_EQ(heard.find("PET_STABLE_CLOSED"), std::string::npos) << "heard:\n" << heard;

    // Ten yards off along the ground: out of the master's reach.
    fx::Movement away;
    away.x = kAnnX - 8, away.y = kAnnY, away.z = feet->y + 1;
    c.servers.link.send(0x0C7, fx::Out{}.packed_guid(kMe).u32(1).raw(fx::movement_info(away)).bytes);  // MSG_MOVE_TELEPORT_ACK
    ASSERT_TRUE(c.frames_until([&] {
        heard += c.eval("return FixtureBook_Events()");
        return heard.find("PET_STABLE_CLOSED") != std::string::npos;
    }, 30s)) << "the window never closed; heard:\n" << heard;
    EXPECT_EQ(c.eval("return FixtureBook_Lines('stable')"), "stable pets 0 slots 0 next 0");
    EXPECT_EQ(c.vm()->take_errors(), std::vector<std::string>{});
}

}  // namespace
}  // namespace quarnel_app::ui_spellbook::spellbook_done_test

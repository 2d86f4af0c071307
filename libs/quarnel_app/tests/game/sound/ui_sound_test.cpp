// The interface sounds: the scripts' PlaySound and PlaySoundFile, the cursor's pick-up and put-down
// sounds, and the loot and automatic-equip item sounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ecs/messages.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/game/sound/kit.hpp"
#include "quarnel_app/game/sound/ui.hpp"
#include "quarnel_app/tests/game/quiet_script_host.hpp"
#include "quarnel_app/tests/game/sound/sound_world.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/session/ui_script_host.hpp"
#include "quarnel_formats/items.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "engine/core/log.hpp"
#include "tests/fixtures/installation/game_sounds_speech.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace sound_ui_sound_test {
namespace {

namespace ui = quarnel_app::sound::ui;
namespace kit = quarnel_app::sound::kit;
namespace sp = quarnel_fixtures::installation::speech;
using quarnel_app::UiCursorPayload;
using quarnel_app::UiSoundRequest;
using quarnel_app_test::sound_world::SoundWorld;
using Kits = std::vector<std::uint32_t>;
using Gesture = ui::ItemGesture;

// Item displays: cloth, a display without a group, one whose group has no pick-up kit.
constexpr std::uint32_t kClothDisplay = 7100, kGrouplessDisplay = 7101, kNoPickupDisplay = 7102;
// Item templates: a cloth shirt, another cloth item, and one the client has not been told about.
constexpr std::uint32_t kShirt = 4000, kCap = 4001, kUnknownItem = 4999;

// Plays the part of the script host with two kinds of state. The payload stays until a test
// changes it, so it can be read every frame, while the sound requests are handed over once: taking
// them leaves the queue empty, which is how the tests see that they were collected.
struct SoundingHost final : quarnel_app_test::QuietScriptHost {
    std::optional<UiCursorPayload> payload;
    std::vector<UiSoundRequest> queued;
    std::optional<UiCursorPayload> cursor_payload() const override { return payload; }
    std::vector<UiSoundRequest> take_sounds() override { return std::exchange(queued, {}); }
};

// Writes a small display table in memory and reads it back through the real loader, so the tests
// depend on its column layout: the id in column 0 and the sound group in column 11.
quarnel_app::entities::ItemDisplays item_displays() {
    quarnel_fixtures::DbcWriter w(23);
    const auto row = [&](std::uint32_t id, std::uint32_t group) {
        // Cells start as the number 0, then the text columns, 1 to 5 and 14 to 21, are replaced by
        // empty strings so that each cell has the type of its column.
        std::vector<quarnel_fixtures::DbcCell> r(23, quarnel_fixtures::DbcCell(0u));
        r[0] = id;
        for (std::size_t c : {1u, 2u, 3u, 4u, 5u}) r[c] = std::string();
        for (std::size_t c = 14; c <= 21; ++c) r[c] = std::string();
        r[11] = group;
        w.row(r);
    };
    row(kClothDisplay, sp::kClothGroup);
    // Group 0 stands for a display with no sound group.
    row(kGrouplessDisplay, 0);
    row(kNoPickupDisplay, sp::kSilentPickupGroup);
    quarnel_fixtures::MemoryChain data({{"DBFilesClient\\ItemDisplayInfo.dbc", w.bytes()}});
    auto catalog = quarnel_formats::items::load_item_display_catalog(data.chain());
    EXPECT_TRUE(catalog) << catalog.error().to_string();
    // A failed load is reported without ending the helper, because a fatal check cannot be used in
    // a function that returns a value. The empty catalog keeps the failed result from being
    // dereferenced.
    return {catalog ? std::move(*catalog) : quarnel_formats::items::ItemDisplayCatalog{}, {}};
}

UiCursorPayload bag_item(std::uint32_t item, std::uint32_t count = 1) {
    UiCursorPayload p;
    p.kind = UiCursorPayload::Kind::BagItem;
    p.item_id = item;
    p.count = count;
    return p;
}
UiCursorPayload vendor_item(std::uint32_t item) {
    UiCursorPayload p;
    p.kind = UiCursorPayload::Kind::VendorItem;
    p.item_id = item;
    return p;
}
// Money carries an amount and the spell below carries none; apart from the icon, that is all that
// sets the two payloads apart.
UiCursorPayload money(std::uint32_t copper) { return UiCursorPayload{copper, "Interface\\Icons\\Coin"}; }
UiCursorPayload spell() { return UiCursorPayload{std::nullopt, "Interface\\Icons\\Spell"}; }

// Host, displays and templates all go in before the first frame, which runs the plug-in's
// start-up. Whatever that frame played is then marked as heard, so each test begins with an empty
// list.
struct UiWorld : SoundWorld {
    std::shared_ptr<SoundingHost> host = std::make_shared<SoundingHost>();
    UiWorld() {
        world().insert_non_send_resource(quarnel_app::ui_script::InstalledHost(host, 1));
        world().insert_resource(item_displays());
        quarnel_app::items::Items items;
        const auto cloth = [] {
            quarnel_protocol::messages::items::ItemInfo info;
            info.display_info_id = kClothDisplay;
            return info;
        };
        // Both items share the cloth display and so the same kits; only their ids differ. The
        // unknown item gets no template on purpose.
        items.insert_template(kShirt, cloth());
        items.insert_template(kCap, cloth());
        world().insert_resource(std::move(items));
        frame();
        (void)heard();
    }
    // Puts a payload on the cursor, runs one frame and answers the kits that frame started. The
    // sounds come from the change against the previous payload, so the order of calls within a
    // test matters.
    Kits cursor(std::optional<UiCursorPayload> p) {
        host->payload = std::move(p);
        frame();
        return heard_kits();
    }
};

// Checks the comparison by itself, with no world or kits. A change from one payload to another
// gives the put-down first, then the pick-up.
TEST(UiSound, CursorChangesSoundAsPickUpsAndPutDowns) {
    // The second payload differs from the first only in its count, 5 against 1, which is not a
    // change for items. For money the amount does count, as the last case shows.
    const auto A = bag_item(kShirt), A2 = bag_item(kShirt, 5), B = bag_item(kCap);
    struct Case {
        const char* name;
        std::optional<UiCursorPayload> before, after;
        std::vector<std::pair<UiCursorPayload, Gesture>> want;
    };
    const Case cases[] = {
        {"pick up", std::nullopt, A, {{A, Gesture::Pickup}}},
        {"put down", A, std::nullopt, {{A, Gesture::PutDown}}},
        {"unchanged", A, A, {}},
        {"another stack of the same item", A, A2, {}},
        {"another item", A, B, {{A, Gesture::PutDown}, {B, Gesture::Pickup}}},
        {"a vendor's item of the same id is another payload", A, vendor_item(kShirt),
         {{A, Gesture::PutDown}, {vendor_item(kShirt), Gesture::Pickup}}},
        {"more money", money(10), money(20), {{money(10), Gesture::PutDown}, {money(20), Gesture::Pickup}}},
    };
    for (const Case& c : cases) {
        const auto got = ui::cursor_gestures(c.before, c.after);
        // Fatal, so the loop below never indexes past the shorter list.
        ASSERT_EQ(got.size(), c.want.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].payload, c.want[i].first) << c.name;
            EXPECT_EQ(got[i].gesture, c.want[i].second) << c.name;
        }
    }
}

TEST(UiSound, CursorPlaysItemGroupKitsAndTheFixedKits) {
    UiWorld w;
    EXPECT_EQ(w.cursor(bag_item(kShirt)), Kits{sp::kClothPickupKit});
    EXPECT_EQ(w.cursor(bag_item(kShirt, 3)), Kits{}) << "same item id";
    // Swapping shirt for cap sounds twice in one frame, the old item's put-down before the new
    // one's pick-up.
    EXPECT_EQ(w.cursor(bag_item(kCap)), (Kits{sp::kClothPutDownKit, sp::kClothPickupKit}));
    EXPECT_EQ(w.cursor(std::nullopt), Kits{sp::kClothPutDownKit});
    EXPECT_EQ(w.cursor(money(100)), Kits{sp::kMoneyCursorKit});
    // Money uses one kit for both directions, unlike items and spells.
    EXPECT_EQ(w.cursor(std::nullopt), Kits{sp::kMoneyCursorKit});
    EXPECT_EQ(w.cursor(spell()), Kits{sp::kGenericPickupKit});
    EXPECT_EQ(w.cursor(std::nullopt), Kits{sp::kGenericPutDownKit});

    // An item whose template is not known yet is silent; its template is asked for once.
    EXPECT_EQ(w.cursor(bag_item(kUnknownItem)), Kits{});
    // Silence alone would look the same for an item without a sound group; the pending mark shows
    // that the template was requested.
    EXPECT_TRUE(w.world().res<quarnel_app::items::Items>()->cache.is_pending(kUnknownItem));

    // A reloaded interface starts with an empty memo: the payload on the cursor sounds anew.
    (void)w.cursor(spell());
    kit::stop_all(w.output());
    // The host object and its payload stay as they were and only the number goes from 1 to 2, so
    // the pick-up heard next comes from the forgotten payload and not from a cursor change.
    w.world().insert_non_send_resource(quarnel_app::ui_script::InstalledHost(w.host, 2));
    w.frame();
    EXPECT_EQ(w.heard_kits(), Kits{sp::kGenericPickupKit});
}

// Asks for the kit of a display and gesture directly. A missing column silences just its own
// gesture: the display without a pick-up kit still answers the cloth put-down kit. A display id
// that is not in the table, 99999, gives nothing as well.
TEST(UiSound, ItemsWithoutAGroupOrAColumnAreSilent) {
    UiWorld w;
    // Both references point into the world's resources, so they must not outlive them; no frame
    // runs and nothing is removed while they are used.
    const auto& displays = *w.world().res<quarnel_app::entities::ItemDisplays>();
    const auto& sounds = *w.world().res<ui::ItemSounds>();
    struct Case {
        std::uint32_t display;
        Gesture gesture;
        std::optional<std::uint32_t> want;
    };
    for (const Case& c : {Case{kClothDisplay, Gesture::Pickup, sp::kClothPickupKit},
                          Case{kClothDisplay, Gesture::Use, std::nullopt},
                          Case{kGrouplessDisplay, Gesture::Pickup, std::nullopt},
                          Case{kNoPickupDisplay, Gesture::Pickup, std::nullopt},
                          Case{kNoPickupDisplay, Gesture::PutDown, sp::kClothPutDownKit},
                          Case{99999, Gesture::PutDown, std::nullopt}})
        EXPECT_EQ(ui::item_gesture_kit(c.display, c.gesture, displays, sounds), c.want)
            << c.display << " " << ui::gesture_name(c.gesture);
}

TEST(UiSound, LootAndAutomaticEquipPlayTheItemsKits) {
    UiWorld w;
    w.world().res_mut<engine::Messages<ui::LootPickupSound>>()->write(ui::LootPickupSound{kClothDisplay});
    w.world().res_mut<engine::Messages<ui::AutoEquipSound>>()->write(ui::AutoEquipSound{kClothDisplay});
    w.world().res_mut<engine::Messages<ui::LootPickupSound>>()->write(ui::LootPickupSound{kGrouplessDisplay});
    w.frame();
    // The two cloth messages together start two pick-ups and one put-down; the groupless display
    // adds nothing.
    EXPECT_EQ(w.heard_kits(), (Kits{sp::kClothPickupKit, sp::kClothPickupKit, sp::kClothPutDownKit}));

    // Without the item sound table the messages go by silently and are not kept.
    auto sounds = w.world().remove_resource<ui::ItemSounds>();
    w.world().res_mut<engine::Messages<ui::LootPickupSound>>()->write(ui::LootPickupSound{kClothDisplay});
    w.frame();
    // The table returns before the next frame, so a message held back would sound there. The
    // single look afterwards covers both frames.
    w.world().insert_resource(std::move(*sounds));
    w.frame();
    EXPECT_EQ(w.heard_kits(), Kits{});
}

TEST(UiSound, ScriptRequestsPlayByNameOrFileAndAreDroppedWithoutACatalog) {
    UiWorld w;
    // The unknown name and the file path start no channel, and they do not hold up the valid
    // request queued after them.
    w.host->queued = {{UiSoundRequest::Kind::KitName, "questadded"},
                      {UiSoundRequest::Kind::KitName, "NoSuchKit"},
                      {UiSoundRequest::Kind::File, "..\\..\\outside.wav"},
                      {UiSoundRequest::Kind::KitName, "TutorialPopup"}};
    w.frame();
    EXPECT_EQ(w.heard_kits(), (Kits{sp::kQuestAddedKit, sp::kTutorialKit})) << "names match in any letter case";
    EXPECT_TRUE(w.host->queued.empty());

    // Taken out of the world and kept aside, so the same catalog can be put back to show that the
    // request was dropped, not postponed.
    auto kits = w.world().remove_resource<kit::SoundKits>();
    w.host->queued = {{UiSoundRequest::Kind::KitName, "QUESTADDED"}};
    w.frame();
    EXPECT_TRUE(w.host->queued.empty()) << "taken even without a catalog";
    w.world().insert_resource(std::move(*kits));
    w.frame();
    EXPECT_EQ(w.heard_kits(), Kits{}) << "not kept for later";
}

TEST(UiSound, RequestsAreLoggedAsTheirKindAndQuotedText) {
    EXPECT_EQ(ui::describe_request({UiSoundRequest::Kind::KitName, "LEVELUP"}), "KitName \"LEVELUP\"");
    // The doubled backslash is only the source's escape: the text holds one, and it is written
    // between the quotes unchanged.
    EXPECT_EQ(ui::describe_request({UiSoundRequest::Kind::File, "Sound\\a.wav"}), "File \"Sound\\a.wav\"");
}

}  // namespace

namespace {

// Without ItemGroupSounds the item drags are silent, while the fixed cursor kits still play.
TEST(UiSound, AMissingItemSoundTableSilencesOnlyTheItems) {
    // Log lines outlive a test, so clearing them first makes the counts below belong to the
    // start-ups run here.
    engine::log::clear_recent();
    UiWorld w;
    EXPECT_EQ(quarnel_fixtures::log_lines_with("sound: 2 item sound groups"), 1u);
    (void)w.world().remove_resource<ui::ItemSounds>();
    EXPECT_EQ(w.cursor(bag_item(kShirt)), Kits{});
    // The silent shirt is still on the cursor, so this change is also its put-down; only the money
    // kit is heard.
    EXPECT_EQ(w.cursor(money(5)), (Kits{sp::kMoneyCursorKit}));

    // A second app starts over a chain with no files at all, to take the path of a failed load
    // rather than that of a table removed later.
    auto data = std::make_shared<quarnel_fixtures::MemoryChain>(std::vector<quarnel_fixtures::NamedBytes>{});
    engine::App app;
    app.world().insert_resource(quarnel_app_test::sound_world::assets_over(data));
    app.add_plugin(quarnel_app::sound::SoundPlugin{&quarnel_app_test::sound_world::offline_mixer});
    app.update();
    // After a failed load the resource is absent, not present and empty, so code that reads it has
    // to check for null.
    EXPECT_FALSE(app.world().res<ui::ItemSounds>());
    EXPECT_EQ(quarnel_fixtures::log_lines_with("sound: ItemGroupSounds failed to load — item drags silent: "), 1u);
}

}  // namespace
}  // namespace sound_ui_sound_test

// The interface message sounds: spoken errors go to the error speech once the player's sex is
// known, kit rows and cues chime regardless, and nothing stays queued.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound/kit.hpp"
#include "quarnel_app/game/sound/message.hpp"
#include "quarnel_app/tests/game/sound/sound_world.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_ui/messages.hpp"
#include "tests/fixtures/installation/game_sounds_speech.hpp"

namespace interface_sound_message_sound_test_file {

namespace {

namespace message = quarnel_app::sound::message;
namespace sp = quarnel_fixtures::installation::speech;
using quarnel_app::ui_action::Shown;
using quarnel_app_test::sound_world::SoundWorld;
using Kits = std::vector<std::uint32_t>;

// Adds two steps to the sound world: queuing a message by its key and bringing in a player. The
// constructor runs one frame, so a test's first messages don't meet the app's very first update.
struct MessageWorld : SoundWorld {
    size_t shown = 0;
    MessageWorld() { frame(); }
    message::MessageSounds& sounds() { return *world().res_mut<message::MessageSounds>(); }
    // A keyed message as the interface channel queues its sound: the catalogue row, when the key has one.
    void show(std::string_view key) {
        // Counted before the lookup, so `shown` includes keys that turn out to have no row.
        ++shown;
        if (const Shown m = Shown::keyed(key, std::string(key)); m.row) sounds().push(*m.row);
    }
    void enter_world(std::optional<std::uint32_t> sex) {
        std::vector<std::pair<std::uint16_t, std::uint32_t>> fields;
        // Field 36 packs several bytes: the race in the lowest and the sex in the third, so sex 1
        // adds 0x10000. With no sex given the field is left out altogether, which differs from sex
        // 0.
        if (sex) fields.push_back({36, sp::kSpeechRace | *sex << 16});
        world().spawn(quarnel_app::net::ObjectStore{quarnel_app::net::ObjectFields::from_pairs(fields)},
                      quarnel_app::net::SelfPlayer{});
        // The frame lets the systems take in the player before a test queues a message that needs
        // the sex.
        frame();
    }
};

TEST(MessageSound, SpokenErrorsWaitForThePlayersSexKitRowsChimeRegardless) {
    MessageWorld w;
    w.show("ERR_INV_FULL");
    w.show("ERR_QUEST_ACCEPTED_S");
    w.frame();
    // The quest message names a kit and needs no voice, so it plays without a player. Reading the
    // heard kits also clears them, as the empty list further down relies on.
    EXPECT_EQ(w.heard_kits(), Kits{sp::kQuestAddedKit}) << "no player yet: the error is silent";
    EXPECT_TRUE(w.sounds().empty()) << "nothing is kept for later";

    w.enter_world(std::nullopt);
    w.show("ERR_INV_FULL");
    w.frame();
    EXPECT_EQ(w.heard_kits(), Kits{}) << "the sex is not known";

    // A second world, because the first already has a player whose sex is unknown.
    MessageWorld female;
    female.enter_world(1);
    female.show("ERR_INV_FULL");
    female.frame();
    EXPECT_EQ(female.heard_kits(), Kits{sp::kFullBagFemaleKit});
}

TEST(MessageSound, CuesPlayBeforeRowsAndUnknownKeysOrKitsAreSilent) {
    MessageWorld w;
    w.enter_world(0);
    w.show("ERR_QUEST_FAILED_BAG_FULL_S");
    w.show("ERR_NOT_A_MESSAGE_KEY");
    // A row pushed directly, past the catalogue: it names a kit that doesn't exist and has no
    // voice to fall back on.
    w.sounds().push({"ERR_MADE_UP", "NoSuchKitAnywhere", quarnel_ui::messages::kNoVocalSlot});
    // Queued after the quest row but heard before it, since cues are played ahead of rows. Among
    // the rows themselves the queue order holds.
    w.sounds().push_cue("TutorialPopup");
    w.sounds().push_cue("NoSuchCue");
    w.show("ERR_OUT_OF_RANGE");
    w.frame();
    EXPECT_EQ(w.heard_kits(), (Kits{sp::kTutorialKit, sp::kQuestFailedKit, sp::kOutOfRangeMaleKit}));
    // Counts the three show calls, the unknown key among them, and not the row or cues pushed
    // directly.
    EXPECT_EQ(w.shown, 3u);
    EXPECT_TRUE(w.sounds().empty());
}

TEST(MessageSound, EveryKeyedRowHasEitherAKitOrAVocalSlot) {
    // A handful of rows as the table gives them: slots shared by several keys, and kit rows.
    struct Case {
        std::string_view key;
        std::optional<std::string_view> kit;
        std::uint8_t slot;
    };
    // In these rows a message has either a kit, with 68 as its slot, or no kit and a lower slot
    // that picks the spoken line. Slot 0 is a real slot, so it can't be read as "none".
    for (const Case& c : {Case{"ERR_INV_FULL", std::nullopt, 0}, Case{"ERR_WRONG_BAG_TYPE_SUBCLASS", std::nullopt, 28},
                          Case{"ERR_GUILDEMBLEM_NOTENOUGHMONEY", std::nullopt, 40},
                          Case{"ERR_BUTTON_LOCKED", std::nullopt, 61}, Case{"ERR_OUT_OF_ENERGY", std::nullopt, 64},
                          Case{"ERR_NEWTAXIPATH", "TaxiNodeDiscovered", 68},
                          Case{"ERR_PETITION_NOT_SAME_SERVER", "igPlayerInviteDecline", 68}}) {
        const auto* row = quarnel_ui::messages::by_key(c.key);
        ASSERT_NE(row, nullptr) << c.key;
        EXPECT_EQ(row->kit, c.kit) << c.key;
        EXPECT_EQ(row->vocal_slot, c.slot) << c.key;
    }
    EXPECT_EQ(quarnel_ui::messages::by_key("err_inv_full"), nullptr) << "keys match exactly";
}

}  // namespace
}  // namespace interface_sound_message_sound_test_file

// The pet menu: whose pet may be abandoned and renamed, and what the abandon, dismiss and rename
// verbs the interface queued send.
#include "quarnel_app/interface/ui_pet/menu.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_app/tests/interface/ui_pet/pet_world.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/pet/state.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_pet {
namespace {

using namespace testing;
using quarnel_fixtures::DebugLines;
using quarnel_fixtures::log_lines_with;
using Texts = std::vector<std::string>;

// A dismissal is an ordinary pet action with the dismiss order and target 0, whereas an abandon is
// a command of its own.
std::string dismiss() { return qnet::ClientCommand::make<CK::PetAction>(kPet, kOrderDismiss, uint64_t{0}).debug(); }
std::string abandon() { return qnet::ClientCommand::make<CK::PetAbandon>(kPet).debug(); }
std::string rename(std::string name) { return qnet::ClientCommand::make<CK::PetRename>(kPet, std::move(name)).debug(); }

// n counts pieces, not bytes: a two-byte character repeated 79 times gives 158 bytes.
std::string repeated(std::string_view piece, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += piece;
    return out;
}

struct Menu : PetWorld {
    // Registers the system anew for each call, so nothing it might remember from an earlier call
    // has a part in the result.
    void feed() { Registered(w, &menu::feed_pet_menu).run(); }
    void drain() { Registered(w, &menu::drain_pet_menu).run(); }
    quarnel_ui::script::pet::PetRequests& queued() { return host().model_mut()->pet_requests; }
    std::pair<bool, bool> shown() {
        const auto& bar = *host().model_mut()->pet_bar;
        return {bar.can_abandon, bar.can_rename};
    }
};

TEST(PetMenu, OnlyThePlayersOwnSummonIsAbandonedOrRenamedAsItsFlagsSay) {
    struct Case {
        std::optional<uint64_t> summoner, self;
        uint32_t flags;
        menu::MenuPermissions allowed;
    };
    // Flag 0x20 allows abandoning and 0x10 renaming, and 0x30 holds both. Neither counts unless
    // the summoner equals the player's guid.
    const std::vector<Case> cases = {
        {kMe, kMe, 0x30, {true, true}},
        {kMe, kMe, 0x20, {true, false}},
        {kMe, kMe, 0x10, {false, true}},
        {kMe, kMe, 0x08, {false, false}},
        {kOther, kMe, 0x30, {false, false}},
        {std::nullopt, kMe, 0x30, {false, false}},
        {std::nullopt, std::nullopt, 0x30, {true, true}},  // both unknown count as the same
    };
    for (const auto& c : cases) {
        qnet::ObjectFields pet = fields_of({{46, c.flags}});
        // Without a summoner the field is left unset, which is not the same as a guid of 0. That
        // is how the cases with nullopt arise.
        if (c.summoner) PetWorld::set_guid(pet, 12, *c.summoner);
        EXPECT_EQ(menu::permissions(&pet, c.self), c.allowed) << std::hex << c.flags;
    }
    EXPECT_EQ(menu::permissions(nullptr, kMe), (menu::MenuPermissions{}));

    // The same rule through the system and the model. The summoner is changed between feeds, so a
    // permission once shown has to be withdrawn again.
    Menu m;
    m.pet_flags(0x30);
    m.feed();
    EXPECT_EQ(m.shown(), std::pair(true, true));
    m.summoned_by(kOther);
    m.feed();
    EXPECT_EQ(m.shown(), std::pair(false, false));
    m.summoned_by(kMe);
    m.bar().clear();
    m.feed();
    EXPECT_EQ(m.shown(), std::pair(false, false)) << "no pet";
}

TEST(PetMenu, DismissesAreSentWhileThePetIsUsableAbandonsAlways) {
    Menu m;
    DebugLines lines;
    m.queued().dismisses = 2;
    m.queued().abandons = 1;
    m.drain();
    // The abandon goes out first although the dismisses were queued before it: the verbs have
    // separate queues, drained in a fixed order. The count is kept, so two dismisses send two
    // packets.
    EXPECT_EQ(m.sent_text(), (Texts{abandon(), dismiss(), dismiss()}));
    EXPECT_EQ(log_lines_with("ui_pet: dismissing pet 0xf140000000000022 (0x07000003)"), 2u);
    EXPECT_EQ(log_lines_with("ui_pet: abandoning pet 0xf140000000000022"), 1u);

    m.bar().mode = kActionsDisabled;
    m.queued().dismisses = 1;
    m.queued().abandons = 1;
    m.drain();
    EXPECT_EQ(m.sent_text(), Texts{abandon()}) << "an unusable pet is abandoned but not dismissed";
    EXPECT_EQ(log_lines_with("ui_pet: dismiss refused, the pet's actions are not usable — no packet"), 1u);
    // The refused dismiss is logged but raises no interface error, unlike an empty name below.
    EXPECT_TRUE(m.errors().empty());
}

TEST(PetMenu, RenamesAreCutToTheirFirstCharactersAndAnEmptyNameIsAnError) {
    const std::string long_name = repeated("a", 100);
    const std::string wide = repeated("\xC3\xA9", 79);  // 79 characters, 158 bytes
    Menu m;
    DebugLines lines;
    // Five names are queued and four are sent. The empty one gives an error and does not hold up
    // those after it. The limit is 79 characters, not bytes: 79 two-byte characters pass whole,
    // and an 80th is cut off without splitting it.
    m.queued().renames = {"Fluffy", "", long_name, wide, wide + "\xC3\xA9"};
    m.drain();
    EXPECT_EQ(m.sent_text(), (Texts{rename("Fluffy"), rename(repeated("a", 79)), rename(wide), rename(wide)}));
    EXPECT_EQ(m.errors(), Texts{"ERR_NULL_PETNAME"});
    EXPECT_EQ(log_lines_with("ui_pet: renaming pet 0xf140000000000022 to \"Fluffy\""), 1u);
}

TEST(PetMenu, WithoutAPetEveryVerbIsDropped) {
    Menu m;
    m.bar().clear();
    DebugLines lines;
    m.queued().abandons = 1;
    m.queued().dismisses = 1;
    // The empty name would be an error if there were a pet. Here it must be dropped before it is
    // looked at, and one log line stands for all the queued verbs.
    m.queued().renames = {"Fluffy", ""};
    m.drain();
    EXPECT_TRUE(m.sent_text().empty());
    EXPECT_TRUE(m.errors().empty());
    EXPECT_EQ(log_lines_with("ui_pet: dropping a queued menu verb — there is no pet"), 1u);
    m.drain();
    EXPECT_EQ(log_lines_with("ui_pet: dropping a queued menu verb"), 1u) << "the queues were emptied";
}

}  // namespace
}  // namespace quarnel_app::ui_pet

// Whether an emote may be performed now and what it shows on the player, by the player's movement
// and the emote's flags; and the target a text emote goes out with.
#include <gtest/gtest.h>

#include "quarnel_app/interface/ui_chat/emotes.hpp"
#include "quarnel_formats/emotes.hpp"

namespace ui_chat_emotes_test {
namespace {

using namespace quarnel_app::ui_chat::emotes;
using Verdict = EmotePlan::Verdict;

// The arguments run flags first, while the aggregate takes the stand state before the flags. Since
// animation 60 is there by default, a case that expects no animation shows that the flags, the
// posture or the body held it back, not that the row lacked one.
EmoteRows rows(std::optional<uint32_t> flags, std::optional<uint32_t> stand = std::nullopt,
               std::optional<uint32_t> anim = 60) {
    return {true, 10, stand, flags, anim};
}

EmoteBody standing_still() {
    EmoteBody b;
    b.movement_flags = 0x1;  // a bit of 0xF: the animation may play
    // Zero is a known value here and differs from an empty optional: the case without fields
    // resets this member and then expects the emote to be performed with no animation.
    b.unit_flags = 0;
    return b;
}

TEST(EmotePlan, EligibilityRefusalAndLocalEffects) {
    struct Case {
        const char* what;
        EmoteRows rows;
        EmoteBody body;
        Verdict verdict;
        std::optional<uint8_t> stand;
        std::optional<uint16_t> anim;
    };
    // This body also serves the case labelled as sitting, so movement kind 3 stands for both
    // there.
    EmoteBody asleep = standing_still();
    asleep.movement_kind = 3;
    EmoteBody dead = standing_still();
    dead.movement_kind = 7;
    EmoteBody running = standing_still();
    // This repeats the value from standing_still, so the two bodies are equal. What turns Perform
    // into RefusedMoving is the kEmoteNotMoving flag in the row, not a difference in the body.
    running.movement_flags = 0x1;
    EmoteBody running_charmed = running;
    running_charmed.unit_flags = 0x00400000;
    EmoteBody running_unknown = running;
    running_unknown.unit_flags.reset();
    EmoteBody no_emote = standing_still();
    no_emote.unit_flags = kUnitFlagNoEmote;
    EmoteBody swimming = standing_still();
    // The 0x1 bit stays set, so 0x200000 is the one difference from standing_still. The turning
    // (0x10) and falling (0x2000) bodies are built the same way, which rules out the missing
    // movement bit as the reason for their result.
    swimming.movement_flags = 0x200001;
    EmoteBody engaged = standing_still();
    engaged.engaged = true;
    EmoteBody unmoved = standing_still();
    unmoved.movement_flags = 0;
    EmoteBody turning = standing_still();
    turning.movement_flags = 0x11;
    EmoteBody falling = standing_still();
    falling.movement_flags = 0x2001;
    falling.speed = 2;

    // Two rules show across the rows. A stand state takes the place of the animation: rows(0, 1)
    // still holds animation 60 but yields stand state 1 alone. An asleep body needs both
    // kEmoteWhileDead and a stand state, and a stand state of 0 counts, because it is present in
    // the optional.
    const Case cases[] = {
        {"a plain emote plays its animation", rows(0), standing_still(), Verdict::Perform, {}, 60},
        {"a state emote sets its stand state", rows(0, 1), standing_still(), Verdict::Perform, 1, {}},
        {"no Emotes flags", rows(std::nullopt), standing_still(), Verdict::Suppressed, {}, {}},
        {"flagged never", rows(kEmoteNever), standing_still(), Verdict::Suppressed, {}, {}},
        {"standing only, sitting", rows(kEmoteOnlyStanding), asleep, Verdict::Suppressed, {}, {}},
        {"not while swimming", rows(kEmoteNotSwimming), swimming, Verdict::Suppressed, {}, {}},
        {"asleep without posture", rows(kEmoteWhileDead), asleep, Verdict::Suppressed, {}, {}},
        {"asleep with posture", rows(kEmoteWhileDead, 0), asleep, Verdict::Perform, 0, {}},
        {"dead without the dead flag", rows(0, 1), dead, Verdict::Suppressed, {}, {}},
        {"the unit may not emote", rows(0), no_emote, Verdict::Suppressed, {}, {}},
        {"moving with the not-moving flag", rows(kEmoteNotMoving), running, Verdict::RefusedMoving, {}, {}},
        {"moving but charmed", rows(kEmoteNotMoving), running_charmed, Verdict::Perform, {}, 60},
        {"moving without fields", rows(kEmoteNotMoving), running_unknown, Verdict::Perform, {}, {}},
        {"in melee: no animation", rows(0), engaged, Verdict::Perform, {}, {}},
        {"no movement bit: no animation", rows(0), unmoved, Verdict::Perform, {}, {}},
        {"turning in place: no animation", rows(0), turning, Verdict::Perform, {}, {}},
        {"falling with speed: no animation", rows(0), falling, Verdict::Perform, {}, {}},
        {"no tables: eligible, nothing local", EmoteRows{}, standing_still(), Verdict::Perform, {}, {}},
        {"no tables: asleep suppressed", EmoteRows{}, asleep, Verdict::Suppressed, {}, {}},
    };
    for (const Case& c : cases) {
        const EmotePlan plan = plan_emote(c.rows, c.body);
        EXPECT_EQ(plan.verdict, c.verdict) << c.what;
        EXPECT_EQ(plan.stand_state, c.stand) << c.what;
        EXPECT_EQ(plan.anim, c.anim) << c.what;
    }
}

TEST(EmotePlan, RowsComeFromTheCatalogAndAMissingEmoteReadsAsEmoteZero) {
    quarnel_formats::emotes::EmoteSoundCatalog catalog;
    catalog.text_emotes = {{86, 13}, {7, 0}};
    catalog.flags = {{13, 0x10}, {0, 0x20}};
    catalog.animations = {{13, 0}, {0, 99}};
    catalog.special_procs = {{13, 1}};
    catalog.special_params = {{13, 1}};
    // Text emote 86 leads to emote 13, whose proc 1 and parameter 1 give stand state 1.
    EXPECT_EQ(emote_rows(&catalog, 86).stand_state, 1u);
    // The catalogue holds animation 0 for emote 13, and zero reads as no animation.
    EXPECT_EQ(emote_rows(&catalog, 86).anim, std::nullopt);
    // Text emote 7 maps to emote 0, which is reported as no emote, yet the flags 0x20 and
    // animation 99 stored under key 0 are still used.
    const EmoteRows none = emote_rows(&catalog, 7);
    EXPECT_EQ(none.emote, std::nullopt);
    EXPECT_EQ(none.flags, 0x20u);
    EXPECT_EQ(none.anim, 99u);
    // Without a catalogue the rows are marked as having no tables, the state that EmoteRows{}
    // stands for in the cases above.
    EXPECT_FALSE(emote_rows(nullptr, 86).tables);
}

TEST(EmoteTarget, ByNameElseSelectionNeverThePlayer) {
    constexpr uint64_t kSelf = 5, kBob = 9, kSel = 11;
    struct Case {
        std::optional<std::string> name;
        std::optional<uint64_t> named;
        std::optional<uint64_t> selection;
        uint64_t want;
    };
    // A name that was given but not found yields 0 and does not fall back to the selection, so a
    // mistyped name cannot hit whoever is selected. The player's own guid also becomes 0, whether
    // named or selected. The text "%t" counts as no name, so the selection 11 is taken.
    const Case cases[] = {
        {"Bob", kBob, kSel, kBob},       {"Nobody", std::nullopt, kSel, 0},
        {"Me", kSelf, kSel, 0},          {std::nullopt, std::nullopt, kSel, kSel},
        {std::nullopt, std::nullopt, kSelf, 0}, {std::nullopt, std::nullopt, std::nullopt, 0},
        {"%t", std::nullopt, kSel, kSel},
    };
    for (const Case& c : cases)
        EXPECT_EQ(emote_target(c.name, c.named, c.selection, kSelf), c.want) << c.name.value_or("<none>");
}

}  // namespace
}  // namespace ui_chat_emotes_test

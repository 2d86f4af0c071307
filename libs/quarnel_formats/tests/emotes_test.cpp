// Emote catalog lookups and emote sentences for each point of view.
#include <gtest/gtest.h>

#include "quarnel_formats/emotes.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

using quarnel_fixtures::DbcCell;
using quarnel_fixtures::DbcWriter;
using namespace quarnel_formats;

// Id, token, emote and sixteen variants make the nineteen cells of an EmotesText row. Passing {}
// for the variants sets them all to 0.
std::vector<DbcCell> text_row(uint32_t id, std::string token, uint32_t emote, std::array<uint32_t, 16> variants) {
    std::vector<DbcCell> r = {id, token, emote};
    for (uint32_t v : variants) r.emplace_back(v);
    return r;
}

TEST(Emotes, LoadsTokensVoicesAndGestures) {
    DbcWriter texts(19);
    texts.row(text_row(1, "wave", 3, {}));
    // Emote number 0 means none, so text_emote(2) is absent below although the row exists.
    texts.row(text_row(2, "", 0, {}));
    DbcWriter sounds(5);
    // Columns 1 to 3 are the three arguments of voice, in that order, and column 4 is the sound.
    // The second row stores sound 0, which voice returns as 0; only a combination without a row is
    // absent.
    sounds.row({1, 1, 2, 1, 555});
    sounds.row({2, 1, 2, 0, 0});
    DbcWriter emotes(7);
    emotes.row({3, "Wave", 70, 0x8, 1, 8, 0});
    emotes.row({4, "Talk2", 0, 0x18, 2, 5, 77});  // Talk already taken; fills nothing
    // Row 4 also has bit 0x10 but did not take Question, so that gesture is still free for this
    // row.
    emotes.row({5, "Ask", 0, 0x10, 0, 0, 0});
    quarnel_fixtures::MemoryChain data({{"DBFilesClient\\EmotesText.dbc", texts.bytes()},
                                {"DBFilesClient\\EmotesTextSound.dbc", sounds.bytes()},
                                {"DBFilesClient\\Emotes.dbc", emotes.bytes()}});
    auto cat = emotes::load_emote_sound_catalog(data.chain());
    ASSERT_TRUE(cat) << cat.error().to_string();
    for (const char* token : {"wave", "WAVE", "Wave"}) EXPECT_EQ(cat->text_id(token), 1u) << token;
    EXPECT_EQ(cat->text_emote(1), 3u);
    EXPECT_EQ(cat->text_emote(2), std::nullopt);
    EXPECT_EQ(cat->voice(1, 2, 1), 555u);
    EXPECT_EQ(cat->voice(1, 2, 0), 0u);
    EXPECT_EQ(cat->voice(1, 3, 0), std::nullopt);
    EXPECT_EQ(cat->gesture(emotes::Gesture::Talk), 3u);
    EXPECT_EQ(cat->gesture(emotes::Gesture::Question), 5u);
    EXPECT_EQ(cat->event_sound(4), 77u);
    // A sound of 0 in the last column reads as absent.
    EXPECT_EQ(cat->event_sound(3), std::nullopt);
    // Row 4 has 0 in column 2: anim reports that as absent, state_anim as the value 0.
    EXPECT_EQ(cat->anim(4), std::nullopt);
    EXPECT_EQ(cat->state_anim(4), 0u);
    EXPECT_EQ(cat->posture_state(3), 8u);
    EXPECT_EQ(cat->posture_state(4), std::nullopt);  // special procedure 2
    EXPECT_EQ(cat->with_row(9, 12, 1).anim(9), 12u);
    // Emotes.dbc is absent too; the message names the sound table because that read fails first.
    quarnel_fixtures::MemoryChain partial({{"DBFilesClient\\EmotesText.dbc", texts.bytes()}});
    EXPECT_EQ(emotes::load_emote_sound_catalog(partial.chain()).error().message(), "reading EmotesTextSound.dbc");
}

// Each of the sixteen slots stands for a situation, and the female form of a slot lies 8 higher: 4
// and 12, 1 and 9. Slots left at 0 have no text, which makes compose fall back to another slot.
TEST(EmoteText, ComposesForEachSituation) {
    emote_text::EmoteTextCatalog cat;
    std::array<uint32_t, 16> v{};
    v[4] = 104;   // another unit, no target
    v[6] = 106;   // the viewer, no target
    v[12] = 112;  // female, another unit, no target
    v[1] = 101;   // another unit at the viewer
    v[9] = 109;   // female variant of that slot, without a text in locale 0
    cat.variants[1] = v;
    // Only locale 0 of the eight gets a text, so the other locales stay empty.
    auto texts = [](std::string t) {
        std::array<std::optional<std::string>, 8> a;
        a[0] = std::move(t);
        return a;
    };
    cat.texts[104] = texts("%s waves.");
    cat.texts[106] = texts("You wave at %s and %s.");
    cat.texts[112] = texts("%s waves gracefully.");
    cat.texts[101] = texts("%s waves at you.");
    cat.texts[109] = {};
    using R = emote_text::EmoteTextRequest;
    // The request holds the acting unit's name, the target's name, the viewer's name, whether the
    // viewer is acting, and whether the acting unit is female.
    EXPECT_EQ(cat.compose(1, R{"Bob", "", "Me", false, false}, 0), "Bob waves.");
    EXPECT_EQ(cat.compose(1, R{"Bob", "Carl", "Me", false, false}, 0), "Bob waves.");  // slot 0 empty: 4
    // The target is matched to the viewer without regard to ASCII case, so "ME" selects slot 1.
    EXPECT_EQ(cat.compose(1, R{"Bob", "ME", "Me", false, false}, 0), "Bob waves at you.");
    // Slot 9 has no usable text and slot 1 is taken, not 12: the other form of the same situation
    // comes before the text without a target.
    EXPECT_EQ(cat.compose(1, R{"Ann", "me", "Me", false, true}, 0), "Ann waves at you.");  // female slot lacks locale 0
    // Slots 8 and 0 are both empty, so the text without a target is used, in its female form from
    // slot 12.
    EXPECT_EQ(cat.compose(1, R{"Ann", "Carl", "Me", false, true}, 0), "Ann waves gracefully.");
    // No slot for the viewer with a target is filled, so slot 6 is used. Its first %s takes the
    // target, and the second stays as written because no name is left.
    EXPECT_EQ(cat.compose(1, R{"Me", "Carl", "Me", true, false}, 0), "You wave at Carl and %s.");
    // Locales run from 0 to 7, so 8 gives no sentence.
    EXPECT_EQ(cat.compose(1, R{"Bob", "", "Me", false, false}, 8), std::nullopt);
    EXPECT_EQ(cat.compose(2, R{"Bob", "", "Me", false, false}, 0), std::nullopt);
    EXPECT_EQ(cat.compose(1, R{"Bob", "M\xC3\x89", "m\xC3\xA9", false, false}, 0), "Bob waves.");  // non-ASCII case differs

    // Names fill the places from left to right; a place without a name is left in the text, and
    // surplus names are ignored.
    EXPECT_EQ(emote_text::fill("%s and %s", {"a"}), "a and %s");
    EXPECT_EQ(emote_text::fill("plain", {"a", "b"}), "plain");
}

}  // namespace

// The chat-bubble plug-in: the two switches follow their settings (any case of the name, on exactly
// for a trimmed decimal number other than zero), a party line makes a bubble once its switch is on,
// and the art is there only when all three textures are.
#include "quarnel_app/game/chat_bubble/plugin.hpp"

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/image.hpp"
#include "quarnel_app/game/chat_bubble/bubbles.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "tests/fixtures/installation/bubble_art.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace chat_bubble_plugin_test {
namespace {

namespace cb = quarnel_app::chat_bubble;
using quarnel_app::cvars::CvarChanged;
using quarnel_app::ui_chat::event::ChatEventKind;

TEST(ChatBubblePlugin, TheSwitchesFollowTheirSettings) {
    struct Case {
        const char* name;
        const char* value;
        bool chat, party;
    };
    // In order, each case from the state the one before it left.
    const Case cases[] = {
        {"ChatBubbles", "0", false, false},
        {"chatbubbles", " 1 ", true, false},
        {"ChatBubblesParty", "1", true, true},
        {"CHATBUBBLESPARTY", "0.0", true, false},
        {"ChatBubblesParty", "-0.5", true, true},
        {"ChatBubblesParty", "yes", true, false},
        {"ChatBubbles", "1e0", true, false},
        {"ChatBubbles", "0x1", false, false},
        {"ChatBubbles", "nan", false, false},
        {"ChatBubbles", "\t2\n", true, false},
        {"ChatBubble", "0", true, false},
        {"ChatBubblesPartyX", "1", true, false},
    };
    engine::App app;
    app.add_plugin(std::make_unique<cb::ChatBubblePlugin>());
    const auto* config = app.world().res<cb::BubbleConfig>();
    ASSERT_NE(config, nullptr);
    EXPECT_TRUE(config->chat_bubbles);
    EXPECT_FALSE(config->party_bubbles);
    for (const Case& c : cases) {
        app.world().trigger(CvarChanged{c.name, "", c.value});
        EXPECT_EQ(config->chat_bubbles, c.chat) << c.name << " = \"" << c.value << "\"";
        EXPECT_EQ(config->party_bubbles, c.party) << c.name << " = \"" << c.value << "\"";
    }

    // Party lines queue once their switch is on.
    auto* queue = app.world().res_mut<cb::BubbleQueue>();
    queue->push(*config, 5, ChatEventKind::Party, "inc");
    EXPECT_TRUE(queue->lines.empty());
    app.world().trigger(CvarChanged{"ChatBubblesParty", "", "1"});
    queue->push(*config, 5, ChatEventKind::Party, "inc");
    EXPECT_EQ(queue->lines.size(), 1u);
}

TEST(ChatBubblePlugin, TheArtLoadsOnlyWhenAllThreeTexturesExist) {
    using quarnel_fixtures::installation::bubble_art_files;
    struct Case {
        const char* what;
        size_t drop;  // index of the file left out; 3 keeps all
        bool loaded;
    };
    const Case cases[] = {{"all three", 3, true}, {"no background", 0, false}, {"no border", 1, false}, {"no tail", 2, false}};
    for (const Case& c : cases) {
        auto files = bubble_art_files();
        if (c.drop < files.size()) files.erase(files.begin() + std::ptrdiff_t(c.drop));
        quarnel_fixtures::MemoryChain chain;
        chain.archive("texture.MPQ", files);
        engine::World w;
        w.init_resource<engine::Assets<engine::Image>>();
        w.insert_resource(quarnel_assets::WorldAssets(chain.shared()));
        cb::load_bubble_art(w);
        const auto* art = w.res<cb::BubbleArt>();
        ASSERT_EQ(art != nullptr, c.loaded) << c.what;
        if (art) {
            EXPECT_EQ(art->border_width, 8 * quarnel_fixtures::installation::kBubbleCell) << c.what;
            EXPECT_EQ(art->border_height, quarnel_fixtures::installation::kBubbleCell) << c.what;
        }
    }
    engine::World bare;
    cb::load_bubble_art(bare);
    EXPECT_EQ(bare.res<cb::BubbleArt>(), nullptr) << "no world assets";
}

}  // namespace
}  // namespace chat_bubble_plugin_test

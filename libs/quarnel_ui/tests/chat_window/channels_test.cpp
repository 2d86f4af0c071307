// The chat windows' channel lists through a full host: adding by a zone channel's short name or a
// custom name, removing by name or by channel number, the early returns before the window check,
// and the two model operations the channel functions and the game side use.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/tests/chat_types/channel_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using Channels = std::vector<std::pair<std::string, uint32_t>>;

TEST(ChatWindowChannels, AddStoresCustomAndZoneChannelsOnce) {
    ChannelHost t;
    EXPECT_EQ(t.answer("AddChatWindowChannel(1, '  MyGuildies ')"), "0");
    EXPECT_EQ(t.answer("AddChatWindowChannel(1, 'myguildIES')"), "0");  // already listed: still its id
    EXPECT_EQ(t.answer("AddChatWindowChannel(1, 'general')"), "1");     // the catalogue's spelling and id
    EXPECT_EQ(t.answer("AddChatWindowChannel(1, 'GENERAL')"), "1");
    EXPECT_EQ(t.channels_of(0), (Channels{{"MyGuildies", 0}, {"General", 1}}));
    EXPECT_EQ(t.host.take_chat_window_changes(), (std::vector<size_t>{0}));

    // A zone channel that cannot be joined here is refused and nothing is stored.
    EXPECT_EQ(t.host.arity("AddChatWindowChannel(1, 'lookingforgroup')"), 0u);
    EXPECT_EQ(t.channels_of(0).size(), 2u);
    // The full joinable name is no short name: it is a custom channel.
    EXPECT_EQ(t.answer("AddChatWindowChannel(2, 'General - Elwynn Forest')"), "0");
    EXPECT_EQ(t.answer("GetChatWindowChannels(1)"), "MyGuildies,0,General,1");
    EXPECT_EQ(t.host.arity("GetChatWindowChannels(1)"), 4u);
    EXPECT_EQ(t.eval("local _, id = GetChatWindowChannels(1) return type(id)"), "number");
    EXPECT_EQ(t.host.take_chat_window_changes(), (std::vector<size_t>{1}));
}

TEST(ChatWindowChannels, EarlyReturnsComeBeforeTheWindowCheck) {
    ChannelHost t;
    struct Case {
        const char* call;
        const char* want;
    };
    const Case cases[] = {
        {"AddChatWindowChannel(9, nil)", ""},
        {"AddChatWindowChannel(9)", ""},
        {"AddChatWindowChannel(9, '   ')", ""},
        {"AddChatWindowChannel(9, 'LookingForGroup')", ""},
        {"RemoveChatWindowChannel(9)", ""},
        {"RemoveChatWindowChannel(9, '5')", ""},      // channel 5 is not joined
        {"RemoveChatWindowChannel(0, '1 extra')", ""},  // channel 1 is unused
        {"RemoveChatWindowChannel(9, 'lookingforgroup')", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(t.answer(c.call), c.want) << c.call;
    for (const char* call : {"AddChatWindowChannel(9, 'Custom')", "AddChatWindowChannel(0, 'general')",
                             "RemoveChatWindowChannel(8, 'Custom')", "RemoveChatWindowChannel(8, '2')",
                             "GetChatWindowChannels(8)"})
        EXPECT_NE(t.answer(call).find("runtime error: chat window "), std::string::npos) << call;
    EXPECT_NE(t.answer("AddChatWindowChannel(1, {})").find("bad argument #2"), std::string::npos);
    EXPECT_NE(t.answer("AddChatWindowChannel(nil, 'x')").find("bad argument #1"), std::string::npos);
    EXPECT_TRUE(t.host.take_chat_window_changes().empty());
}

TEST(ChatWindowChannels, RemoveByNameOrByChannelNumber) {
    ChannelHost t;
    t.host.model_mut()->chat_windows[0].channels = {{"Trade", 2}, {"custom", 0}, {"TRADE", 2}, {"General", 1}};
    t.host.model_mut()->chat_windows[2].channels = {{"LocalDefense", 0}, {"Custom", 0}};
    // "2abc" leads with channel number 2, which is Trade: every matching entry goes.
    ASSERT_TRUE(t.host.run("RemoveChatWindowChannel(1, ' 2abc')"));
    EXPECT_EQ(t.channels_of(0), (Channels{{"custom", 0}, {"General", 1}}));
    ASSERT_TRUE(t.host.run("RemoveChatWindowChannel(1, '  CUSTOM ')"));  // a name is trimmed
    EXPECT_EQ(t.channels_of(0), (Channels{{"General", 1}}));
    ASSERT_TRUE(t.host.run("RemoveChatWindowChannel(1, 'general')"));  // by the catalogue's spelling
    EXPECT_TRUE(t.channels_of(0).empty());
    ASSERT_TRUE(t.host.run("RemoveChatWindowChannel(3, 3)"));  // a number argument names channel 3
    EXPECT_EQ(t.channels_of(2), (Channels{{"Custom", 0}}));
    ASSERT_TRUE(t.host.run("RemoveChatWindowChannel(3, '0')"));  // 0 is a name, and none is listed
    EXPECT_EQ(t.channels_of(2), (Channels{{"Custom", 0}}));
    EXPECT_EQ(t.host.take_chat_window_changes(), (std::vector<size_t>{0, 2}));
}

TEST(ChatWindowChannels, RegisterAndStripOnTheModel) {
    ChannelHost t;
    {
        auto model = t.host.model_mut();
        EXPECT_FALSE(model->register_window_channel(7, "Trade", 2));
        EXPECT_TRUE(model->register_window_channel(0, "Trade", 2));
        EXPECT_TRUE(model->register_window_channel(2, "Trade", 2));
        EXPECT_TRUE(model->register_window_channel(2, " trade", 0));  // not trimmed: another name
    }
    EXPECT_EQ(t.host.take_chat_window_changes(), (std::vector<size_t>{0, 2}));
    EXPECT_FALSE(t.host.register_chat_window_channel(0, "tRADE", 9));
    EXPECT_TRUE(t.host.take_chat_window_changes().empty());
    EXPECT_TRUE(t.host.register_chat_window_channel(6, "GuildRecruitment", 25));
    EXPECT_EQ(t.host.take_chat_window_changes(), (std::vector<size_t>{6}));

    t.host.model_mut()->chat_windows[2].channels.emplace_back("TRADE", 2);
    {
        auto model = t.host.model_mut();
        EXPECT_TRUE(model->strip_window_channel("trade"));
        EXPECT_FALSE(model->strip_window_channel("Nowhere"));
    }
    // One entry per window: the later "TRADE" of window 3 stays.
    EXPECT_TRUE(t.channels_of(0).empty());
    EXPECT_EQ(t.channels_of(2), (Channels{{" trade", 0}, {"TRADE", 2}}));
    EXPECT_EQ(t.host.take_chat_window_changes(), (std::vector<size_t>{0, 2}));
}

}  // namespace
}  // namespace quarnel_ui::script::testing

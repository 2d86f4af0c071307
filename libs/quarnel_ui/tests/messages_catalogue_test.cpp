// The interface message catalogue: exact-key lookups, the unknown-key answer, and the table's shape
// (unique keys, numbers in order, the kind counts and the rows that differ from the defaults).
#include "quarnel_ui/messages.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

namespace {

namespace messages = quarnel_ui::messages;
using messages::MsgKind;

TEST(UiMessages, LookupsMatchKeysExactly) {
    struct Case {
        std::string_view key;
        MsgKind kind;
        // nullopt stands for a row without a sound kit, which differs from an empty name.
        std::optional<std::string_view> kit;
        std::uint8_t vocal;
        std::uint16_t number;
        std::uint8_t chat_type;
    };
    for (const Case& c : {
             Case{"ERR_INV_FULL", MsgKind::Error, std::nullopt, 0, 0, messages::kChatTypeSystem},
             Case{"ERR_RECEIVE_ITEM_S", MsgKind::Chat, "ITEMGENERICSOUND", messages::kNoVocalSlot, 38,
                  messages::kChatTypeSystem},
             Case{"ERR_SKILL_UP_SI", MsgKind::Chat, std::nullopt, messages::kNoVocalSlot, 54, messages::kChatTypeSkill},
             Case{"ERR_NEWTAXIPATH", MsgKind::Info, "TaxiNodeDiscovered", messages::kNoVocalSlot, 242,
                  messages::kChatTypeSystem},
             Case{"ERR_AUCTION_QUEST_ITEM", MsgKind::Error, std::nullopt, 59, 364, messages::kChatTypeSystem},
             Case{"ERR_FILTERING_YOU_S", MsgKind::Chat, std::nullopt, messages::kNoVocalSlot, 464,
                  messages::kChatTypeSystem},
         }) {
        // The lookup answers with a pointer to the row, null when the key is unknown, so the test
        // must stop here before reading through it.
        const messages::MessageRow* row = messages::by_key(c.key);
        ASSERT_NE(row, nullptr) << c.key;
        EXPECT_EQ(row->key, c.key);
        EXPECT_EQ(row->kind, c.kind) << c.key;
        EXPECT_EQ(row->kit, c.kit) << c.key;
        EXPECT_EQ(row->vocal_slot, c.vocal) << c.key;
        EXPECT_EQ(row->number, c.number) << c.key;
        EXPECT_EQ(row->chat_type, c.chat_type) << c.key;
        EXPECT_EQ(messages::kind_of(c.key), c.kind) << c.key;
    }
    using namespace std::string_view_literals;
    // The sv suffix keeps the embedded NUL, making the last key 13 characters long. Built from a
    // plain char pointer it would end at the NUL and match the real 12-character key.
    for (std::string_view unknown :
         {""sv, "ERR_NOT_A_KEY"sv, "err_inv_full"sv, "ERR_INV_FULL "sv, "ERR_INV_FUL"sv, "ERR_INV_FULL\0"sv}) {
        EXPECT_EQ(messages::by_key(unknown), nullptr) << unknown;
        // An unknown key gets the same kind as a real error row, so a caller who must tell them
        // apart needs by_key.
        EXPECT_EQ(messages::kind_of(unknown), MsgKind::Error) << unknown;
    }
}

TEST(UiMessages, TableHasUniqueKeysInNumberOrder) {
    std::set<std::string_view> keys;
    std::size_t errors = 0, infos = 0, chats = 0, kits = 0, voiced = 0, skill = 0;
    const auto rows = messages::rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const messages::MessageRow& row = rows[i];
        EXPECT_TRUE(keys.insert(row.key).second) << "duplicate key " << row.key;
        // A row's number is its index, so inserting or moving a row shifts the numbers after it.
        EXPECT_EQ(row.number, i) << row.key;
        EXPECT_TRUE(row.key.starts_with("ERR_")) << row.key;
        // Addresses are compared, not contents: by_key must point into the same table that rows()
        // exposes.
        EXPECT_EQ(messages::by_key(row.key), &row) << row.key;
        errors += row.kind == MsgKind::Error;
        infos += row.kind == MsgKind::Info;
        chats += row.kind == MsgKind::Chat;
        kits += row.kit.has_value();
        // Slot 0 is a real voice slot, as ERR_INV_FULL shows, so absence is tested against
        // kNoVocalSlot and not against zero.
        voiced += row.vocal_slot != messages::kNoVocalSlot;
        skill += row.chat_type == messages::kChatTypeSkill;
        EXPECT_TRUE(row.chat_type == messages::kChatTypeSystem || row.chat_type == messages::kChatTypeSkill);
    }
    // The kinds add up to the table: 267 + 28 + 170 = 465, with numbers running from 0 to 464.
    // Adding or removing a row means updating the size and the counts it touches.
    EXPECT_EQ(rows.size(), 465u);
    EXPECT_EQ(errors, 267u);
    EXPECT_EQ(infos, 28u);
    EXPECT_EQ(chats, 170u);
    EXPECT_EQ(kits, 30u);
    EXPECT_EQ(voiced, 56u);
    EXPECT_EQ(skill, 3u);
    // Together with the count of 3 and the unique keys, this pins down exactly which rows use the
    // skill chat type.
    for (std::string_view key : {"ERR_PROFICIENCY_GAINED_S", "ERR_SKILL_GAINED_S", "ERR_SKILL_UP_SI"})
        EXPECT_EQ(messages::by_key(key)->chat_type, messages::kChatTypeSkill) << key;
}

}  // namespace

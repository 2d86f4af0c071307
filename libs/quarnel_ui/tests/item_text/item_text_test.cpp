// The reader window's functions: the defaults with nothing open, the stored text, and the page
// turns and close request queued for the game side.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "quarnel_ui/script/item_text/state.hpp"

#include "../eval_host_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using item_text::ItemTextState;

constexpr const char* all_readers =
    "return type(ItemTextGetItem()), ItemTextGetItem(), type(ItemTextGetText()), ItemTextGetText(), "
    "ItemTextGetPage(), tostring(ItemTextHasNextPage()), tostring(ItemTextGetCreator()), "
    "tostring(ItemTextGetMaterial())";

TEST(ItemText, ReadersFollowTheOpenText) {
    EvalHost h;
    EXPECT_EQ(h.eval(all_readers), "string,,string,,1,nil,nil,nil");
    h.host.set_item_text(ItemTextState{.title = "Old Letter", .text = "Dear friend", .creator = "Ann",
                                       .material = "Parchment", .page = 3, .has_next_page = true});
    EXPECT_EQ(h.eval(all_readers), "string,Old Letter,string,Dear friend,3,1,Ann,Parchment");
    // No creator or material, the last page, and a page whose text has not arrived.
    h.host.set_item_text(ItemTextState{.title = "Plaque", .page = 2});
    EXPECT_EQ(h.eval(all_readers), "string,Plaque,string,,2,nil,nil,nil");
    h.host.set_item_text(std::nullopt);
    EXPECT_EQ(h.eval(all_readers), "string,,string,,1,nil,nil,nil");
}

TEST(ItemText, TurnsAndTheCloseAreQueuedUnchecked) {
    EvalHost h;
    // Nothing open, and nothing checked against the pages.
    ASSERT_TRUE(h.host.run("ItemTextNextPage() ItemTextNextPage('x') ItemTextPrevPage() CloseItemText() CloseItemText()"));
    h.host.set_item_text(ItemTextState{.title = "Book", .page = 1});  // storing keeps the requests
    ASSERT_TRUE(h.host.run("ItemTextPrevPage()"));
    EXPECT_EQ(h.host.take_item_text_page_turns(), (std::vector<int32_t>{1, 1, -1, -1}));
    EXPECT_TRUE(h.host.take_item_text_page_turns().empty());
    EXPECT_TRUE(h.host.take_item_text_close());
    EXPECT_FALSE(h.host.take_item_text_close());
    EXPECT_EQ(h.host.arity("ItemTextNextPage()"), 0u);
    EXPECT_EQ(h.host.arity("CloseItemText()"), 0u);
}

}  // namespace
}  // namespace quarnel_ui::script::testing

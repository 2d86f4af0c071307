// The handles through which the script model holds the features' records: an always-present record
// and an optional one, each read and compared by its contents.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "quarnel_ui/script/model/slot.hpp"

namespace {

using quarnel_ui::script::model::OptionalSlot;
using quarnel_ui::script::model::Slot;

struct Record {
    std::string name;
    std::vector<int> values;
    int count = 0;
    bool operator==(const Record&) const = default;
};

static_assert(std::is_same_v<decltype(*std::declval<const Slot<Record>&>()), const Record&>);
static_assert(std::is_same_v<decltype(std::declval<const Slot<Record>&>().operator->()), const Record*>);
static_assert(std::is_same_v<decltype(*std::declval<const OptionalSlot<Record>&>()), const Record&>);
static_assert(!std::is_copy_constructible_v<Slot<Record>>);

TEST(ModelSlot, HoldsAValueInitialisedRecordAndAssignsIntoIt) {
    Slot<Record> slot;
    EXPECT_EQ(*slot, Record{});
    const Record* before = &*slot;
    slot->name = "first";
    slot = Record{"second", {1, 2}, 3};
    EXPECT_EQ(&*slot, before);  // assignment replaces the contents, never the record
    EXPECT_EQ(slot->name, "second");
    const Record& read = slot;  // a reference to the record where one is asked for
    EXPECT_EQ(read.values, (std::vector<int>{1, 2}));

    Slot<Record> other;
    EXPECT_FALSE(slot == other);
    other = *slot;
    EXPECT_TRUE(slot == other);  // by contents: two records, one value
    EXPECT_TRUE(slot == (Record{"second", {1, 2}, 3}));
}

TEST(ModelSlot, ContainerRecordsIterateAndIndexThroughTheHandle) {
    Slot<std::map<int, std::string>> slot;
    slot[2] = "two";
    slot[1] = "one";
    std::vector<int> keys;
    for (const auto& [key, text] : slot) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<int>{1, 2}));
    const Slot<std::map<int, std::string>>& shared = slot;
    EXPECT_EQ(shared->at(2), "two");
    EXPECT_EQ(std::as_const(*shared).size(), 2u);
}

TEST(ModelSlot, OptionalRecordKeepsTheOptionalContract) {
    OptionalSlot<Record> slot;
    EXPECT_FALSE(slot.has_value());
    EXPECT_TRUE(slot == std::nullopt);
    EXPECT_THROW((void)slot.value(), std::bad_optional_access);
    EXPECT_EQ(slot.value_or(Record{"fallback", {}, 0}).name, "fallback");

    slot = Record{"open", {4}, 1};
    ASSERT_TRUE(slot);
    const Record* before = &*slot;
    slot = Record{"again", {5}, 2};
    EXPECT_EQ(&*slot, before);  // as an engaged optional: assigned in place
    EXPECT_EQ(slot->name, "again");

    // Copies copy the record, and comparisons look at contents.
    OptionalSlot<Record> copy = slot;
    EXPECT_NE(&*copy, &*slot);
    EXPECT_TRUE(copy == slot);
    copy->count = 9;
    EXPECT_EQ(slot->count, 2);
    EXPECT_FALSE(copy == slot);
    const std::optional<Record> plain = slot;
    EXPECT_TRUE(slot == plain);
    EXPECT_TRUE(slot == (Record{"again", {5}, 2}));
    EXPECT_FALSE(OptionalSlot<Record>{} == plain);

    // A move leaves the source holding a moved-from record, as an optional's move does.
    OptionalSlot<Record> moved = std::move(copy);
    EXPECT_TRUE(copy.has_value());
    EXPECT_EQ(moved->count, 9);

    slot = std::optional<Record>{};
    EXPECT_FALSE(slot);
    slot.emplace("made", std::vector<int>{}, 0);
    EXPECT_EQ(slot->name, "made");
    slot = std::nullopt;
    EXPECT_FALSE(slot.has_value());
    moved.reset();
    EXPECT_TRUE(moved == slot);  // two absent records are equal
}

}  // namespace

// The zone-text and instance functions through a full host: the creation values before any store,
// the stored texts and PvP facts, IsInInstance by instance type, and the counted reset requests.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "quarnel_ui/script/zone_text/state.hpp"
#include "quarnel_ui/tests/char_stats/sheet_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using zone_text::ZoneTexts;

// Each answer is the call's results as text, joined by commas, with nil spelled out, so one string
// checks both the values and how many there are.
TEST(ZoneTextApi, AnswersTheStoredTextsWholeRecordAtATime) {
    SheetHost t;
    // Before any store the four texts are empty strings and not nil, which the type() case
    // confirms, while the PvP call gives three nils.
    const AnswerCase before[] = {
        {"GetZoneText()", ""},
        {"GetRealZoneText()", ""},
        {"GetSubZoneText()", ""},
        {"GetMinimapZoneText()", ""},
        {"GetZonePVPInfo()", "nil,nil,nil"},
        {"type(GetZoneText())", "string"},
    };
    for (const AnswerCase& c : before) EXPECT_EQ(t.answer(c.call), c.want) << c.call;

    t.host.set_zone_texts(ZoneTexts{.zone = "Keep Hall",
                                    .real_zone = "Green Hollow",
                                    .subzone = "Old Mill",
                                    .minimap_zone = "Mill Yard",
                                    .pvp_type = "hostile",
                                    .faction = "Horde",
                                    .free_for_all = false});
    const AnswerCase stored[] = {
        {"GetZoneText()", "Keep Hall"},
        {"GetRealZoneText()", "Green Hollow"},
        {"GetSubZoneText()", "Old Mill"},
        {"GetMinimapZoneText()", "Mill Yard"},
        {"GetZonePVPInfo()", "hostile,Horde,nil"},
    };
    for (const AnswerCase& c : stored) EXPECT_EQ(t.answer(c.call), c.want) << c.call;

    // A later store replaces every field, the ones it leaves empty included.
    t.host.set_zone_texts(ZoneTexts{.zone = "Ridge", .pvp_type = "contested", .free_for_all = true});
    // The second store named no subzone and no faction: the old "Old Mill" must give way to an
    // empty text, and "Horde" to nil. The free-for-all flag reads as 1 when set.
    const AnswerCase replaced[] = {
        {"GetZoneText()", "Ridge"},
        {"GetSubZoneText()", ""},
        {"GetZonePVPInfo()", "contested,nil,1"},
    };
    for (const AnswerCase& c : replaced) EXPECT_EQ(t.answer(c.call), c.want) << c.call;
    // Only the flag differs from the store before, so the change from 1 to nil is due to it alone;
    // a false flag is nil, not 0.
    t.host.set_zone_texts(ZoneTexts{.zone = "Ridge", .pvp_type = "contested", .free_for_all = false});
    EXPECT_EQ(t.answer("GetZonePVPInfo()"), "contested,nil,nil");
}

TEST(InstanceApi, IsInInstanceAnswersByTheStoredType) {
    SheetHost t;
    EXPECT_EQ(t.answer("IsInInstance()"), "nil,none");
    EXPECT_EQ(t.answer("CanShowResetInstances()"), "nil");

    // An empty optional stands for no stored instance type, which is a different input from a
    // stored 0 though both give the same answer.
    struct TypeCase {
        std::optional<uint32_t> type;
        const char* want;
    };
    // Types 4 and 0xFFFFFFFF have no name of their own, yet still count as being in an instance:
    // first result 1, second "none". The empty optional comes last, so it must also clear the
    // large type stored just before it.
    const TypeCase cases[] = {
        {1, "1,party"}, {2, "1,raid"}, {3, "1,pvp"}, {0, "nil,none"},
        {4, "1,none"},  {0xFFFFFFFFu, "1,none"}, {std::nullopt, "nil,none"},
    };
    for (const TypeCase& c : cases) {
        t.host.set_instance_type(c.type);
        // Widening to 64 bits keeps 0xFFFFFFFF printed as 4294967295, apart from the -1 that marks
        // an empty optional.
        EXPECT_EQ(t.answer("IsInInstance()"), c.want) << (c.type ? int64_t(*c.type) : -1);
    }

    t.host.set_can_reset_instances(true);
    EXPECT_EQ(t.answer("CanShowResetInstances()"), "1");
    t.host.set_can_reset_instances(false);
    EXPECT_EQ(t.answer("CanShowResetInstances()"), "nil");
}

// Requests add up until the host takes them, and taking sets the count back to zero: three calls
// give 3, then 0. The count works again afterwards, and an argument passed to the call changes
// nothing.
TEST(InstanceApi, EveryResetCallIsCountedAndTakenOnce) {
    SheetHost t;
    EXPECT_EQ(t.host.take_reset_instance_asks(), 0u);
    ASSERT_TRUE(t.host.run("ResetInstances() ResetInstances() ResetInstances()").has_value());
    EXPECT_EQ(t.host.take_reset_instance_asks(), 3u);
    EXPECT_EQ(t.host.take_reset_instance_asks(), 0u);
    ASSERT_TRUE(t.host.run("ResetInstances('ignored')").has_value());
    EXPECT_EQ(t.host.take_reset_instance_asks(), 1u);
}

}  // namespace
}  // namespace quarnel_ui::script::testing

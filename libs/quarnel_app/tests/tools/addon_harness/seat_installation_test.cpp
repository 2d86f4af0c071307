// The per-process game data of the harness seating, read from an installation. The caches fill
// once per process, so each case runs in a forked child with its own QUARNEL_DATA and reports
// its findings through a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include "quarnel_app/tools/addon_harness/harness.hpp"
#include "quarnel_app/tools/addon_harness/seat.hpp"
#include "quarnel_app/tests/tools/addon_harness/child_facts.hpp"
#include "quarnel_ui/script.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/installation/talent_tables.hpp"

namespace tools_addon_harness_seat_installation_test_file {

namespace {

namespace harness = quarnel_app::addon_harness;
using quarnel_ui::script::UiScript;

std::string answers(UiScript& host, const std::string& expressions) {
    const auto value = host.eval_string("(function(...) local o = {} for i = 1, arg.n do "
                                        "o[i] = tostring(arg[i]) end return table.concat(o, ' ') end)(" +
                                        expressions + ")");
    return value ? *value : "error: " + value.error().message;
}

// What a child with QUARNEL_DATA set to `data` finds: one line per fact.
std::string seated_facts(const std::string& data) {
    return harness_test::child_facts(data, [] {
        std::ostringstream facts;
        facts << "strings " << harness::seated_with_global_strings() << "\n";
        facts << "talents " << harness::talent_snapshot().has_value() << "\n";
        facts << "auction " << harness::auction_item_classes().size() << "\n";
        if (auto host = UiScript::create()) {
            harness::seat_a_session(*host);
            facts << "money " << answers(*host, "GetMoney()") << "\n";
            facts << "tabs " << answers(*host, "GetNumTalentTabs(), (GetTalentTabInfo(1)), (GetTalentTabInfo(2))") << "\n";
            facts << "points " << answers(*host, "UnitCharacterPoints('player')") << "\n";
            facts << "string " << answers(*host, "TOOLTIP_TALENT_NEXT_RANK") << "\n";
        }
        return facts.str();
    });
}

TEST(HarnessSeatData, ReadsTheInstallationOnce) {
    auto data = quarnel_fixtures::installation::write_temp_installation("quarnel-harness-seat");
    ASSERT_TRUE(data) << data.error().to_string();
    const std::string tabs = std::string(quarnel_fixtures::installation::kArmsTalentTabName) + " " +
                             std::string(quarnel_fixtures::installation::kFuryTalentTabName);
    // The installation carries no item-class tables: the auction categories stay empty.
    EXPECT_EQ(seated_facts(data->string()), "strings 1\ntalents 1\nauction 0\nmoney 12345678\ntabs 2 " + tabs +
                                                "\npoints 51 0\nstring Next rank:\n");
}

TEST(HarnessSeatData, WithoutAnInstallationOnlyTheFixedValuesAreSeated) {
    // Set but empty: no installation candidates at all.
    EXPECT_EQ(seated_facts(""),
              "strings 0\ntalents 0\nauction 0\nmoney 12345678\ntabs 0 nil nil\npoints 0 0\nstring nil\n");
}

}  // namespace
}  // namespace tools_addon_harness_seat_installation_test_file

// The client region from Wow.ini, read through the patch chain.
#include <gtest/gtest.h>

#include "quarnel_formats/wow_ini.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

TEST(WowIni, ClientRegion) {
    struct Case {
        const char* ini;
        uint32_t region;
    };
    // Quoted values pack up to four characters, first one highest: 'US' gives 0x5553, and anything
    // after the fourth is ignored. Unquoted values read as a number up to the first non-digit, and
    // -1 wraps to 0xFFFFFFFF. Only the WoW Config section counts, its first region wins, and a
    // line without an equals sign is no setting.
    const std::vector<Case> cases = {
        {"[WoW Config]\r\nRegion = 'enUS'\r\n", 0x656E5553},
        {"[WoW Config]\nREGION=2\n", 2},
        {"[wow config]\nregion=-1\n", 0xFFFFFFFF},
        {"[WoW Config]\nregion=12abc\n", 12},
        {"[WoW Config]\nregion='US'\n", 0x5553},
        {"[WoW Config]\nregion='enUSxx'\n", 0x656E5553},
        {"[WoW Config]\nregion=''\n", 0},
        {"[WoW Config]\nregion='\n", 0},
        {"[WoW Config]\nregion=\n", 0},
        {"[WoW Config]\nregion=4294967298\n", 2},  // wraps in 32 bits
        {"region=5\n[WoW Config]\nlocale=enUS\n", 0},
        {"[Other]\nregion=5\n[WoW Config]\nregion=7\nregion=8\n", 7},
        {"[WoW Config]\nregion 9\n[Other]\nregion=5\n", 0},
        {"  [ WoW Config ]  \n  region  =  3  \n", 3},
    };
    for (const auto& c : cases) {
        quarnel_fixtures::MemoryChain data({{"Wow.ini", quarnel_fixtures::text_bytes(c.ini)}});
        EXPECT_EQ(quarnel_formats::wow_ini::client_region(data.chain()), c.region) << c.ini;
    }
    // Without the file the region is 0, the same answer as for an empty value.
    quarnel_fixtures::MemoryChain without({{"other.txt", quarnel_fixtures::text_bytes("x")}});
    EXPECT_EQ(quarnel_formats::wow_ini::client_region(without.chain()), 0u);
}

}  // namespace

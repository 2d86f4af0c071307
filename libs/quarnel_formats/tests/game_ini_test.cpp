// The client region from the client ini file, read through the patch chain.
#include <gtest/gtest.h>

#include "quarnel_formats/data_names.hpp"
#include "quarnel_formats/game_ini.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

namespace names = quarnel_formats::data_names;

// The ini text with "{S}" standing for the settings section and "{s}" for it in lower case.
std::string ini_text(std::string text) {
    // Each search starts again from the front of the text, so the loop ends only because the
    // section name does not itself contain the mark being replaced.
    for (auto [mark, with] : {std::pair<std::string, std::string>{"{S}", names::client_ini_section()},
                              {"{s}", names::detail::lower(names::client_ini_section())}})
        for (size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), with);
    return text;
}

TEST(GameIni, ClientRegion) {
    struct Case {
        const char* ini;
        uint32_t region;
    };
    // Quoted values pack up to four characters with the first one highest: 'US' is 0x55 and 0x53,
    // so 0x5553, and 'enUSxx' stops after "enUS". Unquoted values read leading digits, so "12abc"
    // gives 12 and -1 becomes 0xFFFFFFFF. The key counts only inside the settings section, and the
    // first of two wins.
    const std::vector<Case> cases = {
        {"[{S}]\r\nRegion = 'enUS'\r\n", 0x656E5553},
        {"[{S}]\nREGION=2\n", 2},
        {"[{s}]\nregion=-1\n", 0xFFFFFFFF},
        {"[{S}]\nregion=12abc\n", 12},
        {"[{S}]\nregion='US'\n", 0x5553},
        {"[{S}]\nregion='enUSxx'\n", 0x656E5553},
        {"[{S}]\nregion=''\n", 0},
        {"[{S}]\nregion='\n", 0},
        {"[{S}]\nregion=\n", 0},
        {"[{S}]\nregion=4294967298\n", 2},  // wraps in 32 bits
        {"region=5\n[{S}]\nlocale=enUS\n", 0},
        {"[Other]\nregion=5\n[{S}]\nregion=7\nregion=8\n", 7},
        {"[{S}]\nregion 9\n[Other]\nregion=5\n", 0},
        {"  [ {S} ]  \n  region  =  3  \n", 3},
    };
    for (const auto& c : cases) {
        quarnel_fixtures::MemoryChain data({{names::client_ini_file(), quarnel_fixtures::text_bytes(ini_text(c.ini))}});
        EXPECT_EQ(quarnel_formats::game_ini::client_region(data.chain()), c.region) << c.ini;
    }
    // A chain without the ini file gives 0, the same answer as a missing or empty key, so callers
    // cannot tell these apart.
    quarnel_fixtures::MemoryChain without({{"other.txt", quarnel_fixtures::text_bytes("x")}});
    EXPECT_EQ(quarnel_formats::game_ini::client_region(without.chain()), 0u);
}

}  // namespace

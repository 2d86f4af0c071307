// The video option pairs: defaults while a variable is not registered, the three mappings in both
// directions, the usage errors and the text the direct setters write.
#include "quarnel_ui/script/video_pairs/video_pairs.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/cvars/cvars.hpp"

#include "eval_host_fixture.hpp"

namespace {

namespace cvars = quarnel_ui::script::cvars;
using Pairs = std::vector<std::pair<std::string, std::string>>;

struct PairsHost : quarnel_ui::script::testing::EvalHost {
    void seed(std::vector<cvars::SeededCvar> rows) { host.seed_cvars(rows); }
};

TEST(VideoPairs, GettersAnswerTheDefaultsOfUnregisteredVariables) {
    PairsHost h;
    EXPECT_EQ(h.eval("return GetWaterDetail(), GetFarclip(), GetTerrainMip(), GetDoodadAnim(), GetTexLodBias(), GetBaseMip()"),
              "0,350,0,1,0,1");
}

TEST(VideoPairs, GettersReadTheVariablesByKind) {
    struct Case {
        const char* cvar;
        const char* value;
        const char* getter;
        const char* want;
    };
    const Case cases[] = {
        {"farclip", "177.5", "GetFarclip", "177.5"},
        {"farclip", "far", "GetFarclip", "0"},
        {"farclip", " 500", "GetFarclip", "0"},  // no blanks
        {"texLodBias", "0.1", "GetTexLodBias", "0.10000000149012"},  // read as a 32-bit float, widened
        {"shadowLevel", "0", "GetTerrainMip", "1"},
        {"shadowLevel", "2.7", "GetTerrainMip", "-1"},  // the leading integer
        {"shadowLevel", "x", "GetTerrainMip", "1"},
        {"baseMip", "0.25", "GetBaseMip", "0.75"},
        {"baseMip", "big", "GetBaseMip", "1"},
        {"doodadAnim", "0", "GetDoodadAnim", "0"},
    };
    for (const Case& c : cases) {
        PairsHost h;
        h.seed({{c.cvar, c.value, "", false}});
        EXPECT_EQ(h.eval(std::string("return ") + c.getter + "()"), c.want) << c.cvar << "=" << c.value;
    }
}

TEST(VideoPairs, SettersWriteTheVariablesByKind) {
    struct Case {
        const char* call;
        const char* cvar;
        const char* want;
    };
    const Case cases[] = {
        {"SetFarclip('500')", "farclip", "500"},
        {"SetFarclip(177.5)", "farclip", "177.5"},
        {"SetFarclip(-1)", "farclip", "-1"},
        {"SetFarclip(123456789012345.6)", "farclip", "123456789012345"},  // the cut drops only the fraction
        {"SetFarclip(-12345678901234)", "farclip", "-12345678901234"},
        {"SetTexLodBias(1e-20)", "texLodBias", "0.0000000000000"},  // plain digits, cut to 15
        {"SetDoodadAnim(0)", "doodadAnim", "0"},
        {"SetTerrainMip(1)", "shadowLevel", "0"},
        {"SetTerrainMip(0.9)", "shadowLevel", "1"},
        {"SetTerrainMip(1e300)", "shadowLevel", "1"},  // beyond 2^63 the whole part is 0
        {"SetBaseMip(0.25)", "baseMip", "0"},
        {"SetBaseMip(-1)", "baseMip", "2"},
        {"SetBaseMip(-4294967296)", "baseMip", "1"},  // the 32-bit text of 2^32 + 1
    };
    for (const Case& c : cases) {
        PairsHost h;
        h.seed({{"farclip", "350", "350", false},
                {"texLodBias", "0.5", "0.0", false},
                {"doodadAnim", "1", "1", false},
                {"shadowLevel", "7", "1", false},
                {"baseMip", "9", "0", false}});
        ASSERT_TRUE(h.host.run(c.call)) << c.call;
        EXPECT_EQ(h.host.take_cvar_changes(), (Pairs{{c.cvar, c.want}})) << c.call;
    }
}

TEST(VideoPairs, SettersRefuseNonNumbersAndWaterDetailWritesNothing) {
    PairsHost h;
    h.seed({{"farclip", "350", "350", false}});
    for (const char* call : {"SetFarclip()", "SetFarclip(nil)", "SetFarclip('far')", "SetFarclip({})"})
        EXPECT_EQ(h.eval(call), "error: runtime error: Usage: SetFarclip(value)") << call;
    EXPECT_EQ(h.eval("SetWaterDetail('x')"), "error: runtime error: Usage: SetWaterDetail(value)");
    EXPECT_EQ(h.host.arity("SetWaterDetail(3)"), 0u);
    EXPECT_EQ(h.eval("return GetWaterDetail()"), "0");
    EXPECT_TRUE(h.host.take_cvar_changes().empty());
    // An unregistered variable only warns, once.
    ASSERT_TRUE(h.host.run("SetBaseMip(1) SetBaseMip(2)"));
    EXPECT_TRUE(h.host.take_cvar_changes().empty());
    EXPECT_EQ(h.host.take_warnings().size(), 1u);
}

// A value whose 15-character text would be another number (1e20 cut to 1e14), or no number at all,
// reaches no variable: the write is refused with a warning.
TEST(VideoPairs, DirectSettersRefuseNonFiniteValuesAndCutsInsideTheWholePart) {
    for (const char* call : {"SetFarclip(1/0)", "SetFarclip(-1/0)", "SetFarclip(0/0)", "SetFarclip(1e20)",
                             "SetFarclip(1234567890123456)", "SetTexLodBias(-123456789012345)"}) {
        PairsHost h;
        h.seed({{"farclip", "350", "350", false}, {"texLodBias", "0.5", "0.0", false}});
        ASSERT_TRUE(h.host.run(call)) << call;
        EXPECT_TRUE(h.host.take_cvar_changes().empty()) << call;
        const std::vector<std::string> warnings = h.host.take_warnings();
        ASSERT_EQ(warnings.size(), 1u) << call;
        EXPECT_NE(warnings[0].find("not written"), std::string::npos) << warnings[0];
        EXPECT_EQ(h.eval("return GetFarclip(), GetTexLodBias()"), "350,0.5") << call;
    }
}

}  // namespace

// The stance bar functions over a real host: the stored forms, their cooldowns on the script
// clock and the casts on the shared call queue.
#include "quarnel_ui/script/shapeshift/state.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/calls.hpp"

#include "../eval_host_fixture.hpp"

namespace {

using quarnel_ui::script::action::Cooldown;
using quarnel_ui::script::shapeshift::ShapeshiftFormView;
using StanceHost = quarnel_ui::script::testing::EvalHost;

// Cooldown times are stored in milliseconds, so the cat form's 10'000 and 1'500 reach Lua as 10
// and 1.5 seconds. The bear form has no cooldown, the cat form no texture, and their last two
// flags are opposite.
std::vector<ShapeshiftFormView> two_forms() {
    ShapeshiftFormView bear{"Bear Form", "Interface\\Icons\\Ability_Racial_BearForm", std::nullopt, 5487, false, true};
    ShapeshiftFormView cat{"Cat Form", std::nullopt, Cooldown{10'000, 1'500, true}, 768, true, false};
    return {bear, cat};
}

TEST(ShapeshiftApi, InfoAnswersFromTheStoredForms) {
    StanceHost h;
    // In Lua 5.0 style, arg.n counts the arguments passed, nils included, so it tells a single nil
    // from no value.
    ASSERT_TRUE(h.host.run("function nargs(...) return arg.n end"));
    EXPECT_EQ(h.eval("return GetNumShapeshiftForms(), nargs(GetShapeshiftFormInfo(1)), tostring(GetShapeshiftFormInfo(1))"),
              "0,1,nil");
    h.host.set_shapeshift_forms(two_forms());
    struct Case {
        const char* call;
        const char* want;
    };
    // An index outside the list, such as 0 or 3, answers one nil, while -1 or 1.5 raises an
    // argument error. A numeric string such as '2' is converted.
    const Case cases[] = {
        {"return GetNumShapeshiftForms()", "2"},
        {"local t, n, a, c = GetShapeshiftFormInfo(1) return t, n, tostring(a), tostring(c)",
         "Interface\\Icons\\Ability_Racial_BearForm,Bear Form,nil,1"},
        // No texture: nil first, the name second.
        {"local t, n, a, c = GetShapeshiftFormInfo('2') return tostring(t), n, tostring(a), tostring(c)",
         "nil,Cat Form,1,nil"},
        {"return nargs(GetShapeshiftFormInfo(0)), nargs(GetShapeshiftFormInfo(3))", "1,1"},
        {"GetShapeshiftFormInfo()", "error: runtime error: bad argument #1 (number expected, got nil)"},
        {"GetShapeshiftFormCooldown(-1)", "error: runtime error: bad argument #1 (number out of range)"},
        {"GetShapeshiftFormInfo(1.5)", "error: runtime error: bad argument #1 (number has no integer representation)"},
    };
    for (const Case& c : cases) EXPECT_EQ(h.eval(c.call), c.want) << c.call;
}

TEST(ShapeshiftApi, CooldownRunsOutAtStartPlusDuration) {
    StanceHost h;
    ASSERT_TRUE(h.host.run("function nargs(...) return arg.n end"));
    h.host.set_shapeshift_forms(two_forms());
    struct Case {
        double now;
        const char* want;  // form 2, then form 1 (no cooldown), then form 9
    };
    // The end is exclusive: 10 + 1.5 = 11.5, so at 11.499 the stored times still show and at 11.5
    // they read 0,0. At 0, before the start, they already show.
    const Case cases[] = {
        {0.0, "10,1.5,1 0,0,1 0,0,1"},
        {11.499, "10,1.5,1 0,0,1 0,0,1"},
        {11.5, "0,0,1 0,0,1 0,0,1"},
    };
    for (const Case& c : cases) {
        h.host.set_now(c.now);
        // A call in the middle of a list is cut to one value, so j packs the three values of a
        // form into a table before joining them.
        EXPECT_EQ(h.eval("local function j(i) return table.concat({GetShapeshiftFormCooldown(i)}, ',') end "
                         "return j(2) .. ' ' .. j(1) .. ' ' .. j(9)"),
                  c.want)
            << c.now;
    }
    // A disabled cooldown is answered as stored, with enable 0, even once it ran out.
    std::vector<ShapeshiftFormView> forms = two_forms();
    // The clock still stands at 11.5 from the last case, where an enabled cooldown reads 0,0,1.
    forms[1].cooldown->enabled = false;
    h.host.set_shapeshift_forms(forms);
    EXPECT_EQ(h.eval("return GetShapeshiftFormCooldown(2)"), "10,1.5,0");
}

TEST(ShapeshiftApi, CastsQueueTheFormsSpellWhateverItsFlags) {
    StanceHost h;
    ASSERT_TRUE(h.host.run("function nargs(...) return arg.n end"));
    h.host.set_shapeshift_forms(two_forms());
    // Indexes 0 and 3 match no form, so they queue nothing and raise no error; the doubled 2 is
    // kept as two casts.
    ASSERT_TRUE(h.host.run("CastShapeshiftForm(2) CastShapeshiftForm(2) CastShapeshiftForm(0) CastShapeshiftForm(3) "
                           "ClearTarget() CastShapeshiftForm(1)"));
    EXPECT_EQ(h.host.take_shapeshift_casts(), (std::vector<uint32_t>{768, 768, 5487}));
    // The other calls keep their place in the queue.
    EXPECT_EQ(h.host.take_script_calls().size(), 1u);
}

}  // namespace

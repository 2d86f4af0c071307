// The anchor methods on frames, run as scripts in a real host: the SetPoint grammar with its
// relative objects and errors, what each call tells the layout ledger, GetPoint's indexes and
// SetAllPoints and ClearAllPoints.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

#include "object_fixture.hpp"
#include "quarnel_ui/script/object/anchor_methods.hpp"

namespace quarnel_ui::script::object {
namespace {

using testing::ObjectHost;

// Names the relative object GetPoint returned, for the tables below.
constexpr std::string_view kPrelude = R"(
local names = {}
local function who(r) if r == nil then return "screen" end return names[r] or "?" end
)";

class AnchorFrameMethods : public ::testing::Test {
protected:
    void SetUp() override {
        // The frame sides directly, whatever the shared dispatch installs.
        lua_State* L = host.L();
        lua_getfield(L, LUA_REGISTRYINDEX, frame_methods_key);
        ASSERT_TRUE(lua_istable(L, -1));
        const Method methods[] = {
            {"SetPoint", anchor_methods::frame_set_point},
            {"SetAllPoints", anchor_methods::frame_set_all_points},
            {"ClearAllPoints", anchor_methods::frame_clear_all_points},
            {"GetPoint", anchor_methods::frame_get_point},
            {"GetNumPoints", anchor_methods::frame_get_num_points},
        };
        set_methods(L, lua_gettop(L), methods);
        lua_pop(L, 1);
        ASSERT_EQ(host.all(R"(
            CreateFrame("Frame", "UIParent")
            CreateFrame("Frame", "A", UIParent)
            CreateFrame("Frame", "B", UIParent)
            CreateFrame("Frame", "F", UIParent)
            CreateFrame("Frame", "UIParentChild", UIParent)
            Num = 5
        )"),
                  "");
    }

    // Runs `code` after the prelude, with who() knowing the test's frames.
    std::string run(std::string_view code) {
        std::string chunk(kPrelude);
        chunk += "names[UIParent] = 'UIParent'; names[A] = 'A'; names[B] = 'B'; names[F] = 'F'\n";
        chunk += "names[UIParentChild] = 'UIParentChild'\n";
        chunk += code;
        return host.all(chunk);
    }

    ScriptId id_of(const char* name) {
        auto model = host.model();
        return model->frame_id(*model->arena.lookup(name));
    }

    uint64_t epoch() { return host.model()->layout_epoch; }

    // Gives the ledger a graph in which every test frame has a node, so that touches are named
    // and retargets show in the graph.
    void start_ledger(std::vector<ScriptId> f_targets) {
        const ScriptId ids[] = {id_of("UIParent"), id_of("A"), id_of("B"), id_of("UIParentChild")};
        const ScriptId f = id_of("F");
        auto model = host.model();
        for (const ScriptId id : ids) model->layout_scope.add_node(id, {});
        model->layout_scope.add_node(f, f_targets);
        model->touched_ids.emplace();
    }

    std::vector<ScriptId> f_graph_targets() {
        const ScriptId f = id_of("F");
        auto model = host.model();
        const auto targets = model->layout_scope.targets_of(f);
        return {targets.begin(), targets.end()};
    }

    ObjectHost host;
};

TEST_F(AnchorFrameMethods, SetPointArgumentLists) {
    const std::string usage =
        "error: runtime error: Usage: F:SetPoint(\"point\" [, region or nil] [, \"relativePoint\"] [, offsetX, "
        "offsetY])";
    struct Case {
        const char* call;
        std::string expected;  // GetPoint(1) as point,who,relativePoint,x,y or the error
    };
    const Case cases[] = {
        {"F:SetPoint()", usage},
        {"F:SetPoint('TOPLEFT')", usage},
        {"F:SetPoint(true, nil)", usage},
        {"F:SetPoint('TOPLEFT', true)", usage},
        {"F:SetPoint('NOWHERE', print or function() end)", usage},  // the second argument is checked first
        {"F:SetPoint('NOWHERE', nil)", "error: runtime error: F:SetPoint(): Unknown region point"},
        {"F:SetPoint(' TOP', nil)", "error: runtime error: F:SetPoint(): Unknown region point"},
        {"F:SetPoint('TOP', A, 'SIDEWAYS')", "error: runtime error: F:SetPoint(): Unknown region point"},
        {"F:SetPoint('topLeft', 10, 20)", "TOPLEFT,UIParent,TOPLEFT,10,20"},
        {"F:SetPoint('CENTER', nil)", "CENTER,screen,CENTER,0,0"},
        {"F:SetPoint('LEFT', A, 5, 6)", "LEFT,A,LEFT,5,6"},
        {"F:SetPoint('LEFT', A, 'right', '10', '-4')", "LEFT,A,RIGHT,10,-4"},
        {"F:SetPoint('LEFT', A, 'RIGHT', 10)", "LEFT,A,RIGHT,0,0"},
        {"F:SetPoint('LEFT', A, 'RIGHT', 10, 'up')", "LEFT,A,RIGHT,0,0"},
        {"F:SetPoint('LEFT', A, 'RIGHT', 0.1, -2.5)", "LEFT,A,RIGHT,0.10000000149012,-2.5"},
        {"F:SetPoint('BOTTOM', 'B')", "BOTTOM,B,BOTTOM,0,0"},
        {"F:SetPoint('BOTTOM', '$parentChild', 'TOP')", "BOTTOM,UIParentChild,TOP,0,0"},
        {"F:SetPoint('BOTTOM', {})", "BOTTOM,UIParent,BOTTOM,0,0"},  // a table of no object: the parent
        {"F:SetPoint('BOTTOM', 'Nope')", "error: runtime error: F:SetPoint(): Couldn't find region named 'Nope'"},
        {"F:SetPoint('BOTTOM', 'Num')", "error: runtime error: F:SetPoint(): Couldn't find region named 'Num'"},
        {"F:SetPoint('BOTTOM', '\\255')",
         "error: runtime error: F:SetPoint(): Couldn't find region named '<non-utf8>'"},
        {"F:SetPoint('BOTTOM', F)", "error: runtime error: F:SetPoint(): trying to anchor to itself"},
        {"F:SetPoint('BOTTOM', 'F', 'TOP', 1, 1)", "error: runtime error: F:SetPoint(): trying to anchor to itself"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        std::string code = "F:ClearAllPoints(); ";
        code += c.call;
        code += "\nlocal p, r, rp, x, y = F:GetPoint(1); return p, who(r), rp, x, y";
        EXPECT_EQ(run(code), c.expected);
        // A failed call leaves the list as it was (empty here).
        if (c.expected.starts_with("error:")) {
            EXPECT_EQ(run("return F:GetNumPoints()"), "0");
        }
    }
}

TEST_F(AnchorFrameMethods, MessagesNameTheObjectAndTheMethod) {
    EXPECT_EQ(run("local u = CreateFrame('Frame'); u:SetPoint('X', nil)"),
              "error: runtime error: <unnamed>:SetPoint(): Unknown region point");
    EXPECT_EQ(run("F:SetAllPoints('Nope')"),
              "error: runtime error: F:SetAllPoints(): Couldn't find region named 'Nope'");
    EXPECT_EQ(run("F:SetAllPoints(F)"), "error: runtime error: F:SetAllPoints(): trying to anchor to itself");
    EXPECT_TRUE(run("F:SetPoint('TOP', A, '\\255')").starts_with("error: runtime error: bad argument #3"));
    EXPECT_EQ(run("A.SetPoint({}, 'TOP')"), "error: runtime error: not a quarnel frame/region object (missing T[0] identity)");
    // A parentless frame's omitted relative object is the screen.
    EXPECT_EQ(run("local t = CreateFrame('Frame', 'Top1'); t:SetPoint('TOP', 3, 4)"
                  "\nlocal p, r, rp, x, y = t:GetPoint(); return p, who(r), rp, x, y"),
              "TOP,screen,TOP,3,4");
}

TEST_F(AnchorFrameMethods, ListKeepsOnePerPointInTheOrderLastSet) {
    EXPECT_EQ(run(R"(
        F:SetPoint("TOPLEFT", A)
        F:SetPoint("CENTER", B)
        F:SetPoint("TOPLEFT", A, "TOPLEFT", 5, 5)
        local p1, r1 = F:GetPoint(1)
        local p2, r2, rp2, x2, y2 = F:GetPoint(2)
        return F:GetNumPoints(), p1, who(r1), p2, who(r2), rp2, x2, y2, F:GetPoint(3)
    )"),
              "2,CENTER,B,TOPLEFT,A,TOPLEFT,5,5,nil,nil,nil,nil,nil");
    EXPECT_EQ(run(R"(
        for _, p in ipairs({"TOPLEFT", "TOP", "TOPRIGHT", "LEFT", "CENTER", "RIGHT", "BOTTOMLEFT", "BOTTOM", "BOTTOMRIGHT"}) do
            F:SetPoint(p, A)
        end
        local n = F:GetNumPoints()
        F:SetPoint("LEFT", B)
        return n, F:GetNumPoints(), (F:GetPoint(9))
    )"),
              "9,9,LEFT");
}

TEST_F(AnchorFrameMethods, GetPointIndexes) {
    EXPECT_EQ(run("return F:GetNumPoints(), F:GetPoint()"), "0,nil,nil,nil,nil,nil");
    ASSERT_EQ(run("F:SetPoint('TOP', A); F:SetPoint('BOTTOM', B)"), "");
    for (const char* index : {"", "0", "1", "-3", "nil", "1.9", "'1'"}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(run(std::string("local p, r = F:GetPoint(") + index + "); return p, who(r)"), "TOP,A");
    }
    EXPECT_EQ(run("return (F:GetPoint(2))"), "BOTTOM");
    // Indexes far past the list stay past it: none wraps round to the first anchor.
    for (const char* index : {"3", "2^31", "2^32 + 1", "2^64", "1e300"}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(run(std::string("return F:GetPoint(") + index + ")"), "nil,nil,nil,nil,nil");
    }
    EXPECT_TRUE(run("return F:GetPoint('first')").starts_with("error: runtime error: "));
}

TEST_F(AnchorFrameMethods, LedgerHearsOnlyWhatChanged) {
    const ScriptId a = id_of("A");
    const ScriptId b = id_of("B");
    const ScriptId f = id_of("F");
    ASSERT_EQ(run("F:SetPoint('TOPLEFT', A, 'TOPLEFT', 10, -10)"), "");
    start_ledger({a});

    // The same call again: nothing is noted.
    uint64_t before = epoch();
    ASSERT_EQ(run("F:SetPoint('TOPLEFT', A, 'TOPLEFT', 10, -10)"), "");
    EXPECT_EQ(epoch(), before);

    // New offsets on the same target: an ordinary touch, the graph stays.
    ASSERT_EQ(run("F:SetPoint('TOPLEFT', A, 'TOPLEFT', 3, 4)"), "");
    EXPECT_EQ(epoch(), before + 1);
    EXPECT_EQ(host.model()->touched_ids, (std::vector<ScriptId>{f}));
    EXPECT_EQ(f_graph_targets(), (std::vector<ScriptId>{a}));

    // A new target: a retarget from [A] to [B].
    ASSERT_EQ(run("F:SetPoint('TOPLEFT', B)"), "");
    EXPECT_EQ(epoch(), before + 2);
    EXPECT_EQ(f_graph_targets(), (std::vector<ScriptId>{b}));
    EXPECT_EQ(host.model()->touched_ids, (std::vector<ScriptId>{f, f}));

    // A new point: a retarget adding its target.
    ASSERT_EQ(run("F:SetPoint('BOTTOMRIGHT', A)"), "");
    EXPECT_EQ(f_graph_targets(), (std::vector<ScriptId>{b, a}));

    // Clearing: a retarget to nothing; clearing again notes nothing.
    ASSERT_EQ(run("F:ClearAllPoints()"), "");
    EXPECT_TRUE(f_graph_targets().empty());
    before = epoch();
    ASSERT_EQ(run("F:ClearAllPoints(); return F:GetNumPoints()"), "0");
    EXPECT_EQ(epoch(), before);
    ASSERT_TRUE(host.model()->touched_ids.has_value());  // never a full pass for these
}

TEST_F(AnchorFrameMethods, SetAllPointsCoversAndAsksForAFullPass) {
    struct Case {
        const char* argument;
        const char* target;
    };
    // B last: the list it leaves is the one the ledger checks below.
    const Case cases[] = {{"", "UIParent"}, {"nil", "screen"}, {"true", "UIParent"}, {"'A'", "A"},
                          {"'$parentChild'", "UIParentChild"}, {"B", "B"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(run(std::string("F:SetAllPoints(") + c.argument + ")" +
                      "\nlocal p1, r1, rp1, x1, y1 = F:GetPoint(1); local p2, r2, rp2, x2, y2 = F:GetPoint(2)"
                      "\nreturn F:GetNumPoints(), p1, who(r1), rp1, x1, y1, p2, who(r2), rp2, x2, y2"),
                  std::string("2,TOPLEFT,") + c.target + ",TOPLEFT,0,0,BOTTOMRIGHT," + c.target + ",BOTTOMRIGHT,0,0");
    }
    start_ledger({});
    uint64_t before = epoch();
    ASSERT_EQ(run("F:SetAllPoints(B)"), "");  // the list it holds already
    EXPECT_EQ(epoch(), before);
    EXPECT_TRUE(host.model()->touched_ids.has_value());
    ASSERT_EQ(run("F:SetAllPoints()"), "");
    EXPECT_EQ(epoch(), before + 1);
    EXPECT_FALSE(host.model()->touched_ids.has_value());
}

TEST_F(AnchorFrameMethods, AnchorsLeaveTheSetSizeAlone) {
    const widget::FrameHandle f = *host.model()->arena.lookup("F");
    host.model()->layout_inputs[f].width = 120;
    ASSERT_EQ(run("F:SetPoint('TOP', A); F:SetAllPoints(); F:ClearAllPoints()"), "");
    EXPECT_EQ(host.model()->layout_inputs[f].width, 120.0f);
}

}  // namespace
}  // namespace quarnel_ui::script::object

// Region anchoring in a real host: SetPoint and the other anchor methods on textures and font
// strings (the owning frame standing in for the parent), the ledger notes, the implicit anchors of
// regions built without any, and a layout file's relative object found by name.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

#include "object_fixture.hpp"
#include "quarnel_ui/script/object/anchor_args.hpp"
#include "quarnel_ui/script/region.hpp"
#include "quarnel_ui/script/region/layout.hpp"

namespace quarnel_ui::script::region {
namespace {

using layout::Anchor;
using testing::ObjectHost;
namespace point = layout::point;

// run() puts this in front of the code it is given. Indexing `names` with a nil global is a Lua
// error, so F, G, T, T2 and S must exist before the first run(). The lookup goes by table
// identity, so "T" proves that GetPoint gave back the very wrapper held in the global T; nil reads
// as "screen" and an object outside the five as "?".
constexpr std::string_view kPrelude = R"(
local names = {}
names[F] = "F"; names[G] = "G"; names[T] = "T"; names[T2] = "T2"; names[S] = "S"
local function who(r) if r == nil then return "screen" end return names[r] or "?" end
)";

// gtest builds a fresh fixture, and with it a fresh host, for each test, so globals, region names
// and anchors set by one test do not reach the next.
class AnchorRegion : public ::testing::Test {
protected:
    void SetUp() override {
        lua_State* L = host.L();
        const object::Method methods[] = {
            {"SetPoint", region_layout::set_point},
            {"SetAllPoints", region_layout::set_all_points},
            {"ClearAllPoints", region_layout::clear_all_points},
            {"GetPoint", region_layout::get_point},
            {"GetNumPoints", region_layout::get_num_points},
        };
        // The region sides directly, in every region table, whatever the shared dispatch installs.
        for (const char* table : {kRegionMethods, kTextureMethods, kFontStringMethods, kTitleMethods}) {
            // The table stays on top of the stack while set_methods fills it by absolute index;
            // the pop levels the stack before the next table.
            lua_getfield(L, LUA_REGISTRYINDEX, table);
            ASSERT_TRUE(lua_istable(L, -1)) << table;
            object::set_methods(L, lua_gettop(L), methods);
            lua_pop(L, 1);
        }
        // The frames come first because make_region dereferences the lookup of "F" unchecked. G, a
        // child of F, gives the regions a second frame to anchor to.
        ASSERT_EQ(host.all("CreateFrame('Frame', 'F'); CreateFrame('Frame', 'G', F)"), "");
        texture = make_region("T", kind::texture);
        make_region("T2", kind::texture);
        font_string = make_region("S", kind::font_string);
    }

    // A region of `region_kind` owned by F, its wrapper in the global `global`.
    widget::RegionHandle make_region(const char* global, uint8_t region_kind) {
        lua_State* L = host.L();
        widget::RegionHandle region{};
        ScriptId id = 0;
        {
            // `model` goes out of scope with this block, before region_wrapper works on the Lua
            // state; only the handle and the id are carried out.
            auto model = host.model();
            region = *model->arena.create_region(*model->arena.lookup("F"), region_kind, 2, 0);
            id = model->region_id(region);
        }
        // region_wrapper leaves the wrapper on top of the stack and lua_setglobal pops it, so the
        // stack is level again on return.
        EXPECT_TRUE(region_wrapper(L, id).has_value());
        lua_setglobal(L, global);
        return region;
    }

    std::string run(std::string_view code) { return host.all(std::string(kPrelude) + std::string(code)); }

    uint64_t epoch() { return host.model()->layout_epoch; }

    // Uses find because operator[] would create a record for a region that has none; no record and
    // an empty list both read as empty. The result is a copy, so it can be compared after later
    // calls have worked on the region.
    std::vector<Anchor> anchors_of(widget::RegionHandle region) {
        auto model = host.model();
        const auto data = model->region_data.find(region);
        return data == model->region_data.end() ? std::vector<Anchor>{} : data->second.anchors;
    }

    // The name must belong to an existing frame, as the lookup is dereferenced unchecked.
    ScriptId frame_id(const char* name) {
        auto model = host.model();
        return model->frame_id(*model->arena.lookup(name));
    }

    ScriptId region_id(widget::RegionHandle region) { return host.model()->region_id(region); }

    ObjectHost host;
    widget::RegionHandle texture{};
    widget::RegionHandle font_string{};
};

TEST_F(AnchorRegion, SetPointOnARegion) {
    struct Case {
        const char* call;
        std::string expected;
    };
    // An omitted relative object means the owning frame, an explicit nil the screen: ('LEFT', 10,
    // 20) has a number in that place, so the target is F, the relative point repeats LEFT and the
    // offsets are 10 and 20, whereas ('TOP', nil) gives "screen". The last row passes a frame as
    // self with too few arguments; getting the handle error and not the usage text shows that self
    // is resolved before the argument list is judged.
    const Case cases[] = {
        {"T:SetPoint('TOPLEFT')",
         "error: runtime error: Usage: <unnamed>:SetPoint(\"point\" [, region or nil] [, \"relativePoint\"] [, "
         "offsetX, offsetY])"},
        {"T:SetPoint('LEFT', 10, 20)", "LEFT,F,LEFT,10,20"},
        {"T:SetPoint('TOP', G, 'BOTTOM')", "TOP,G,BOTTOM,0,0"},
        {"T:SetPoint('TOP', T2, 'BOTTOM', 1, 2)", "TOP,T2,BOTTOM,1,2"},
        {"T:SetPoint('TOP', nil)", "TOP,screen,TOP,0,0"},
        {"T:SetPoint('TOP', T)", "error: runtime error: <unnamed>:SetPoint(): trying to anchor to itself"},
        {"T:SetPoint('TOP', 'NoSuch')", "error: runtime error: <unnamed>:SetPoint(): Couldn't find region named 'NoSuch'"},
        {"T.SetPoint(F, 'TOP')", "error: runtime error: stale or invalid region handle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // Clearing first keeps the rows independent. A failing call ends the chunk before
        // GetPoint, so the error text is the whole result.
        EXPECT_EQ(run(std::string("T:ClearAllPoints(); ") + c.call +
                      "\nlocal p, r, rp, x, y = T:GetPoint(); return p, who(r), rp, x, y"),
                  c.expected);
    }
    // A region known by a name is called by it; "$parent" is its owning frame's base.
    host.model()->region_names["FTexture"] = region_id(texture);
    // "$parentChild" becomes "FChild", and this global makes that name lead to T2. The prefix
    // comes from the owning frame, not from the region's own name, which would give
    // "FTextureChild".
    ASSERT_EQ(run("FChild = T2"), "");
    EXPECT_EQ(run("T:SetPoint('X', nil)"), "error: runtime error: FTexture:SetPoint(): Unknown region point");
    EXPECT_EQ(run("T:SetPoint('TOP', '$parentChild'); local p, r = T:GetPoint(); return who(r)"), "T2");
}

TEST_F(AnchorRegion, FailuresNameTheRegion) {
    // The name goes into the message only when a call fails, whichever way its arguments came.
    host.model()->region_names["FTexture"] = region_id(texture);
    // The rows fail in different ways: a short argument list, a self anchor, an unknown point and
    // a name that finds nothing. With the region registered, the messages carry FTexture where an
    // unregistered one gives <unnamed>.
    const std::pair<const char*, const char*> cases[] = {
        {"T:SetPoint('TOPLEFT')",
         "error: runtime error: Usage: FTexture:SetPoint(\"point\" [, region or nil] [, \"relativePoint\"] [, "
         "offsetX, offsetY])"},
        {"T:SetPoint('TOP', T)", "error: runtime error: FTexture:SetPoint(): trying to anchor to itself"},
        {"T:SetPoint('TOP', G, 'NOWHERE')", "error: runtime error: FTexture:SetPoint(): Unknown region point"},
        {"T:SetPoint('TOP', 'NoSuch')", "error: runtime error: FTexture:SetPoint(): Couldn't find region named 'NoSuch'"},
        {"T:SetAllPoints(T)", "error: runtime error: FTexture:SetAllPoints(): trying to anchor to itself"},
        {"T:SetAllPoints('NoSuch')",
         "error: runtime error: FTexture:SetAllPoints(): Couldn't find region named 'NoSuch'"},
    };
    for (const auto& [call, expected] : cases) EXPECT_EQ(run(call), expected) << call;
}

TEST_F(AnchorRegion, LedgerNotesForRegions) {
    const ScriptId f = frame_id("F");
    const ScriptId g = frame_id("G");
    const ScriptId t = region_id(texture);
    // The explicit nil gives T one anchor on the screen, whose id is 0. The graph built next has
    // to agree, so T's node starts with the single target 0.
    ASSERT_EQ(run("T:SetPoint('CENTER', nil, 'CENTER', 0, 0)"), "");
    {
        auto model = host.model();
        for (const ScriptId id : {f, g}) model->layout_scope.add_node(id, {});
        model->layout_scope.add_node(t, std::vector<ScriptId>{0});
        model->layout_scope.add_node(0, {});
        // An engaged, empty touched_ids collects the ids of touched objects, while a disengaged
        // one stands for a full pass. The checks below tell the two apart by has_value().
        model->touched_ids.emplace();
    }
    const auto graph_targets = [&] {
        auto model = host.model();
        const auto targets = model->layout_scope.targets_of(t);
        return std::vector<ScriptId>(targets.begin(), targets.end());
    };

    uint64_t before = epoch();
    ASSERT_EQ(run("T:SetPoint('CENTER', nil, 'CENTER', 0, 0)"), "");
    EXPECT_EQ(epoch(), before);

    // Only the x offset changes, from 0 to 4. The target is still 0, so T is noted as touched and
    // its edge in the graph stays.
    ASSERT_EQ(run("T:SetPoint('CENTER', nil, 'CENTER', 4, 0)"), "");
    EXPECT_EQ(epoch(), before + 1);
    EXPECT_EQ(host.model()->touched_ids, (std::vector<ScriptId>{t}));
    EXPECT_EQ(graph_targets(), (std::vector<ScriptId>{0}));

    // CENTER is already set, so its anchor is replaced and the graph swaps target 0 for G instead
    // of holding both.
    ASSERT_EQ(run("T:SetPoint('CENTER', G)"), "");
    EXPECT_EQ(graph_targets(), (std::vector<ScriptId>{g}));
    ASSERT_EQ(run("T:SetPoint('TOP', 0, 0)"), "");  // a new point on the owning frame
    EXPECT_EQ(graph_targets(), (std::vector<ScriptId>{g, f}));
    // The list keeps the order of setting, CENTER on G and then TOP on F, and the graph holds its
    // targets in the same order.
    EXPECT_EQ(anchors_of(texture), (std::vector<Anchor>{{g, 0, 0, point::Center, point::Center},
                                                          {f, 0, 0, point::Top, point::Top}}));

    ASSERT_EQ(run("T:ClearAllPoints()"), "");
    EXPECT_TRUE(graph_targets().empty());
    // Read afresh after the first clear; the second one finds an empty list and must leave this
    // value alone.
    before = epoch();
    ASSERT_EQ(run("T:ClearAllPoints()"), "");
    EXPECT_EQ(epoch(), before);
    EXPECT_TRUE(host.model()->touched_ids.has_value());

    // Covering asks for a full pass and so disengages touched_ids, which the SetPoint and
    // ClearAllPoints calls above left engaged.
    ASSERT_EQ(run("T:SetAllPoints()"), "");
    EXPECT_FALSE(host.model()->touched_ids.has_value());
    EXPECT_EQ(anchors_of(texture), (std::vector<Anchor>{{f, 0, 0, point::TopLeft, point::TopLeft},
                                                          {f, 0, 0, point::BottomRight, point::BottomRight}}));
    host.model()->touched_ids.emplace();
    before = epoch();
    ASSERT_EQ(run("T:SetAllPoints(F)"), "");  // the same two anchors
    EXPECT_EQ(epoch(), before);
    // An explicit nil covers the screen, not the owning frame. The count stays 2 because the new
    // corners replace the old pair.
    EXPECT_EQ(run("T:SetAllPoints(nil); return T:GetNumPoints()"), "2");
    EXPECT_EQ(anchors_of(texture)[0].target, 0u);
}

TEST_F(AnchorRegion, GetPointAndGetNumPointsOfARegion) {
    // With no anchors GetPoint still returns five values, all nil, after the count of 0.
    EXPECT_EQ(run("return S:GetNumPoints(), S:GetPoint()"), "0,nil,nil,nil,nil,nil");
    // A frame anchored to a region gets the region's own wrapper back.
    EXPECT_EQ(run("G:SetPoint('TOP', T); local p, r = G:GetPoint(); return who(r)"), "T");
    // Index -1 reads the first anchor and 3 lies past the last. S:GetPoint(3) stands at the end of
    // the return list because Lua cuts a call in any other position to one value, and all five
    // nils should show.
    EXPECT_EQ(run("S:SetPoint('LEFT', T, 'RIGHT', 2, 3); S:SetPoint('RIGHT', G)"
                  "\nlocal p1, r1, rp1, x1, y1 = S:GetPoint(-1); local p2, r2 = S:GetPoint(2)"
                  "\nreturn S:GetNumPoints(), p1, who(r1), rp1, x1, y1, p2, who(r2), S:GetPoint(3)"),
              "2,LEFT,T,RIGHT,2,3,RIGHT,G,nil,nil,nil,nil,nil");
    // Cut to 32 bits, 2^32 + 1 would be 1 and would find the LEFT anchor.
    EXPECT_EQ(run("return S:GetPoint(2^32 + 1)"), "nil,nil,nil,nil,nil") << "no index wraps round";
}

TEST_F(AnchorRegion, ImplicitCreationAnchors) {
    const ScriptId f = frame_id("F");
    const std::vector<Anchor> covers{{f, 0, 0, point::TopLeft, point::TopLeft},
                                     {f, 0, 0, point::BottomRight, point::BottomRight}};
    struct Case {
        uint8_t region_kind;
        justify::Horizontal horizontal;
        std::vector<Anchor> expected;
    };
    // A font string gets one anchor on the side its justification names, a texture covers its
    // owner, and a title gets nothing.
    const Case cases[] = {
        {kind::texture, justify::Horizontal::Left, covers},
        {kind::font_string, justify::Horizontal::Left, {{f, 0, 0, point::Left, point::Left}}},
        {kind::font_string, justify::Horizontal::Center, {{f, 0, 0, point::Center, point::Center}}},
        {kind::font_string, justify::Horizontal::Right, {{f, 0, 0, point::Right, point::Right}}},
        {kind::title, justify::Horizontal::Left, {}},
    };
    for (const auto& c : cases) {
        const widget::RegionHandle region = make_region("Built", c.region_kind);
        auto model = host.model();
        model->region_data[region].justify.horizontal = c.horizontal;
        // Engaged again for each row, since a row that writes anchors leaves it disengaged. The
        // texture row moves the epoch by 1 and ends without a value; the title row moves neither.
        model->touched_ids.emplace();
        const uint64_t before = model->layout_epoch;
        implicit_creation_anchor(*model, region);
        EXPECT_EQ(model->region_data[region].anchors, c.expected);
        // Writing anchors asks for a full pass; writing none notes nothing.
        EXPECT_EQ(model->layout_epoch, before + (c.expected.empty() ? 0 : 1));
        EXPECT_EQ(model->touched_ids.has_value(), c.expected.empty());
    }
}

// A font string whose justification was never set is centred, so it is anchored CENTER.
TEST_F(AnchorRegion, AFontStringWithTheDefaultRecordIsCentred) {
    const widget::RegionHandle region = make_region("Plain", kind::font_string);
    const ScriptId f = frame_id("F");
    auto model = host.model();
    // With the record gone there is no stored justification, so CENTER can only come from the
    // default.
    model->region_data.erase(region);
    implicit_creation_anchor(*model, region);
    EXPECT_EQ(model->region_data[region].anchors, (std::vector<Anchor>{{f, 0, 0, point::Center, point::Center}}));
}

TEST_F(AnchorRegion, ImplicitAnchorsNeverOverrideOrTouchTheDead) {
    ASSERT_EQ(run("S:SetPoint('TOP', G)"), "");
    const auto set = anchors_of(font_string);
    {
        // S holds TOP on G. A function that ignored this would leave an anchor on F in the list,
        // and the comparison with the copy taken above would show it.
        auto model = host.model();
        implicit_creation_anchor(*model, font_string);
        anchor_unanchored_at(*model, font_string, point::Left);
    }
    EXPECT_EQ(anchors_of(font_string), set);  // a label that has anchors keeps them

    // The label anchor of a button, whatever the region's kind.
    const widget::RegionHandle label = make_region("Label", kind::title);
    const ScriptId f = frame_id("F");
    {
        auto model = host.model();
        anchor_unanchored_at(*model, label, point::Right);
        EXPECT_EQ(model->region_data[label].anchors, (std::vector<Anchor>{{f, 0, 0, point::Right, point::Right}}));
        const widget::RegionHandle dead = *model->arena.create_region(*model->arena.lookup("F"), kind::texture, 2, 0);
        model->arena.destroy_region(dead);
        // Read after the destruction, so only the two calls below could move it.
        const uint64_t before = model->layout_epoch;
        implicit_creation_anchor(*model, dead);
        anchor_unanchored_at(*model, dead, point::Top);
        EXPECT_EQ(model->layout_epoch, before);
        // Asked with contains, as operator[] would itself create the record.
        EXPECT_FALSE(model->region_data.contains(dead));
    }

    // The Lua-facing form resolves the wrapper first and raises only its error.
    lua_State* L = host.L();
    // protect turns a raised Lua error into a failed Step whose message can be read. The global is
    // pushed inside the protected function, so the index handed on is its slot on that function's
    // stack.
    const auto call_on = [&](const char* global) {
        return protect(L, [global](lua_State* state) {
            lua_getglobal(state, global);
            implicit_creation_anchor_lua(state, lua_gettop(state));
        });
    };
    const widget::RegionHandle fresh = make_region("Fresh", kind::texture);
    EXPECT_TRUE(call_on("Fresh").has_value());
    EXPECT_EQ(anchors_of(fresh).size(), 2u);
    // F has an identity, but a frame's, so it is refused as a region handle. The empty table
    // further down has no T[0] at all and gets a different message.
    const Step refused = call_on("F");
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message, "runtime error: stale or invalid region handle");
    ASSERT_EQ(run("NoIdentity = {}"), "");
    const Step unnamed = call_on("NoIdentity");
    ASSERT_FALSE(unnamed.has_value());
    EXPECT_EQ(unnamed.error().message, "runtime error: not a quarnel frame/region object (missing T[0] identity)");
}

TEST_F(AnchorRegion, LayoutFileRelativeObjectsByName) {
    lua_State* L = host.L();
    ASSERT_EQ(run("Plain = {}; Number = 5; FTex = T"), "");
    struct Case {
        const char* name;
        const char* same_as;  // the global whose table comes back, or none
    };
    // A global must hold a frame or region object to be found: a plain table, a number and an
    // unset name all fail. "$parentG" fails too, although G exists, since no object is passed
    // whose parent could fill in the prefix.
    const Case cases[] = {
        {"F", "F"}, {"FTex", "T"}, {"Plain", nullptr}, {"Number", nullptr}, {"Missing", nullptr}, {"$parentG", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int top = lua_gettop(L);
        const bool found = object::anchor_args::resolve_xml_relative_to(L, c.name);
        EXPECT_EQ(found, c.same_as != nullptr);
        if (found) {
            // On success the found table is on top, so after this push the two sit at -1 and -2.
            // lua_rawequal then compares identity without metamethods.
            lua_getglobal(L, c.same_as);
            EXPECT_TRUE(lua_rawequal(L, -1, -2));
        }
        lua_settop(L, top);
    }
}

}  // namespace
}  // namespace quarnel_ui::script::region

namespace quarnel_ui::script::region {
namespace {

// The anchor methods as scripts reach them: through the shared dispatch, on regions made by
// CreateTexture, and into the layout that frame reads settle.
TEST(AnchorDispatch, SharedNamesReachBothSidesAndTheLayout) {
    // A plain TEST with its own host, so the methods are those the host installs and not the ones
    // AnchorRegion writes into the region tables.
    testing::ObjectHost host;
    // The frame's bottom left corner is set 10 right of and 20 above the screen's, so GetLeft is
    // 10, GetBottom is 20 and GetTop is 20 + 50 = 70. The sizes are set after the anchor, so the
    // reads must settle the layout with both.
    EXPECT_EQ(host.all(R"(
        local f = CreateFrame("Frame", "Panel")
        local t = f:CreateTexture("PanelTex")
        t:SetPoint("TOPLEFT", 2, -2)
        local p, r, rp, x, y = t:GetPoint()
        -- A method fetched from a texture works on a frame.
        local setpoint = t.SetPoint
        setpoint(f, "BOTTOMLEFT", nil, "BOTTOMLEFT", 10, 20)
        f:SetWidth(100)
        f:SetHeight(50)
        return p, r == f, rp, x, y, t:GetNumPoints(), f:GetNumPoints(), f:GetLeft(), f:GetBottom(), f:GetTop()
    )"),
              "TOPLEFT,true,TOPLEFT,2,-2,1,1,10,20,70");
    EXPECT_EQ(host.all("local f = CreateFrame('Frame'); local t = f:CreateTexture(); t:SetAllPoints(); "
                       "local p, r = t:GetPoint(2); return t:GetNumPoints(), p, r == f"),
              "2,BOTTOMRIGHT,true");
}

}  // namespace
}  // namespace quarnel_ui::script::region

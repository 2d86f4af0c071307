// The methods frames and regions share: one dispatcher per name on every frame and region kind,
// its receiver checks, the install that joins the two sides, and the region bodies of the
// identity, parent and visibility methods.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

#include "object_fixture.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object/shared_methods.hpp"
#include "quarnel_ui/script/region.hpp"

namespace {

using quarnel_ui::script::testing::ObjectHost;
using quarnel_ui::widget::FrameHandle;
using quarnel_ui::widget::RegionHandle;
namespace region_map = quarnel_ui::script::region_map;
namespace model_ns = quarnel_ui::script::model;

// Both members are borrowed pointers. The `.c_str()` results of temporary strings below are good
// only because each list is built inside the call that consumes it; a list kept in a variable
// would outlive those temporaries.
struct Case {
    const char* code;
    const char* expected;
};

// Runs the cases in order against one host, so globals and widget state left by one case are seen
// by the next, and reordering a list can change its answers. Several Lua results arrive joined by
// commas, and a failure prints the Lua code of its case.
void shared_expect_cases(ObjectHost& host, const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(host.all(c.code), c.expected) << c.code;
}

// The region handle behind the global `global`.
RegionHandle shared_region_of(ObjectHost& host, const char* global) {
    // The global is pushed only for the lookup and popped again, so callers find their stack as
    // they left it. A failed lookup marks the test failed but still returns a default handle,
    // because the fatal ASSERT macros can't be used in a function that returns a value.
    lua_State* L = host.L();
    lua_getglobal(L, global);
    auto handle = quarnel_ui::script::region::region_handle_of(L, -1);
    lua_pop(L, 1);
    EXPECT_TRUE(handle.has_value()) << global;
    return handle.value_or(RegionHandle{});
}

// Takes the method called `name` from the first frame as the reference and compares every other
// object's method with it by identity. Two separate functions with equal behaviour would still
// count as bad.
TEST(SharedMethods, EveryKindReachesTheSameDispatcher) {
    ObjectHost host;
    const std::string kinds =
        "local kinds = {'Frame', 'Button', 'LootButton', 'CheckButton', 'EditBox', 'StatusBar', 'Slider', "
        "'ScrollFrame', 'Model', 'PlayerModel', 'DressUpModel', 'TabardModel', 'MessageFrame', "
        "'ScrollingMessageFrame', 'ColorSelect', 'SimpleHTML', 'MovieFrame', 'GameTooltip', 'Minimap', 'WorldFrame'} "
        "local objects = {} "
        "for _, kind in ipairs(kinds) do table.insert(objects, CreateFrame(kind)) end "
        "local F = objects[1] "
        "table.insert(objects, F:CreateTexture()) table.insert(objects, F:CreateFontString()) "
        "table.insert(objects, F:CreateTitleRegion()) ";
    // Builds the Lua name list from `kSharedNames`, so a name added there is checked here without
    // an edit.
    std::string names = "local names = {";
    for (std::string_view name : region_map::kSharedNames) names += "'" + std::string(name) + "', ";
    names += "} ";
    // The type check is needed beside the comparison: a name absent from every object gives nil on
    // both sides, which compares as equal and would otherwise pass.
    const std::string check =
        "local bad = 0 for _, name in ipairs(names) do local f = objects[1][name] "
        "if type(f) ~= 'function' then bad = bad + 1 end "
        "for _, o in ipairs(objects) do if o[name] ~= f then bad = bad + 1 end end end "
        "return table.getn(objects), bad";
    // 20 frame kinds plus a texture, a font string and a title region make 23 objects, with 0
    // mismatches. A kind added to the list must raise this count.
    EXPECT_EQ(host.all(kinds + names + check), "23,0");
}

// The function is fetched from one object and called with the other as receiver, so the answer has
// to follow the argument and not the object the function was read from. The first case creates the
// globals the rest use.
TEST(SharedMethods, AMethodOfOneObjectWorksOnAnother) {
    ObjectHost host;
    shared_expect_cases(host, {
        {"F = CreateFrame('Frame', 'SharedF') T = F:CreateTexture('SharedT') T:SetWidth(33) return 1", "1"},
        {"return F.GetWidth(T)", "33"},
        {"return T.GetName(F), F.GetName(T)", "SharedF,SharedT"},
        {"return T.GetObjectType(F), F.GetObjectType(T)", "Frame,Texture"},
    });
}

// Three refusals are told apart: a table with nothing usable at [0], a first argument that is no
// table at all (number, string or absent), and a table whose identity is well formed but belongs
// to no live object.
TEST(SharedMethods, ReceiverChecksOfTheDispatcher) {
    ObjectHost host;
    ASSERT_EQ(host.first("F = CreateFrame('Frame') T = F:CreateTexture() return 1"), "1");
    const std::string identity = "runtime error: not a quarnel frame/region object (missing T[0] identity)";
    const std::string not_object = "runtime error: expected a frame or region as the first argument";
    shared_expect_cases(host, {
        {"return pcall(F.GetName, {})", ("false," + identity).c_str()},
        {"return pcall(F.GetWidth, 12)", ("false," + not_object).c_str()},
        {"return pcall(F.SetPoint)", ("false," + not_object).c_str()},
        {"return pcall(T.GetLeft, 'SharedNoSuch')", ("false," + not_object).c_str()},
    });
    // A table whose identity no frame or region holds.
    lua_State* L = host.L();
    // Builds `{[0] = identity}` by hand. With the identity on top the table sits at -2; the raw
    // store pops the identity and the global assignment pops the table, which leaves the stack
    // level.
    lua_newtable(L);
    quarnel_ui::script::object::push_identity(L, 999);
    lua_rawseti(L, -2, 0);
    lua_setglobal(L, "Ghost");
    EXPECT_EQ(host.all("return pcall(F.GetHeight, Ghost)"), "false,runtime error: stale or invalid widget handle");
}

// The Lua table T outlives its region, so its methods must refuse by handle. The wording shows
// which path refused: GetName and GetWidth speak of a widget handle, Show of a region handle.
TEST(SharedMethods, FreedRegionFailsThroughBothKindsOfMethod) {
    ObjectHost host;
    ASSERT_EQ(host.first("F = CreateFrame('Frame') T = F:CreateTexture('FreedT') return T:GetName()"), "FreedT");
    // The handle is read while the region is still alive, since freeing needs it afterwards.
    const RegionHandle region = shared_region_of(host, "T");
    {
        // The inner scope ends this access to the model before any script runs again.
        auto model = host.model();
        quarnel_ui::script::region::free_region(*model, region);
    }
    shared_expect_cases(host, {
        {"return pcall(T.GetName, T)", "false,runtime error: stale or invalid widget handle"},
        {"return pcall(T.GetWidth, T)", "false,runtime error: stale or invalid widget handle"},
        {"return pcall(T.Show, T)", "false,runtime error: stale or invalid region handle"},
        {"return pcall(T.IsShown, F)", "false,runtime error: stale or invalid region handle"},
    });
}

// None of the three regions has a name, hence nil from GetName and `<unnamed>` in the usage text.
TEST(SharedMethods, RegionIdentityAnswers) {
    ObjectHost host;
    ASSERT_EQ(host.first("F = CreateFrame('Frame') T = F:CreateTexture() S = F:CreateFontString() "
                         "R = F:CreateTitleRegion() return 1"),
              "1");
    // IsObjectType ignores case and accepts both the region's own type and "Region". A number
    // counts as a type name that matches nothing and gives nil, while a missing argument or a
    // table raises the usage error.
    shared_expect_cases(host, {
        {"return T:GetName()", "nil"},
        {"return T:GetObjectType(), S:GetObjectType(), R:GetObjectType()", "Texture,FontString,Region"},
        {"return T:IsObjectType('Texture'), T:IsObjectType('texture'), T:IsObjectType('REGION')", "1,1,1"},
        {"return T:IsObjectType('Frame'), T:IsObjectType('FontString'), T:IsObjectType(12)", "nil,nil,nil"},
        {"return T:IsObjectType(1.5), S:IsObjectType('fontstring'), R:IsObjectType('Region')", "nil,1,1"},
        {"return pcall(T.IsObjectType, T)", "false,runtime error: Usage: <unnamed>:IsObjectType(\"TYPE\")"},
        {"return pcall(T.IsObjectType, T, {})", "false,runtime error: Usage: <unnamed>:IsObjectType(\"TYPE\")"},
    });
}

// IsShown reports the region's own flag; IsVisible also needs the owner to be visible. The cases
// build on each other, and T stays detached from the SetParent(nil) case to the end of the test.
TEST(SharedMethods, RegionVisibility) {
    ObjectHost host;
    ASSERT_EQ(host.first("F = CreateFrame('Frame') T = F:CreateTexture() return 1"), "1");
    shared_expect_cases(host, {
        {"return T:IsShown(), T:IsVisible()", "1,1"},
        {"T:Hide() return T:IsShown(), T:IsVisible()", "nil,nil"},
        {"T:Show() return T:IsShown(), T:IsVisible()", "1,1"},
        {"T:SetParent(nil) return T:IsShown(), T:IsVisible()", "1,1"},  // detaching does not enter
        {"return pcall(T.Show, 5)", "false,runtime error: bad argument #1 (table expected, got number)"},
    });
    const RegionHandle region = shared_region_of(host, "T");
    {
        // The owner's effective visibility, as hiding it or an ancestor leaves it.
        auto model = host.model();
        // Sets the owner's field directly, so T's own flag is untouched and the two answers can
        // differ: after T:Show() IsShown gives 1 and IsVisible gives nil. The owner is still
        // reachable although T is detached.
        model->arena.frame_mut(model->arena.region(region)->owner)->visible = false;
    }
    EXPECT_EQ(host.all("T:Show() return T:IsShown(), T:IsVisible()"), "1,nil");
    // Show and Hide note nothing for the layout.
    const auto epoch = host.model()->layout_epoch;
    // T was left shown by the step before, so Hide and then Show are two real changes, and an
    // equal epoch can't come from calls that had nothing to do.
    ASSERT_EQ(host.first("T:Hide() T:Show() return 1"), "1");
    EXPECT_EQ(host.model()->layout_epoch, epoch);
}

// Follows the owner's region list through each move. It starts as {t, u}, stays so when T is
// detached, becomes {u, t} once T is attached again, and ends as {t} when U leaves for the other
// frame.
TEST(SharedMethods, RegionSetParentDetachesAndReattaches) {
    ObjectHost host;
    ASSERT_EQ(host.first("F = CreateFrame('Frame', 'ParentF') G = CreateFrame('Frame', 'ParentG') "
                         "T = F:CreateTexture() U = F:CreateTexture() return 1"),
              "1");
    const RegionHandle t = shared_region_of(host, "T");
    const RegionHandle u = shared_region_of(host, "U");
    // Returns a copy of the list, as the deduced return type drops any reference, so the result
    // stays usable after `model` goes out of scope. The frame name must exist because the lookup
    // is dereferenced unchecked.
    auto regions_of = [&](const char* frame) {
        auto model = host.model();
        return model->arena.frame(*model->arena.lookup(frame))->regions;
    };
    auto detached = [&](RegionHandle r) { return host.model()->arena.region(r)->detached; };

    ASSERT_EQ(host.first("T:SetParent(nil) return 1"), "1");
    EXPECT_TRUE(detached(t));
    EXPECT_EQ(regions_of("ParentF"), (std::vector<RegionHandle>{t, u}));  // kept in its place, not drawn
    // Read after the first detach, which may itself change the epoch, so that only the repeated
    // call is measured.
    const auto epoch = host.model()->layout_epoch;
    ASSERT_EQ(host.first("T:SetParent(nil) return 1"), "1");
    EXPECT_EQ(host.model()->layout_epoch, epoch);  // already detached: no change noted

    // Giving T its former owner again is not a no-op: it clears the detached flag and moves T
    // behind U.
    ASSERT_EQ(host.first("T:SetParent(F) return 1"), "1");
    EXPECT_FALSE(detached(t));
    EXPECT_EQ(regions_of("ParentF"), (std::vector<RegionHandle>{u, t}));  // back at the end

    // A parent may be given by name as well as by object. U must leave the old list as it enters
    // the new one, or two frames would hold the same region.
    ASSERT_EQ(host.first("U:SetParent('ParentG') return 1"), "1");
    EXPECT_EQ(regions_of("ParentG"), (std::vector<RegionHandle>{u}));
    EXPECT_EQ(regions_of("ParentF"), (std::vector<RegionHandle>{t}));
    // Compares raw identity, so GetParent has to hand back the very table stored in G and not
    // another wrapper for the same frame.
    EXPECT_EQ(host.first("return rawequal(U:GetParent(), G)"), "true");
}

// An absent argument is an error, unlike an explicit nil, which detaches. Strings are looked up as
// names, and one that leads to a plain table fails just like an unknown one. The number 7 is
// refused as a wrong type and not turned into a name.
TEST(SharedMethods, RegionSetParentRefusals) {
    ObjectHost host;
    ASSERT_EQ(host.first("F = CreateFrame('Frame', 'RefusalF') T = F:CreateTexture() U = F:CreateTexture() "
                         "NotAFrame = {} Number = 5 return 1"),
              "1");
    const std::string wrong = "false,runtime error: SetParent(): Wrong parent object type, expected frame";
    shared_expect_cases(host, {
        {"return pcall(T.SetParent, T)", "false,runtime error: SetParent(): Couldn't find region named '' (no argument)"},
        {"return pcall(T.SetParent, T, U)", wrong.c_str()},
        {"return pcall(T.SetParent, T, {})", wrong.c_str()},
        {"return pcall(T.SetParent, T, true)", wrong.c_str()},
        {"return pcall(T.SetParent, T, 7)", wrong.c_str()},
        {"return pcall(T.SetParent, T, 'NotAFrame')", "false,runtime error: SetParent(): Couldn't find region named 'NotAFrame'"},
        {"return pcall(T.SetParent, T, 'Nobody')", "false,runtime error: SetParent(): Couldn't find region named 'Nobody'"},
    });
    // Nothing moved.
    auto model = host.model();
    // Checks every region in the arena, so a refusal that had already detached T or changed its
    // owner before raising would show up here.
    for (const auto& [handle, region] : model->arena.regions.iter()) {
        EXPECT_FALSE(region.detached);
        EXPECT_EQ(region.owner, *model->arena.lookup("RefusalF"));
    }
}

// A bare state with a model and the five method tables, for the install's own checks.
struct SharedBareState {
    // The state is closed by `lua_close` when the struct goes, so a raw pointer taken from it must
    // not outlive the struct.
    std::unique_ptr<lua_State, void (*)(lua_State*)> state{luaL_newstate(), &lua_close};
    SharedBareState() {
        lua_State* L = state.get();
        // The setup runs under `protect` because creating and storing tables can raise a Lua error
        // on lack of memory, and outside a protected call that ends the process. Each store pops
        // its table, so the stack ends level.
        EXPECT_TRUE(quarnel_ui::script::protect(L, [](lua_State* S) {
                        model_ns::install_model(S, std::make_unique<model_ns::Model>());
                        for (const char* key : {"__quarnel_frame_methods", "__quarnel_region_methods",
                                                "__quarnel_texture_methods", "__quarnel_fontstring_methods",
                                                "__quarnel_title_methods"}) {
                            lua_newtable(S);
                            lua_setfield(S, LUA_REGISTRYINDEX, key);
                        }
                    }).has_value());
    }
};

// Answers the number of arguments it received, the receiver included, which shows that a plain arm
// gets the call's stack as the caller passed it.
int shared_arm_answer(lua_State* L) {
    lua_pushinteger(L, lua_gettop(L));
    return 1;
}

// Every name is registered for both sides except GetTop, which lacks its region arm. The install
// must then return an error that names both the side and the method, and leave the stack as it
// was.
TEST(SharedMethodsInstall, NamesTheFirstSideThatNeverRegistered) {
    SharedBareState bare;
    lua_State* L = bare.state.get();
    ASSERT_TRUE(region_map::open_arms(L).has_value());
    lua_newtable(L);
    const int table = lua_gettop(L);
    for (std::string_view name : region_map::kSharedNames) {
        ASSERT_TRUE(region_map::set_shared(L, table, region_map::Side::Frame, name, shared_arm_answer).has_value());
        if (name != "GetTop") {
            // -1 means the same table as `table` above, because each registration leaves the stack
            // level.
            ASSERT_TRUE(region_map::set_shared(L, -1, region_map::Side::Region, name, shared_arm_answer).has_value());
        }
    }
    EXPECT_EQ(lua_gettop(L), table);
    lua_getfield(L, table, "GetTop");
    EXPECT_EQ(lua_tocfunction(L, -1), &shared_arm_answer);  // stored directly until the install
    // Drops the table before the install. The arms are evidently kept apart from it, as the
    // install can still tell which one is absent.
    lua_settop(L, 0);

    auto installed = region_map::install(L);
    ASSERT_FALSE(installed.has_value());
    EXPECT_EQ(installed.error().message, "Region map: the REGION side never registered GetTop through `set_shared`");
    EXPECT_EQ(lua_gettop(L), 0);
}

// Bodies that answer which receiver the dispatcher handed them.
int shared_frame_body_answer(lua_State* L, FrameHandle frame) {
    // Two results, a fixed text and the handle's index, show both which body ran and which object
    // it was given.
    lua_pushstring(L, "frame body");
    lua_pushinteger(L, lua_Integer(frame.index));
    return 2;
}

int shared_region_body_answer(lua_State* L, RegionHandle region) {
    lua_pushstring(L, "region body");
    lua_pushinteger(L, lua_Integer(region.index));
    return 2;
}

int shared_closure_answer(lua_State* L) {
    // The answer comes from the closure's upvalue, so it is lost if the registration keeps only
    // the bare C function.
    lua_pushvalue(L, lua_upvalueindex(1));
    return 1;
}

// Opens a second round of arms on a host whose objects already exist, then calls through those
// objects. Their methods must pick up the new arms and bodies.
TEST(SharedMethodsInstall, BodiesTakeTheResolvedReceiverAndGoWithTheirArm) {
    ObjectHost host;
    // The first texture is thrown away so that T's index differs from F's; with equal indices a
    // mixed-up handle could go unnoticed.
    ASSERT_EQ(host.first("F = CreateFrame('Frame') F:CreateTexture() T = F:CreateTexture() return 1"), "1");
    lua_State* L = host.L();
    lua_getglobal(L, "F");
    const FrameHandle frame = quarnel_ui::script::object::frame_handle_of(L, -1).value();
    lua_pop(L, 1);
    const RegionHandle region = shared_region_of(host, "T");
    ASSERT_NE(frame.index, region.index);

    using region_map::Side;
    ASSERT_TRUE(region_map::open_arms(L).has_value());
    lua_newtable(L);  // takes the direct stores
    const int table = lua_gettop(L);
    for (std::string_view name : region_map::kSharedNames) {
        // These overloads take no side: the handle type in the body's signature decides whether
        // the frame or the region side is meant.
        ASSERT_TRUE(region_map::set_shared(L, table, name, shared_arm_answer, &shared_frame_body_answer).has_value());
        ASSERT_TRUE(region_map::set_shared(L, table, name, shared_arm_answer, &shared_region_body_answer).has_value());
    }
    // Registered again without a body, as a bare arm and as a closure: the new arm alone answers.
    ASSERT_TRUE(region_map::set_shared(L, table, Side::Frame, "GetName", shared_arm_answer).has_value());
    // Replaces the region side only. A body kept from the first registration would still answer
    // for T, but `F.GetWidth(T, 7)` has to give the arm's 2, while a frame receiver still reaches
    // the frame body.
    ASSERT_TRUE(region_map::set_shared(L, table, Side::Region, "GetWidth", shared_arm_answer).has_value());
    lua_pushstring(L, "closure");
    lua_pushcclosure(L, shared_closure_answer, 1);
    // Registers the function on top of the stack and consumes it, which the stack check on the
    // next line confirms.
    ASSERT_TRUE(region_map::set_shared_top(L, -1, Side::Frame, "GetTop").has_value());
    EXPECT_EQ(lua_gettop(L), table);
    lua_pop(L, 1);
    ASSERT_TRUE(region_map::install(L).has_value());

    const std::string frame_body = "frame body," + std::to_string(frame.index);
    const std::string region_body = "region body," + std::to_string(region.index);
    // Plain arms see the receiver too: `T.GetName(F, 7, 8)` gives 3. The last case shows that the
    // receiver is checked before any arm or body runs.
    shared_expect_cases(host, {
        {"return F:GetWidth(7, 8)", frame_body.c_str()},
        {"return F.GetWidth(T, 7)", "2"},
        {"return T.GetName(F, 7, 8)", "3"},
        {"return F.GetName(T)", region_body.c_str()},
        {"return T.GetTop(F)", "closure"},
        {"return F.GetTop(T)", region_body.c_str()},
        {"return pcall(F.GetWidth, {})",
         "false,runtime error: not a quarnel frame/region object (missing T[0] identity)"},
    });
}

}  // namespace

namespace {

// Using the arms without `open_arms` ends the process, whereas an absent side is an ordinary error
// result. Googletest runs suites whose name ends in DeathTest before the others.
TEST(SharedMethodsInstallDeathTest, ArmsOutsideAnInstallationStopTheProgram) {
    // The threadsafe style starts the test binary anew for each death statement instead of only
    // forking, which matters if other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            SharedBareState bare;
            lua_State* L = bare.state.get();
            lua_newtable(L);
            (void)region_map::set_shared(L, -1, region_map::Side::Frame, "GetName", shared_arm_answer);
        },
        "Region-map arms — installed by");
    // The state is built inside the statement, so it lives only in the child process that is meant
    // to die. The two expected texts differ in "installed by" and "opened by", which tells the two
    // stops apart.
    EXPECT_DEATH(
        {
            SharedBareState bare;
            (void)region_map::install(bare.state.get());
        },
        "Region-map arms — opened by `open_arms`");
}

}  // namespace

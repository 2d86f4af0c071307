// Wrappers, identity, the kind metatables, named targets and the globals of the object system,
// through snippets in a host with the object system installed.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

#include "object_fixture.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script::testing {
namespace {

using object::ScriptId;

// The script id of the frame wrapper in the global `name`.
ScriptId id_of_global(ObjectHost& h, const char* name) {
    lua_State* L = h.L();
    lua_getglobal(L, name);
    // decode_id reads the id stored in the wrapper without asking the model, so this also works
    // for ids that belong to no frame.
    auto id = object::decode_id(L, -1);
    lua_pop(L, 1);
    EXPECT_TRUE(id.has_value()) << name;
    // 0 is never a frame's id, so a failed decode cannot be mistaken for a real frame.
    return id.value_or(0);
}

// frame_handle_of of the value in the global `name`: "ok" or the error's text.
std::string handle_outcome(ObjectHost& h, const char* name) {
    lua_State* L = h.L();
    lua_getglobal(L, name);
    auto handle = object::frame_handle_of(L, -1);
    // The value can be popped before the result is used, because the handle or error is held in a
    // C++ object and not on the Lua stack.
    lua_pop(L, 1);
    return handle ? "ok" : handle.error().message;
}

// Sets field `name` of the registry table `table` to a function returning `answer`.
void put_probe(lua_State* L, const char* table, const char* name, const char* answer) {
    lua_getfield(L, LUA_REGISTRYINDEX, table);
    // The table must exist already; the probe is added to an installed table and does not create
    // one. A failed assertion leaves this helper only.
    ASSERT_EQ(lua_type(L, -1), LUA_TTABLE) << table;
    lua_pushstring(L, answer);
    // The answer travels as upvalue 1, since a lambda must capture nothing to serve as a
    // lua_CFunction. Creating the closure pops the string.
    lua_pushcclosure(L, [](lua_State* S) {
        lua_pushvalue(S, lua_upvalueindex(1));
        return 1;
    }, 1);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

TEST(ObjectIdentity, OneWrapperPerFrameKeepsScriptFields) {
    ObjectHost h;
    // Field 0 holds the identity, and other fields are free for scripts. The named global and the
    // returned value are one table, so a field set through one is seen through the other.
    EXPECT_EQ(h.all("local f = CreateFrame('Frame', 'Keeper'); f.note = 'kept'; "
                    "return Keeper == f, Keeper.note, type(f[0])"),
              "true,kept,userdata");

    // The cache holds wrappers strongly: an unnamed frame's wrapper survives a collection with
    // no script reference left, and frame_wrapper hands back that same table.
    ASSERT_EQ(h.first("local f = CreateFrame('Frame'); f.mark = 7; Loose = f[0]; return 1"), "1");
    lua_State* L = h.L();
    // Loose keeps only the identity value, not the wrapper table, so the cache alone can keep the
    // wrapper alive through this full collection.
    lua_gc(L, LUA_GCCOLLECT, 0);
    lua_getglobal(L, "Loose");
    // The id is stored as the userdata's pointer value itself, so it is converted back from the
    // address and nothing is dereferenced.
    const auto id = static_cast<ScriptId>(reinterpret_cast<uintptr_t>(lua_touserdata(L, -1)));
    lua_pop(L, 1);
    // The second round shows that fetching the wrapper does not replace it: a new table would have
    // no mark.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(object::frame_wrapper(L, id).has_value());
        lua_getfield(L, -1, "mark");
        EXPECT_EQ(lua_tonumber(L, -1), 7);
        // Pops the field and the wrapper that frame_wrapper left on the stack.
        lua_pop(L, 2);
    }
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST(ObjectIdentity, TheFullHostInstallsTheObjectSystem) {
    // create() uses the host's own install list and not the fixture's, so this notices if the
    // object system were dropped from it.
    auto host = UiScript::create();
    ASSERT_TRUE(host.has_value()) << host.error().message;
    auto kinds = host->eval("type(CreateFrame), type(__framescript_meta), type(CreateFrame('Button', 'FullHostButton'))");
    ASSERT_TRUE(kinds.has_value()) << kinds.error().message;
    EXPECT_EQ(*kinds, (std::vector<std::string>{"function", "table", "table"}));
}

TEST(ObjectIdentity, FrameHandleOfTellsForeignTablesFromStaleIds) {
    ObjectHost h;
    // The tables fail in different ways: no field 0, a number or a string in it, and a real
    // wrapper whose identity was overwritten with rawset.
    ASSERT_EQ(h.first("Real = CreateFrame('Frame'); Plain = {}; Numbered = {[0] = 5}; "
                      "Texted = {[0] = 'x'}; Overwritten = CreateFrame('Frame'); rawset(Overwritten, 0, 3); "
                      "return 1"),
              "1");
    // A region's id has no frame entry; so has an id past every id given out.
    ScriptId region_id = 0;
    {
        // The region is made directly in the arena, and region_id then gives it a script id from
        // the same counter that frames use.
        auto model = h.model();
        const auto owner = *model->frames_by_id.get(id_of_global(h, "Real"));
        const auto region = model->arena.create_region(owner, 0, 2, 0);
        ASSERT_TRUE(region.has_value());
        region_id = model->region_id(*region);
    }
    lua_State* L = h.L();
    for (auto [name, id] : {std::pair{"RegionLike", region_id}, std::pair{"Beyond", ScriptId{100000}}}) {
        // Builds a table that looks like a wrapper: identity in field 0, but no metatable and no
        // entry in the wrapper cache.
        lua_newtable(L);
        object::push_identity(L, id);
        lua_rawseti(L, -2, 0);
        lua_setglobal(L, name);
    }

    // The two messages separate a table that carries no identity from one whose identity decodes
    // but leads to no frame.
    const std::string missing(object::missing_identity_message);
    const std::string stale(object::stale_frame_message);
    const std::vector<std::pair<const char*, std::string>> cases{
        {"Real", "ok"},        {"Plain", missing},  {"Numbered", missing}, {"Texted", missing},
        {"Overwritten", missing}, {"RegionLike", stale}, {"Beyond", stale},
    };
    for (const auto& [name, want] : cases) EXPECT_EQ(handle_outcome(h, name), want) << name;

    // Decoding ignores the model: region ids and unknown ids decode alike.
    EXPECT_EQ(id_of_global(h, "RegionLike"), region_id);
    EXPECT_EQ(id_of_global(h, "Beyond"), 100000u);
    // A failed resolve handed out no id.
    EXPECT_EQ(h.model()->next_script_id, region_id + 1);
}

TEST(ObjectIdentity, AFirstGlobalKeepsItsName) {
    ObjectHost h;
    // A name already in use, be it by a function, a number or an earlier frame, keeps its value.
    // The new frame is still made and returned, only without a global of its own.
    EXPECT_EQ(h.all("function Taken() end; Counted = 3; local first = CreateFrame('Frame', 'Twice'); "
                    "local a = CreateFrame('Frame', 'Taken'); local b = CreateFrame('Frame', 'Counted'); "
                    "local c = CreateFrame('Frame', 'Twice'); "
                    "return type(Taken), Counted, Twice == first, c ~= first, type(a), type(b)"),
              "function,3,true,true,table,table");
}

TEST(ObjectIdentity, KindChainsFindTheMostSpecificMethod) {
    ObjectHost h;
    lua_State* L = h.L();
    // A, B and C are defined at different depths, so each answer tells which table supplied the
    // method.
    put_probe(L, "__quarnel_checkbutton_methods", "A", "check");
    put_probe(L, "__quarnel_button_methods", "A", "button");
    put_probe(L, "__quarnel_button_methods", "B", "button");
    put_probe(L, object::frame_methods_key, "A", "frame");
    put_probe(L, object::frame_methods_key, "B", "frame");
    put_probe(L, object::frame_methods_key, "C", "frame");
    put_probe(L, "__quarnel_dressupmodel_methods", "A", "dressup");
    put_probe(L, "__quarnel_model_methods", "B", "model");
    // CheckButton falls back to Button and then to Frame: A gives check, B button and C frame.
    // DressUpModel finds A in its own table, B in Model's and C in Frame's. PlayerModel has no
    // probe of its own, and its A gives frame because DressUpModel's table is not on its chain.
    EXPECT_EQ(h.all("local c = CreateFrame('CheckButton'); local b = CreateFrame('Button'); "
                    "local d = CreateFrame('DressUpModel'); local p = CreateFrame('PlayerModel'); "
                    "return c:A(), c:B(), c:C(), b:A(), d:A(), d:B(), d:C(), p:A(), p:B()"),
              "check,button,frame,button,dressup,model,frame,frame,model");
}

TEST(ObjectIdentity, PlainKindsShareTheFrameMetatable) {
    ObjectHost h;
    // WorldFrame and MovieFrame have no methods of their own here and use Frame's metatable.
    // Buttons share one metatable per kind, which differs from Frame's and from CheckButton's.
    EXPECT_EQ(h.all("local f, w, m = CreateFrame('Frame'), CreateFrame('WorldFrame'), CreateFrame('MovieFrame'); "
                    "local b1, b2, c = CreateFrame('Button'), CreateFrame('Button'), CreateFrame('CheckButton'); "
                    "local mt = getmetatable(f); "
                    "return mt == __framescript_meta, getmetatable(w) == mt, getmetatable(m) == mt, "
                    "getmetatable(b1) == getmetatable(b2), getmetatable(b1) ~= mt, getmetatable(c) ~= getmetatable(b1)"),
              "true,true,true,true,true,true");
    lua_State* L = h.L();
    lua_getfield(L, LUA_REGISTRYINDEX, object::frame_meta_key);
    lua_getglobal(L, object::frame_meta_global);
    // A raw comparison checks that the registry and the global name the very same table, with no
    // metamethod involved.
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    lua_pop(L, 2);
}

TEST(ObjectIdentity, AMissingKindTableFailsTheWrapper) {
    ObjectHost h;
    lua_State* L = h.L();
    // Storing nil removes the table that the fixture installed, as if Slider's installer had never
    // run.
    lua_pushnil(L);
    lua_setfield(L, LUA_REGISTRYINDEX, "__quarnel_slider_methods");
    EXPECT_EQ(h.first("return CreateFrame('Slider', 'Unwrapped')"),
              "error: runtime error: registry table '__quarnel_slider_methods' is missing");
    // The frame exists without its global.
    EXPECT_EQ(h.first("return Unwrapped"), "nil");
    // The wrapper fails only after the frame was entered in the arena. Errors in the arguments, in
    // contrast, are found before anything is made.
    EXPECT_TRUE(h.model()->arena.lookup("Unwrapped").has_value());
}

TEST(ObjectIdentity, SetupFullscreenScaleFollowsTheScreen) {
    struct Case {
        float width, height;
        const char* scale;
    };
    // The expected scale is the width over the height, divided by 4/3 and capped at 1: 768 x 1024
    // gives 0.75 / 1.3333 = 0.5625, and 1920 x 1080 would exceed 1. A zero height gives 1. The
    // long digits of the last case are 0.6 as a float, widened to Lua's double.
    for (const Case& c : {Case{1024, 768, "1"}, Case{1920, 1080, "1"}, Case{768, 1024, "0.5625"},
                          Case{1024, 0, "1"}, Case{0, 0, "1"}, Case{800, 1000, "0.60000002384186"}}) {
        ObjectHost h;
        h.model()->set_screen_size(c.width, c.height);
        // SetScale is replaced on the wrapper itself, which is found before the metatable's
        // methods. The stub yields false if it is called with another self, so a wrong receiver
        // fails as well.
        EXPECT_EQ(h.all("local f = CreateFrame('Frame'); local got; "
                        "f.SetScale = function(self, s) got = (self == f) and s end; "
                        "SetupFullscreenScale(f); return got"),
                  c.scale)
            << c.width << " x " << c.height;
    }
}

TEST(ObjectIdentity, SetupFullscreenScaleRefusals) {
    ObjectHost h;
    lua_State* L = h.L();
    lua_newtable(L);
    // No frame has id 99 in this fresh host, so the identity decodes but resolves to nothing.
    object::push_identity(L, 99);
    lua_rawseti(L, -2, 0);
    lua_setglobal(L, "NoFrame");
    // The refusals go from the outside in: no table at all, a table without identity, an identity
    // without a frame, and then a SetScale that cannot be called. A false SetScale is called and
    // fails too; it does not count as absent. An error raised inside SetScale comes through
    // unchanged.
    const std::vector<std::pair<const char*, const char*>> cases{
        {"SetupFullscreenScale()", "runtime error: Usage: SetupFullscreenScale(frame)"},
        {"SetupFullscreenScale('x')", "runtime error: Usage: SetupFullscreenScale(frame)"},
        {"SetupFullscreenScale({})", "runtime error: SetupFullscreenScale(): Couldn't find 'this' in frame object"},
        {"SetupFullscreenScale(NoFrame)", "runtime error: SetupFullscreenScale(): Wrong object type, expected frame"},
        {"local f = CreateFrame('Frame'); f.SetScale = 5; SetupFullscreenScale(f)",
         "runtime error: attempt to call a number value (function 'SetScale')"},
        {"local f = CreateFrame('Frame'); f.SetScale = false; SetupFullscreenScale(f)",
         "runtime error: attempt to call a boolean value (function 'SetScale')"},
        {"local f = CreateFrame('Frame'); f.SetScale = function() error('no scale', 0) end; SetupFullscreenScale(f)",
         "runtime error: no scale"},
    };
    for (const auto& [code, want] : cases) {
        // Only the message is returned. If the call succeeded, e would be nil and the text "nil"
        // would not match.
        auto got = h.run(std::string("local ok, e = pcall(function() ") + code + " end); return e");
        ASSERT_TRUE(got.has_value()) << code;
        EXPECT_EQ(got->at(0), want) << code;
    }
}

TEST(ObjectIdentity, ScreenPointerAndModifierGlobals) {
    ObjectHost h;
    // A fresh host starts with a 1024 x 768 screen and the pointer at 0, 0.
    EXPECT_EQ(h.all("return GetScreenWidth(), GetScreenHeight(), GetCursorPosition()"), "1024,768,0,0");
    {
        auto model = h.model();
        model->set_screen_size(1920.5f, 1080);
        model->pointer = {12.25f, 0.1f};
    }
    // Extra arguments are ignored. 1920.5 and 12.25 are exact in binary, while 0.1f shows its
    // float rounding once Lua holds it as a double.
    EXPECT_EQ(h.all("return GetScreenWidth(1, 2), GetScreenHeight(), GetCursorPosition()"),
              "1920.5,1080,12.25,0.10000000149012");

    // The modifier queries answer 1 or nil, not true or false. The last result checks the type,
    // because a number and a string would print alike.
    const char* query = "return IsShiftKeyDown(), IsControlKeyDown(), IsAltKeyDown(), type(IsShiftKeyDown())";
    EXPECT_EQ(h.all(query), "nil,nil,nil,nil");
    // The flags are in the order shift, control, alt, and each call replaces the whole set: shift
    // is up again after the second one.
    h.host.set_modifiers(true, false, false);
    EXPECT_EQ(h.all(query), "1,nil,nil,number");
    h.host.set_modifiers(false, true, true);
    EXPECT_EQ(h.all(query), "nil,1,1,nil");
}

TEST(ObjectIdentity, NamedTargetsReadGlobalsBeforeTheModel) {
    ObjectHost h;
    ASSERT_EQ(h.first("MyFrameButton = CreateFrame('Frame'); _G['$parentButton'] = {}; Loose = 4; return 1"), "1");
    lua_State* L = h.L();
    const ScriptId button = id_of_global(h, "MyFrameButton");

    // With a base, $parent is replaced before the global is read, so $parentButton becomes
    // MyFrameButton and its wrapper's identity is picked up.
    const object::NamedTarget based = object::prefetch_named_target(L, "$parentButton", "MyFrame");
    EXPECT_EQ(based.name, "MyFrameButton");
    ASSERT_TRUE(based.table.has_value());
    EXPECT_EQ(based.table->identity, button);

    // Without a base the token stays in the name, and the global of that literal name is read. It
    // is a plain table, so there is a table but no identity.
    const object::NamedTarget literal = object::prefetch_named_target(L, "$parentButton", std::nullopt);
    EXPECT_EQ(literal.name, "$parentButton");
    ASSERT_TRUE(literal.table.has_value());
    EXPECT_FALSE(literal.table->identity.has_value());

    // A global that is no table is recorded just like an absent one.
    const object::NamedTarget number = object::prefetch_named_target(L, "Loose", std::nullopt);
    const object::NamedTarget absent = object::prefetch_named_target(L, "Nothing", std::nullopt);
    EXPECT_FALSE(number.table.has_value());
    EXPECT_FALSE(absent.table.has_value());
    EXPECT_EQ(object::NamedTarget::unreadable(), (object::NamedTarget{"<non-utf8>", std::nullopt}));

    // This target carries an identity that no frame has, which only the model can find out.
    const object::NamedTarget ghost{"Ghost", object::NamedTarget::Table{ScriptId{4242}}};
    // Reading globals needs Lua and resolving needs only the model, so the model is taken after
    // the last prefetch.
    auto model = h.model();
    EXPECT_EQ(object::resolve_named_target(*model, based), button);
    // The four fail for different reasons: a table without identity, a number, an absent global
    // and an unknown id.
    for (const auto* target : {&literal, &number, &absent, &ghost})
        EXPECT_FALSE(object::resolve_named_target(*model, *target).has_value()) << target->name;
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST(ObjectIdentity, PrefetchSurvivesAFailingGlobalRead) {
    ObjectHost h;
    // __index runs only for keys that the globals table lacks, so reading Missing raises an error.
    // The prefetch must absorb it, report no table and leave the stack balanced.
    ASSERT_EQ(h.first("setmetatable(_G, {__index = function(t, k) error('no such global') end}); return 1"), "1");
    const object::NamedTarget target = object::prefetch_named_target(h.L(), "Missing", std::nullopt);
    EXPECT_EQ(target.name, "Missing");
    EXPECT_FALSE(target.table.has_value());
    EXPECT_EQ(lua_gettop(h.L()), 0);
}

// A name is published only where the global reads nil, with and without metamethods on the globals
// table, for frames and the regions they make.
TEST(ObjectIdentity, PublishingWritesOnlyGlobalsThatReadNil) {
    // setup prepares the globals, code runs afterwards as a separate chunk, and want is the text
    // of its first result.
    struct Case {
        const char* setup;
        const char* code;
        const char* want;
    };
    // Off = false shows that the test is for nil and not for truth: a false global is kept.
    // Regions follow the same rule as frames, with $parentBack under Owner becoming OwnerBack.
    const std::vector<Case> cases = {
        {"", "local f = CreateFrame('Frame', 'Fresh'); return Fresh == f", "true"},
        {"Taken = 5", "CreateFrame('Frame', 'Taken'); return Taken", "5"},
        {"Off = false", "CreateFrame('Frame', 'Off'); return Off", "false"},
        {"", "local t = CreateFrame('Frame', 'Owner'):CreateTexture('$parentBack'); return OwnerBack == t", "true"},
        {"OwnerBack = 'kept'", "CreateFrame('Frame', 'Owner'):CreateTexture('$parentBack'); return OwnerBack",
         "kept"},
        // A global that __index supplies reads non-nil: nothing is written.
        {"setmetatable(_G, {__index = function(t, k) if k == 'Shadow' then return 1 end end})",
         "CreateFrame('Frame', 'Shadow'); return rawget(_G, 'Shadow')", "nil"},
        // The write goes through __newindex.
        {"Seen = {}; setmetatable(_G, {__newindex = function(t, k, v) Seen[k] = v end})",
         "local f = CreateFrame('Frame', 'Routed'); return rawget(_G, 'Routed') == nil and Seen.Routed == f", "true"},
        {"Seen = {}; setmetatable(_G, {__newindex = function(t, k, v) Seen[k] = v end})",
         "local t = CreateFrame('Frame', 'Host'):CreateFontString('$parentText'); return Seen.HostText == t", "true"},
    };
    for (const Case& c : cases) {
        // Each case gets a new host, because a metatable set on the globals would otherwise stay
        // in force for the cases after it.
        ObjectHost h;
        ASSERT_EQ(h.first(std::string(c.setup) + "\nreturn 1"), "1") << c.setup;
        EXPECT_EQ(h.first(c.code), c.want) << c.setup << " / " << c.code;
        EXPECT_EQ(lua_gettop(h.L()), 0);
    }
}

TEST(ObjectIdentity, PublishingThroughAFailingGlobalWriteReturnsItsError) {
    ObjectHost h;
    // Level 0 keeps the source position out of the message, so the text can be compared exactly.
    ASSERT_EQ(h.first("setmetatable(_G, {__newindex = function(t, k, v) error('read-only globals', 0) end}); return 1"),
              "1");
    // Locked is absent from the globals, so publishing it reaches __newindex, whose error becomes
    // CreateFrame's own.
    EXPECT_EQ(h.first("return CreateFrame('Frame', 'Locked')"), "error: runtime error: read-only globals");
    // The frame and its cached wrapper stay; a later hand-out finds the wrapper without publishing.
    const auto handle = h.model()->arena.lookup("Locked");
    ASSERT_TRUE(handle.has_value());
    const ScriptId id = *h.model()->frame_id_of(*handle);
    lua_State* L = h.L();
    // This would fail with the same error if fetching the wrapper tried to publish the name again,
    // since the metatable is still in place.
    ASSERT_TRUE(object::frame_wrapper(L, id).has_value());
    EXPECT_EQ(lua_type(L, -1), LUA_TTABLE);
    lua_pop(L, 1);
}

}  // namespace
}  // namespace quarnel_ui::script::testing

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <string>

#include "object_fixture.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/frame_enum.hpp"

namespace quarnel_ui::script {
namespace {

struct EnumHost : testing::ObjectHost {
    // A gtest ASSERT cannot be used in a constructor because it returns from the function, so a
    // failed install is reported with EXPECT and the test goes on.
    EnumHost() { EXPECT_TRUE(frame_enum::install(L()).has_value()); }
};

// Method tables of widget kinds this host does not build stand in empty.
void fill_method_tables(lua_State* L) {
    for (const char* table : surface::kCensusMethodTables) {
        lua_getfield(L, LUA_REGISTRYINDEX, table);
        const bool present = lua_istable(L, -1);
        // lua_getfield pushes a value even when the field is absent (nil), so the pop is due on
        // both paths to keep the stack level.
        lua_pop(L, 1);
        if (present) continue;
        lua_newtable(L);
        lua_setfield(L, LUA_REGISTRYINDEX, table);
    }
}

// Only names starting with 'EF' are collected, so frames the host already had, and unnamed ones,
// do not disturb the result. EFlate is created while the walk stands on EFa, before the next frame
// is asked for, and the check on 'late' keeps it to one. The current frame is the cursor for the
// next call, and nil ends the loop.
constexpr const char* kWalk =
    "local names, f = {}, EnumerateFrames() "
    "while f do local n = f:GetName() if n and string.sub(n, 1, 2) == 'EF' then table.insert(names, n) end "
    "if n == 'EFa' and not late then late = CreateFrame('Frame', 'EFlate') end f = EnumerateFrames(f) end "
    "return table.concat(names, ',')";

TEST(FrameEnum, CountsAndWalksFramesByScriptId) {
    EnumHost h;
    // The count is taken relative to this value because the host may already own frames.
    const std::string before = h.first("return GetNumFrames()");
    ASSERT_TRUE(h.run("CreateFrame('Frame', 'EFa') CreateFrame('Button', 'EFb') CreateFrame('Frame', 'EFc')").has_value());
    // The surplus arguments are ignored.
    EXPECT_EQ(std::stoi(h.first("return GetNumFrames(1, 'x')")), std::stoi(before) + 3);
    // A frame made during the walk has a higher id and is visited later in the same walk.
    EXPECT_EQ(h.first(kWalk), "EFa,EFb,EFc,EFlate");
    EXPECT_EQ(h.first("return EnumerateFrames() == EnumerateFrames(nil)"), "true");
    // A string or a number is not an error as a cursor: it starts at the first frame, just as nil
    // does.
    EXPECT_EQ(h.first("return EnumerateFrames() == EnumerateFrames('x')"), "true");
    EXPECT_EQ(h.first("return EnumerateFrames() == EnumerateFrames(3)"), "true");
}

TEST(FrameEnum, BadCursorsRaise) {
    EnumHost h;
    // A table must hold an object to serve as a cursor, so an empty one and one with a plain
    // number at [0] fail alike. A texture is an object but no frame, and gets the other message.
    const struct {
        const char* code;
        const char* message;
    } cases[] = {
        {"return EnumerateFrames({})", "EnumerateFrames: Couldn't find 'this' in current object"},
        {"return EnumerateFrames({[0] = 5})", "EnumerateFrames: Couldn't find 'this' in current object"},
        {"local f = CreateFrame('Frame') return EnumerateFrames(f:CreateTexture())",
         "EnumerateFrames: Wrong current object type, expected frame"},
    };
    for (const auto& c : cases) {
        const std::string got = h.first(c.code);
        EXPECT_NE(got.find(c.message), std::string::npos) << c.code << " -> " << got;
    }
}

TEST(FrameEnum, NextFrameSkipsDestroyedAndRegionIds) {
    EnumHost h;
    // Frames and textures draw ids from one sequence. If a gets 10, the texture gets 11 and b gets
    // 12, so the search from 10 has to step over 11 and return 12.
    ASSERT_TRUE(h.run("a = CreateFrame('Frame') t = a:CreateTexture() b = CreateFrame('Frame')").has_value());
    auto model = h.model();
    // next_script_id is the id the next object will get, so the newest object sits one below it.
    const ids::ScriptId last = model->next_script_id - 1;  // b
    const auto b_handle = model->frames_by_id.get(last);
    ASSERT_TRUE(b_handle.has_value());
    EXPECT_EQ(frame_enum::next_frame(*model, last - 2), std::optional<ids::ScriptId>(last));  // over the texture
    EXPECT_EQ(frame_enum::next_frame(*model, last), std::nullopt);
    // The largest possible cursor must end the search, not wrap round to 0 and start again.
    EXPECT_EQ(frame_enum::next_frame(*model, UINT32_MAX), std::nullopt);
    // Destroying b in the arena is enough to hide it from the search, which then finds nothing
    // after a.
    model->arena.destroy(*b_handle);
    EXPECT_EQ(frame_enum::next_frame(*model, last - 2), std::nullopt);
}

TEST(FrameEnum, CensusNamesAMissingMethodTable) {
    EnumHost h;
    lua_State* L = h.L();
    fill_method_tables(L);
    // Setting a registry field to nil removes it. As all tables were filled in just before, this
    // is the one the census must name.
    lua_pushnil(L);
    lua_setfield(L, LUA_REGISTRYINDEX, "__quarnel_tooltip_methods");
    const auto census = surface::widget_method_census(h.host);
    ASSERT_FALSE(census.has_value());
    EXPECT_NE(census.error().message.find("candidate source '__quarnel_tooltip_methods' is not a table"), std::string::npos)
        << census.error().message;
}

TEST(FrameEnum, CensusListsMethodsAndMarksWhatCannotBeMade) {
    EnumHost h;
    lua_State* L = h.L();
    fill_method_tables(L);
    // A type this host cannot make.
    ASSERT_TRUE(h.run("CreateFont = nil").has_value());
    ::testing::internal::CaptureStderr();
    const auto census = surface::widget_method_census(h.host);
    // The capture ends before an assertion can leave the test, so the error output is restored
    // even when the census fails.
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(census.has_value()) << census.error().message;
    EXPECT_NE(err.find("Font: could not be instantiated: "), std::string::npos) << err;
    const auto has = [&](const char* type, const char* name) {
        return std::find(census->begin(), census->end(), std::pair<std::string, std::string>(type, name)) != census->end();
    };
    // The marker takes the place of a method name, so a type that cannot be made still shows up in
    // the list.
    EXPECT_TRUE(has("Font", "!NOT-INSTANTIABLE"));
    EXPECT_TRUE(has("Frame", "Show"));
    EXPECT_TRUE(has("Button", "Show"));
    // Pairs compare by type first and then by name, so the Button entries come before the Frame
    // entries.
    EXPECT_TRUE(std::is_sorted(census->begin(), census->end()));
    EXPECT_EQ(h.first("return type(DW_NAMES) == 'table' and DW_Frame ~= nil"), "true");
}

// The census of a whole host, written to the error output as "type method" lines: what the
// interface's scripts can call today. Types the host cannot make yet are marked, never fatal.
TEST(FrameEnum, CensusOfTheWholeHost) {
    auto host = UiScript::create();
    ASSERT_TRUE(host.has_value()) << host.error().message;
    const auto census = surface::widget_method_census(*host);
    ASSERT_TRUE(census.has_value()) << census.error().message;
    std::string lines;
    for (const auto& [type, name] : *census) lines += "[census] " + type + " " + name + "\n";
    // The listing is for reading only. The checks below look at three entries, so a new method
    // does not break the test.
    std::fputs(lines.c_str(), stderr);
    const auto has = [&](const char* type, const char* name) {
        return std::find(census->begin(), census->end(), std::pair<std::string, std::string>(type, name)) != census->end();
    };
    EXPECT_TRUE(has("Frame", "SetPoint"));
    EXPECT_TRUE(has("Texture", "SetTexture"));
    EXPECT_TRUE(has("Button", "Show"));
}

}  // namespace
}  // namespace quarnel_ui::script

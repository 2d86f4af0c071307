// Source bytes as text: the byte-order mark, UTF-8 passed through, everything else read as
// Windows-1252, and the first '#' line of a chunk dropped without moving the line numbers.
#include "quarnel_ui/source.hpp"

#include <gtest/gtest.h>
#include <iconv.h>
#include <lua.hpp>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace source = quarnel_ui::source;

TEST(DiagSourceDecode, PassesUtf8AndReadsAnythingElseAsWindows1252) {
    struct Case {
        std::string bytes;
        std::string want;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"\xEF\xBB\xBF", ""},
        {"\xEF\xBB\xBF" "a = 1", "a = 1"},
        {"\xEF\xBB", "\xC3\xAF\xC2\xBB"},  // not a mark: two Windows-1252 characters
        {"x = '\x80'", "x = '\xE2\x82\xAC'"},  // euro sign
        {"\x81", "\xEF\xBF\xBD"},
        {"\xE9t\xE9", "\xC3\xA9t\xC3\xA9"},
        {"\x8A\x9F\xA0\xFF", "\xC5\xA0\xC5\xB8\xC2\xA0\xC3\xBF"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        // Valid UTF-8 stays as it is, four-byte forms included.
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
        // One invalid byte reads the whole file by bytes, valid sequences elsewhere too.
        {"\xC3\xA9\xFF", "\xC3\x83\xC2\xA9\xC3\xBF"},
        {"\xEF\xBB\xBF\xE9", "\xC3\xA9"},
        // Overlong forms, surrogates and truncated sequences are not UTF-8.
        {"\xC0\x80", "\xC3\x80\xE2\x82\xAC"},
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        {"\xE2\x82", "\xC3\xA2\xE2\x80\x9A"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(source::decode(std::string_view(c.bytes)), c.want);
        EXPECT_EQ(source::decode(std::string(c.bytes)), c.want);
    }
}

TEST(DiagSourceDecode, MapsTheUnassignedWindows1252BytesToTheReplacementCharacter) {
    for (const char byte : {'\x81', '\x8D', '\x8F', '\x90', '\x9D'}) {
        EXPECT_EQ(source::decode(std::string_view(&byte, 1)), "\xEF\xBF\xBD") << int(uint8_t(byte));
    }
}

// Every assigned byte of the code page against the C library's own converter, one byte at a time
// (a lone high byte is never UTF-8, so each goes down the Windows-1252 path).
TEST(DiagSourceDecode, AgreesWithTheSystemConverterOnEveryAssignedByte) {
    iconv_t converter = iconv_open("UTF-8", "WINDOWS-1252");
    ASSERT_NE(converter, iconv_t(-1));
    for (int b = 0; b < 256; ++b) {
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) continue;
        char in = char(b);
        std::array<char, 8> out{};
        char* in_at = &in;
        char* out_at = out.data();
        std::size_t in_left = 1;
        std::size_t out_left = out.size();
        ASSERT_NE(iconv(converter, &in_at, &in_left, &out_at, &out_left), std::size_t(-1)) << b;
        EXPECT_EQ(source::decode(std::string_view(&in, 1)), std::string(out.data(), out_at)) << b;
    }
    iconv_close(converter);
}

TEST(DiagSourceDecode, HandsValidUtf8BackWithoutACopy) {
    std::string bytes(4096, 'a');
    const char* buffer = bytes.data();
    const std::string text = source::decode(std::move(bytes));
    EXPECT_EQ(text.data(), buffer);
    EXPECT_EQ(text.size(), 4096u);
}

TEST(DiagSourceChunk, DropsTheBomAndAFirstHashLineButKeepsItsLineFeed) {
    struct Case {
        std::string_view bytes;
        std::string_view want;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"print(1)", "print(1)"},
        {"#!/usr/bin/lua\nprint(1)", "\nprint(1)"},
        {"# any comment\r\nx", "\nx"},
        {"#", ""},
        {"# no line feed", ""},
        {"#\n", "\n"},
        {"x\n#y", "x\n#y"},
        {" #x\ny", " #x\ny"},
        {"\xEF\xBB\xBF#x\ny", "\ny"},
        {"\xEF\xBB\xBFprint(1)", "print(1)"},
    };
    for (const Case& c : cases) EXPECT_EQ(source::chunk(c.bytes), c.want) << c.bytes;
    // A mark after a '#' line is not a mark, and the hash line step alone leaves a mark alone.
    EXPECT_EQ(source::strip_hashbang("\xEF\xBB\xBF#x\ny"), "\xEF\xBB\xBF#x\ny");
    EXPECT_EQ(source::strip_bom("\xEF\xBB"), "\xEF\xBB");
}

// Line numbers after a dropped '#' line stay those of the file, as Lua reports them.
TEST(DiagSourceChunk, KeepsLineNumbersInLuaErrors) {
    std::unique_ptr<lua_State, decltype(&lua_close)> state(luaL_newstate(), lua_close);
    lua_State* L = state.get();
    luaL_openlibs(L);
    const std::string_view text = source::chunk("\xEF\xBB\xBF# addon header\nlocal x = 1\nerror('boom')\n");
    ASSERT_EQ(luaL_loadbuffer(L, text.data(), text.size(), "=t.lua"), 0);
    ASSERT_NE(lua_pcall(L, 0, 0, 0), 0);
    EXPECT_STREQ(lua_tostring(L, -1), "t.lua:3: boom");
}

}  // namespace

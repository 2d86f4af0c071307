// The source scan over small Lua and layout texts: each case compares the whole record, so a name
// that lands in the wrong set (or in one set too many) shows.
// The cases name only the fields they set.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "quarnel_app/tools/addon_harness/harness.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "quarnel_app/tests/tools/addon_harness/corpus_writer.hpp"

namespace quarnel_app::addon_harness {
namespace scan_tests {

// Feeds short Lua and layout texts to the source scanner and compares everything it records. The
// describe overloads turn a record into one line of text for failure messages, and scanned() gives
// each case its own empty record. The steps under the scan, such as stripping comments,
// recognising identifiers, binding locals to widget kinds and finding loop names, also have tables
// of their own. The last test reads an addon from disk through a cache.
std::string describe(const NameSet& set) {
    std::string out = "{";
    // The opening brace makes the length one, so a length above one means that a name is already
    // there and a comma is due: a and b give {a,b}.
    for (const auto& name : set) out += (out.size() > 1 ? "," : "") + name;
    return out + "}";
}

std::string describe(const NamePairs& pairs) {
    std::string out = "{";
    for (const auto& [a, b] : pairs) out += (out.size() > 1 ? "," : "") + ("(" + a + "," + b + ")");
    // The parentheses around the pair make the right operand a std::string. Without them the comma
    // literal and the "(" literal would be added as two pointers, which does not compile.
    return out + "}";
}

// Lists the sets by hand. A set missing from here would still take part in the comparison, but a
// difference in it would not show in the message.
std::string describe(const SourceScan& s) {
    return "calls" + describe(s.calls) + " tables" + describe(s.tables) + " methods" + describe(s.methods) +
           " defined" + describe(s.defined) + " fields_defined" + describe(s.fields_defined) + " fields_read" +
           describe(s.fields_read) + " kind_methods" + describe(s.kind_methods) + " receiver_methods" +
           describe(s.receiver_methods) + " loose" + describe(s.loose_methods);
}

// scan_source adds to the record it is given, so a case must start from an empty one. The file
// name matters too: it decides whether the text is treated as Lua or as layout markup.
SourceScan scanned(std::string_view file, std::string_view text) {
    SourceScan scan;
    scan_source(file, text, scan);
    return scan;
}

// A method call is recorded in methods and in one further set chosen by its receiver. A receiver
// bound to a known widget kind goes to kind_methods, a plain name the file never assigns goes to
// receiver_methods, and the others go to loose_methods, such as a name bound to something else or
// the end of a longer expression.
TEST(AddonSourceScan, RecordsEachNameWhereTheRulesPutIt) {
    struct Case {
        const char* what;
        const char* file;
        const char* text;
        // Sets left out of the braces are expected to be empty.
        SourceScan want;
    };
    // A function statement puts its name in defined but does not count as an assignment: "function
    // Addon:OnLoad()" alone gives the receiver pair Addon, OnLoad, and with "Addon = {}" before it
    // OnLoad becomes loose. "MyDB = MyDB or {}" leaves MyDB out of defined. A loop name or
    // parameter takes the kind away from a local of the same name, so v:Hide() is loose although v
    // was bound to a Frame. Names in lower case, such as print and lower, are recorded neither as
    // calls nor as methods.
    const Case cases[] = {
        {"a local bound to a literal widget kind, any case", "a.lua",
         "local f = CreateFrame(\"bUtToN\")\nf:SetText(\"hi\")\n",
         {.calls = {"CreateFrame"}, .methods = {"SetText"}, .defined = {"f"}, .kind_methods = {{"Button", "SetText"}}}},
        {"a name bound without a kind is never a global receiver", "a.lua", "local n = 1\nn:Show()\n",
         {.methods = {"Show"}, .defined = {"n"}, .loose_methods = {"Show"}}},
        {"a global receiver without a binding", "a.lua", "GameTooltip:SetOwner(UIParent, \"ANCHOR_NONE\")\n",
         {.tables = {"GameTooltip"}, .methods = {"SetOwner"}, .receiver_methods = {{"GameTooltip", "SetOwner"}}}},
        {"receivers that end an expression; lowercase methods", "a.lua",
         "self.frame:Hide()\nGetFrame():Show()\nt[1]:Raise()\nx:lower()\n",
         {.calls = {"GetFrame"},
          .methods = {"Hide", "Raise", "Show"},
          .fields_read = {"frame"},
          .loose_methods = {"Hide", "Raise", "Show"}}},
        {"free calls: lowercase, a space before the parenthesis, a tab", "a.lua",
         "print(\"a\")\nFoo (\"b\")\nBar\t(\"c\")\n", {.calls = {"Foo"}}},
        {"fields assigned, compared and called", "a.lua", "t.a = 1\nif t.b == 2 then end\nt.c()\n",
         {.fields_defined = {"a"}, .fields_read = {"b"}}},
        {"a method statement on a name the file never assigns", "a.lua", "function Addon:OnLoad()\nend\n",
         {.tables = {"Addon"},
          .methods = {"OnLoad"},
          .defined = {"Addon"},
          .fields_defined = {"OnLoad"},
          .receiver_methods = {{"Addon", "OnLoad"}}}},
        {"the same on a name assigned a table", "a.lua", "Addon = {}\nfunction Addon:OnLoad()\nend\n",
         {.tables = {"Addon"},
          .methods = {"OnLoad"},
          .defined = {"Addon"},
          .fields_defined = {"OnLoad"},
          .loose_methods = {"OnLoad"}}},
        {"a function statement's name is read again as a word: a call", "a.lua", "function Foo(a) end\n",
         {.calls = {"Foo"}, .defined = {"Foo"}}},
        {"the later segments of a dotted function name", "a.lua", "function Foo.bar.Baz(x) end\n",
         {.tables = {"Foo"}, .defined = {"Foo"}, .fields_defined = {"Baz", "bar"}, .fields_read = {"bar"}}},
        {"self-assignment, two targets, local", "a.lua", "MyDB = MyDB or {}\nlocal a, b = 1, 2\n",
         {.defined = {"a", "b"}}},
        {"CreateFrame inside a string gives no kind", "a.lua",
         "local s = \"x\" .. 'CreateFrame(\"Button\")'\ns:SetText(\"a\")\n",
         {.methods = {"SetText"}, .defined = {"s"}, .loose_methods = {"SetText"}}},
        {"loop names and parameters lose the kinds they were bound to", "a.lua",
         "local v = CreateFrame(\"Frame\")\n"
         "for k, v in pairs(t) do v:Hide() end\n"
         "local w = CreateFrame(\"Slider\")\n"
         "local h = function(w) w:Raise() end\n"
         "local i = CreateFrame(\"Button\")\n"
         "for i = 1, 3 do i:Click() end\n",
         {.calls = {"CreateFrame"},
          .methods = {"Click", "Hide", "Raise"},
          .defined = {"h", "i", "v", "w"},
          .loose_methods = {"Click", "Hide", "Raise"}}},
        {"textures and font strings carry their region kinds", "a.lua",
         "local t = f:CreateTexture(nil, \"ARTWORK\")\nlocal s = f:CreateFontString()\nt:SetTexCoord(0, 1)\n"
         "s:SetFont(\"x\")\n",
         {.methods = {"CreateFontString", "CreateTexture", "SetFont", "SetTexCoord"},
          .defined = {"s", "t"},
          .kind_methods = {{"FontString", "SetFont"}, {"Texture", "SetTexCoord"}},
          .receiver_methods = {{"f", "CreateFontString"}, {"f", "CreateTexture"}}}},
        {"calls inside strings and comments are not seen", "a.lua",
         "-- Foo()\nlocal s = \"Bar()\"\n--[[ Baz()\n]] x = [[Qux()]]\n", {.defined = {"s", "x"}}},
        {"an empty text", "a.lua", "", {}},
        {"an unterminated layout comment", "a.xml", "<!-- <Script>Foo()</Script>\n", {}},
        {"layout comments go, the markup's script stays", "a.xml",
         "<Ui><!-- Hidden() --><Frame name=\"Shown\"><Scripts><OnLoad>Bar()</OnLoad></Scripts></Frame></Ui>",
         {.calls = {"Bar"}}},
        {"a Lua file keeps text that looks like a layout comment", "Core.LUA", "s = \"<!--\"\nShown()\n-- -->\n",
         {.calls = {"Shown"}, .defined = {"s"}}},
    };
    for (const Case& c : cases) {
        const SourceScan got = scanned(c.file, c.text);
        EXPECT_EQ(got, c.want) << c.what << "\n got:  " << describe(got) << "\n want: " << describe(c.want);
    }
}

TEST(AddonSourceScan, AddsEveryFileIntoOneRecord) {
    // Both files go into this one record, and the Foo they share stays a single entry.
    SourceScan scan;
    scan_source("a.lua", "Foo()\n", scan);
    scan_source("b.lua", "Bar()\nFoo()\n", scan);
    EXPECT_EQ(scan.calls, (NameSet{"Bar", "Foo"}));
}

// Long minified lines: each would take minutes if a rule walked the line again per occurrence.
TEST(AddonSourceScan, LongLinesFullOfOccurrencesStayCheap) {
    // Nothing here measures time; a rule that walks the line again for each name shows only as a
    // very long run.
    std::string targets = "x";
    for (int i = 0; i < 200000; ++i) targets += ",y" + std::to_string(i % 10);
    targets += " = 1\n";
    // The name x plus y0 to y9, which repeat 20000 times each, make eleven.
    EXPECT_EQ(scanned("a.lua", targets).defined.size(), 11u);

    std::string quoted = "f = ";
    // Each quoted word looks like the start of a call and has to be passed over as a string before
    // the one real call at the end binds f to Button.
    for (int i = 0; i < 100000; ++i) quoted += "'CreateFrame' and ";
    quoted += "CreateFrame(\"Button\")";
    EXPECT_EQ(local_widget_kinds(quoted), (std::map<std::string, std::optional<std::string>>{{"f", "Button"}}));
}

// The second argument of strip_lua chooses between keeping strings and blanking them; comments go
// in both modes.
TEST(AddonSourceScan, StripsCommentsAndKeepsOrBlanksStrings) {
    struct Case {
        const char* text;
        const char* kept;
        const char* blanked;
    };
    // A blanked quoted string becomes a pair of double quotes whichever quotes it had, and loses
    // any line break inside it. A blanked long bracket string leaves only its line breaks: "s =
    // [[a\nb]] t" becomes "s = \n t". Comments leave their line breaks as well. In the keeping
    // mode an unterminated string is closed, so "abc without its end gains the missing quote and
    // [[a]b gains ]]. Two minus signs with a blank between them start no comment.
    const Case cases[] = {
        {"x = 'abc'", "x = 'abc'", "x = \"\""},
        {"a = 'it\\'s' b", "a = 'it\\'s' b", "a = \"\" b"},
        {"a = \"abc", "a = \"abc\"", "a = \"\""},
        {"\"a\nb\" c", "\"a\nb\" c", "\"\" c"},
        {"s = [[a\nb]] t", "s = [[a\nb]] t", "s = \n t"},
        {"s = [[a]b", "s = [[a]b]]", "s = "},
        {"a--[[x\ny]]c", "a\nc", "a\nc"},
        {"a--[[x\ny", "a\n", "a\n"},
        {"a--b\nc", "a\nc", "a\nc"},
        {"--[==[ x ]==]\ny", "\ny", "\ny"},
        {"n = 5 - -3", "n = 5 - -3", "n = 5 - -3"},
        {"\xc3\xa9 = \"\xc3\xbc\"", "\xc3\xa9 = \"\xc3\xbc\"", "\xc3\xa9 = \"\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(strip_lua(c.text, true), c.kept) << c.text;
        EXPECT_EQ(strip_lua(c.text, false), c.blanked) << c.text;
    }
}

TEST(AddonSourceScan, TellsIdentifiers) {
    struct Case {
        const char* name;
        bool ident;
    };
    // Bytes outside ASCII are accepted like letters, even at the start; an ASCII digit is refused
    // there. The empty text is no identifier.
    const Case cases[] = {
        {"Foo", true},  {"_x1", true},  {"\xc3\xa9t\xc3\xa9", true},  {"\xd9\xa3x", true},
        {"1x", false},  {"", false},    {"a.b", false},               {"a-b", false},
        {"a b", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_ident(c.name), c.ident) << c.name;
}

TEST(AddonSourceScan, BindsLocalsToTheKindsTheirRightSidesCreate) {
    using Kinds = std::map<std::string, std::optional<std::string>>;
    struct Case {
        const char* text;
        // A name with no value was bound to something of no known kind; a name missing from the
        // map was not bound at all. "f = CreateFrame(kind)" gives f without a kind, while "a <= b"
        // gives an empty map. The scan needs the difference: a bound name is never taken for a
        // global receiver.
        Kinds want;
    };
    // The kind comes back in its listed spelling, so 'checkbutton' gives CheckButton, and an
    // unlisted one such as Widget gives none. Binding a name again keeps the kind only if both
    // sides agree: "Frame" then "frame" stays Frame, but "Frame" then "Button", or then 1, leaves
    // f without a kind.
    const Case cases[] = {
        {"local f = CreateFrame(\"Button\")", {{"f", "Button"}}},
        {"f = CreateFrame( 'checkbutton', \"Name\")", {{"f", "CheckButton"}}},
        {"f = x.CreateFrame(\"Button\")", {{"f", std::nullopt}}},
        {"f = CreateFrame(kind)", {{"f", std::nullopt}}},
        {"f = CreateFrame(\"Widget\")", {{"f", std::nullopt}}},
        {"t = f:CreateTexture(nil, \"ARTWORK\")", {{"t", "Texture"}}},
        {"s = f:CreateFontString()", {{"s", "FontString"}}},
        {"f = CreateFrame(\"Frame\"):CreateTexture()", {{"f", "Frame"}}},
        {"f = CreateFrame(\"Frame\")\nf = 1", {{"f", std::nullopt}}},
        {"f = CreateFrame(\"Frame\")\r\nf = CreateFrame(\"frame\")", {{"f", "Frame"}}},
        {"f = CreateFrame(\"Frame\")\nf = CreateFrame(\"Button\")", {{"f", std::nullopt}}},
        {"f = (\"CreateFrame\") and CreateFrame(\"Button\")", {{"f", "Button"}}},
        {"f = \"x\" .. CreateFrame(\"Button\")", {{"f", std::nullopt}}},
        {"f = 'CreateFrame(\"Button\")'", {{"f", std::nullopt}}},
        {"if a == CreateFrame(\"Frame\") then end", {}},
        {"x.y = CreateFrame(\"Frame\")", {}},
        {"a <= b", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(local_widget_kinds(c.text), c.want) << c.text;
}

TEST(AddonSourceScan, FindsLoopNamesAndParameters) {
    struct Case {
        const char* text;
        NameSet want;
    };
    // for and function count only as whole words, so format, forum and myfunction bind nothing.
    // The name of the function itself is not a binder either: Foo:Bar(self2, x) gives self2 and x.
    // Text that breaks off after the keyword, and a parameter list of only dots, give an empty
    // set.
    const Case cases[] = {
        {"for i = 1, 3 do end", {"i"}},
        {"for i=1,2 do end", {"i"}},
        {"for k, v in pairs(t) do end", {"k", "v"}},
        {"f = function(a, b) end", {"a", "b"}},
        {"function Foo:Bar(self2, x) end", {"self2", "x"}},
        {"format(x) forum = 1 myfunction(y)", {}},
        {"for", {}},
        {"local function", {}},
        {"function f(...) end", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(binder_names(c.text), c.want) << c.text;
}

TEST(AddonSourceScan, MembersOfAnAddonAreScannedOnceAndCached) {
    addon_corpus::CorpusDir dir;
    // more.lua is not in the toc and is reached only through the script element of parts.xml, so
    // Extra shows that layout files are followed. Lib.Peek is only read, which is why it is
    // missing from the expected names.
    dir.add("Lib", {{"Lib.toc", "## Title: Lib\nLib.lua\nparts.xml\n"},
                    {"Lib.lua", "function Lib:Fetch() end\nLib.Store = function() end\nlocal x = Lib.Peek\n"},
                    {"parts.xml", "<Ui><Script file=\"more.lua\"/></Ui>"},
                    {"more.lua", "function Lib.Extra() end\n"}});
    MethodCache cache;
    // This reference points into the cache, so the cache has to outlive it.
    const NameSet& first = methods_defined_by(dir.root(), "Lib", cache);
    EXPECT_EQ(first, (NameSet{"Extra", "Fetch", "Store"}));
    // With the files gone a second scan could find nothing, so the names below can only come from
    // the cache. The equal address shows that the stored set was not built anew.
    std::filesystem::remove_all(dir.root() / "Lib");
    EXPECT_EQ(&methods_defined_by(dir.root(), "Lib", cache), &first);
    EXPECT_EQ(methods_defined_by(dir.root(), "Lib", cache), (NameSet{"Extra", "Fetch", "Store"}));

    EXPECT_EQ(methods_defined_by(dir.root(), "Absent", cache), NameSet{});
    // An addon that does not exist is remembered too, as an empty set.
    EXPECT_TRUE(cache.contains("Absent"));
}

}  // namespace scan_tests
}  // namespace quarnel_app::addon_harness

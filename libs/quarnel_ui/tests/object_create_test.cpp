// CreateFrame and the frame kind vocabulary, through snippets over the real arena and model.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <optional>
#include <string>
#include <vector>

#include "object_fixture.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script::testing {
namespace {

using widget::FrameHandle;
using widget::FrameKind;

// The frame behind the wrapper in the global `name`.
FrameHandle frame_of_global(ObjectHost& h, const char* name) {
    // The helper leaves the stack as it found it: the global is pushed, read in place at -1 and
    // popped before the outcome is checked.
    lua_State* L = h.L();
    lua_getglobal(L, name);
    auto handle = object::frame_handle_of(L, -1);
    lua_pop(L, 1);
    EXPECT_TRUE(handle.has_value()) << name;
    // EXPECT_TRUE records a failure without stopping, so a default handle is returned to let the
    // calling test continue.
    return handle.value_or(FrameHandle{});
}

// Both parsers must give the same answer for each text. Letter case and surrounding white space do
// not matter, while inner spaces, misspellings, blank texts and invalid UTF-8 yield no kind.
TEST(ObjectCreate, KindTextsAndTheirKinds) {
    struct Case {
        const char* text;
        // nullopt means that the text names no kind.
        std::optional<FrameKind> kind;
    };
    const std::vector<Case> cases{
        {"Frame", FrameKind::Frame},
        {"TaxiRouteFrame", FrameKind::Frame},
        {"worldframe", FrameKind::WorldFrame},
        {"button", FrameKind::Button},
        {" \tButton\n", FrameKind::Button},
        {"\xe3\x80\x80" "Button\xc2\xa0", FrameKind::Button},  // ideographic and no-break spaces
        {"LootButton", FrameKind::LootButton},
        {"CHECKBUTTON", FrameKind::CheckButton},
        {"EditBox", FrameKind::EditBox},
        {"StatusBar", FrameKind::StatusBar},
        {"Slider", FrameKind::Slider},
        {"ScrollFrame", FrameKind::ScrollFrame},
        {"Model", FrameKind::Model},
        {"PlayerModel", FrameKind::PlayerModel},
        {"DressUpModel", FrameKind::DressUpModel},
        {"TabardModel", FrameKind::TabardModel},
        {"MessageFrame", FrameKind::MessageFrame},
        {"ScrollingMessageFrame", FrameKind::ScrollingMessageFrame},
        {"ColorSelect", FrameKind::ColorSelect},
        {"SimpleHTML", FrameKind::SimpleHTML},
        {"MovieFrame", FrameKind::MovieFrame},
        {"GameTooltip", FrameKind::GameTooltip},
        {"Minimap", FrameKind::Minimap},
        {"Buton", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"Bu tton", std::nullopt},
        {"\xc4\xb0" "tem", std::nullopt},  // only ASCII letters fold
        {"Button\xff", std::nullopt},
    };
    for (const Case& c : cases) {
        // The quotes in the failure message make leading and trailing white space visible.
        EXPECT_EQ(object::frame_kind_from_str(c.text), c.kind) << '"' << c.text << '"';
        EXPECT_EQ(object::frame_kind_from_tag(c.text), c.kind) << '"' << c.text << '"';
    }
}

// One host makes the whole list, which works because WorldFrame appears once; a second one would
// be refused. The fixture's empty kind tables let kinds without an installer here get their
// metatables.
TEST(ObjectCreate, EveryKindMakesAFrameOfThatKind) {
    ObjectHost h;
    const std::vector<std::pair<const char*, FrameKind>> kinds{
        {"Frame", FrameKind::Frame},
        {"WorldFrame", FrameKind::WorldFrame},
        {"Button", FrameKind::Button},
        {"LootButton", FrameKind::LootButton},
        {"CheckButton", FrameKind::CheckButton},
        {"EditBox", FrameKind::EditBox},
        {"StatusBar", FrameKind::StatusBar},
        {"Slider", FrameKind::Slider},
        {"ScrollFrame", FrameKind::ScrollFrame},
        {"Model", FrameKind::Model},
        {"PlayerModel", FrameKind::PlayerModel},
        {"DressUpModel", FrameKind::DressUpModel},
        {"TabardModel", FrameKind::TabardModel},
        {"MessageFrame", FrameKind::MessageFrame},
        {"ScrollingMessageFrame", FrameKind::ScrollingMessageFrame},
        {"ColorSelect", FrameKind::ColorSelect},
        {"SimpleHTML", FrameKind::SimpleHTML},
        {"MovieFrame", FrameKind::MovieFrame},
        {"GameTooltip", FrameKind::GameTooltip},
        {"Minimap", FrameKind::Minimap},
        {"TAXIROUTEFRAME", FrameKind::Frame},
    };
    for (const auto& [text, kind] : kinds) {
        // The prefix gives each row a global of its own, such as MadeButton. A name that already
        // held a value would not be overwritten, and the lookup below would then find something
        // else.
        const std::string name = std::string("Made") + text;
        ASSERT_EQ(h.first("return type(CreateFrame('" + std::string(text) + "', '" + name + "'))"), "table") << text;
        const FrameHandle frame = frame_of_global(h, name.c_str());
        // The model is taken only after the Lua calls of this round. The record pointer points
        // into the arena and is used while nothing creates frames.
        auto model = h.model();
        const widget::Frame* record = model->arena.frame(frame);
        ASSERT_NE(record, nullptr) << text;
        EXPECT_EQ(record->kind, kind) << text;
        EXPECT_EQ(record->name, name);
        // A new frame must already have a layout entry, equal to a default-built one, before any
        // script sets points or sizes.
        EXPECT_EQ(model->layout_inputs.at(frame), layout::LayoutInput{}) << text;
    }
}

// Without the installer of a kind, its method table is missing and a frame of that kind cannot be
// given its metatable; kinds whose tables were installed still can.
TEST(ObjectCreate, AKindWhoseMethodTableIsMissingCannotBeMade) {
    // The object host's steps without its empty kind tables.
    auto built = UiScript::create_with_steps(object_host_steps().first(4));
    // The build result is checked before it is dereferenced, and its message is shown if an
    // install step failed.
    ASSERT_TRUE(built) << built.error().message;
    ObjectHost h(std::move(*built));
    // Button and Frame work with the first four steps alone, so their method tables do not depend
    // on the empty ones. Slider's table comes from the fifth step, which this host leaves out.
    EXPECT_EQ(h.first("return type(CreateFrame('Button'))"), "table");
    EXPECT_EQ(h.first("return type(CreateFrame('Frame'))"), "table");
    EXPECT_EQ(h.first("return CreateFrame('Slider')"), "error: runtime error: registry table '__quarnel_slider_methods' is missing");
}

// The first world frame takes its kind out of the registered ones, so a later request is answered
// like a misspelt type. Other kinds stay available.
TEST(ObjectCreate, OneWorldFrameOnly) {
    ObjectHost h;
    EXPECT_EQ(object::registered_frame_kind(h.L(), "WorldFrame"), FrameKind::WorldFrame);
    EXPECT_FALSE(object::world_frame_created(h.L()));
    EXPECT_EQ(h.first("return type(CreateFrame('WorldFrame', 'TheWorld'))"), "table");
    EXPECT_TRUE(object::world_frame_created(h.L()));
    // The type is matched after trimming and folding, yet the error quotes the text as the script
    // gave it, spaces included.
    EXPECT_EQ(h.first("return CreateFrame(' worldframe ', 'Again')"),
              "error: runtime error: CreateFrame: unknown frame type ' worldframe '");
    EXPECT_EQ(object::registered_frame_kind(h.L(), "WorldFrame"), std::nullopt);
    EXPECT_EQ(object::registered_frame_kind(h.L(), "Frame"), FrameKind::Frame);
    // The request is refused before a frame is made, so the arena does not know the name either.
    EXPECT_FALSE(h.model()->arena.lookup("Again").has_value());
}

TEST(ObjectCreate, ArgumentErrorsChangeNothing) {
    ObjectHost h;
    // The count is taken once, before the cases, so a frame left behind by any of them shows up in
    // the comparison at the end.
    const size_t before = h.model()->arena.frames.live_count();
    // A number is accepted as text, so 12 fails as the unknown type '12', whereas a missing, nil
    // or table argument gets the usage line. The doubled backslash passes \255 on to Lua, which
    // turns it into a single byte that is not valid UTF-8.
    const std::vector<std::pair<const char*, const char*>> cases{
        {"CreateFrame('Buton', 'Misspelt')", "runtime error: CreateFrame: unknown frame type 'Buton'"},
        {"CreateFrame(12, 'Numbered')", "runtime error: CreateFrame: unknown frame type '12'"},
        {"CreateFrame()", "runtime error: Usage: CreateFrame(\"frameType\" [, \"name\"] [, parent] [, \"template\"])"},
        {"CreateFrame({}, 'Tabled')", "runtime error: Usage: CreateFrame(\"frameType\" [, \"name\"] [, parent] [, \"template\"])"},
        {"CreateFrame(nil)", "runtime error: Usage: CreateFrame(\"frameType\" [, \"name\"] [, parent] [, \"template\"])"},
        {"CreateFrame('Frame\\255')", "runtime error: CreateFrame(): bad argument #1 (invalid UTF-8 text)"},
        {"CreateFrame('Frame', 'NoTemplate', nil, 'Nowhere')",
         "runtime error: CreateFrame(): Couldn't find inherited node \"Nowhere\""},
    };
    for (const auto& [code, want] : cases) {
        // pcall turns the error into a second result, so the snippet itself succeeds and the
        // message can be compared without the "error: " prefix that first() adds.
        auto got = h.run(std::string("local ok, e = pcall(function() return ") + code + " end); return ok, e");
        ASSERT_TRUE(got.has_value()) << code;
        EXPECT_EQ(got->at(0), "false") << code;
        EXPECT_EQ(got->at(1), want) << code;
    }
    EXPECT_EQ(h.model()->arena.frames.live_count(), before);
    // Failing after the name was read must not publish it: neither the unknown type nor the
    // unknown template leaves a global.
    EXPECT_EQ(h.all("return Misspelt, NoTemplate"), "nil,nil");
}

TEST(ObjectCreate, NamesAndParentTokens) {
    ObjectHost h;
    // A leading $parent, in any letter case, becomes the name of the nearest named ancestor: with
    // p it gives ParentChild, and under the unnamed mid it skips up to Grand and gives GrandChild.
    // Without a parent the base is Top, hence TopChild. In Plain$parent the token is not at the
    // start and stays as written. The number 42 serves as the name "42", and a table as name
    // leaves the frame unnamed.
    ASSERT_EQ(h.first("local p = CreateFrame('Frame', 'Parent'); CreateFrame('Frame', '$parentChild', p); "
                      "local g = CreateFrame('Frame', 'Grand'); local mid = CreateFrame('Frame', nil, g); "
                      "CreateFrame('Frame', '$parentChild', mid); CreateFrame('Frame', '$parentChild'); "
                      "CreateFrame('Frame', '$PARENTShout', 'Parent'); CreateFrame('Frame', 'Plain$parent', p); "
                      "Answer = CreateFrame('Frame', 42); Emptied = CreateFrame('Frame', '$parent', CreateFrame('Frame', '')); "
                      "Unnamed = CreateFrame('Frame', {}); return 1"),
              "1");
    // The key is the string '42', not the number: the name is published as text.
    EXPECT_EQ(h.all("return type(ParentChild), type(GrandChild), type(TopChild), type(ParentShout), "
                    "type(_G['Plain$parent']), _G['42'] == Answer"),
              "table,table,table,table,table,true");
    auto model = h.model();
    const auto child = model->arena.lookup("ParentChild");
    ASSERT_TRUE(child.has_value());
    EXPECT_EQ(model->arena.frame(*child)->parent, model->arena.lookup("Parent"));
    // The base for a frame's own $parent comes from its parent and not from itself: ParentChild
    // yields "Parent", and Grand, which has no parent, yields "Top".
    EXPECT_EQ(object::frame_parent_token_base(*model, *child), "Parent");
    EXPECT_EQ(object::frame_parent_token_base(*model, *model->arena.lookup("Grand")), "Top");
    EXPECT_EQ(object::parent_token_base(*model, std::nullopt), "Top");
    // A handle that refers to no frame is treated like having no parent.
    EXPECT_EQ(object::parent_token_base(*model, FrameHandle{9999, 0}), "Top");
    EXPECT_TRUE(model->arena.lookup("Top").has_value());  // an empty name gives way to "Top"
}

TEST(ObjectCreate, ParentArguments) {
    ObjectHost h;
    // A parent may be a wrapper or a frame's name. An unknown name, a number, a table that is no
    // wrapper and a text with an invalid byte are not errors; the frame is made without a parent.
    ASSERT_EQ(h.first("Base = CreateFrame('Frame', 'Base'); ByTable = CreateFrame('Frame', nil, Base); "
                      "ByName = CreateFrame('Frame', nil, 'Base'); ByMissingName = CreateFrame('Frame', nil, 'Nobody'); "
                      "ByNumber = CreateFrame('Frame', nil, 5); ByForeign = CreateFrame('Frame', nil, {}); "
                      "ByBadText = CreateFrame('Frame', nil, 'Base\\255'); return 1"),
              "1");
    const FrameHandle base = frame_of_global(h, "Base");
    const std::vector<std::pair<const char*, std::optional<FrameHandle>>> cases{
        {"ByTable", base}, {"ByName", base}, {"ByMissingName", std::nullopt},
        {"ByNumber", std::nullopt}, {"ByForeign", std::nullopt}, {"ByBadText", std::nullopt},
    };
    for (const auto& [name, parent] : cases) {
        const FrameHandle frame = frame_of_global(h, name);
        // The model access lasts for this statement only, so the next round can run Lua through
        // the host again.
        EXPECT_EQ(h.model()->arena.frame(frame)->parent, parent) << name;
    }
    // Just ByTable and ByName became children; the four others left no trace in the parent's list.
    EXPECT_EQ(h.model()->arena.frame(base)->children.size(), 2u);
}

TEST(ObjectCreate, ChildrenStartAboveTheirParent) {
    ObjectHost h;
    ASSERT_EQ(h.first("High = CreateFrame('Frame'); Top = CreateFrame('Frame'); return 1"), "1");
    {
        // The block ends this model access before the next snippet creates frames in the same
        // model.
        auto model = h.model();
        // Script ids start at 1 in a fresh host and follow creation order, so High is 1 and Top is
        // 2.
        const FrameHandle high = *model->frames_by_id.get(1);
        const FrameHandle top = *model->frames_by_id.get(2);
        model->arena.set_frame_strata(high, widget::strata::high);
        model->arena.set_frame_level(high, 5, false);
        // 65535 is the largest value a uint16_t level can hold, which leaves no room for a child
        // one level higher.
        model->arena.set_frame_level(top, 65535, false);
    }
    ASSERT_EQ(h.first("HighChild = CreateFrame('Frame', nil, High); TopChild = CreateFrame('Button', nil, Top); "
                      "Loose = CreateFrame('Frame'); return 1"),
              "1");
    struct Case {
        const char* name;
        uint8_t strata;
        uint16_t level;
    };
    // A child takes its parent's strata and the parent's level plus one: 5 gives 6. At 65535 the
    // level stays where it is and does not wrap round to 0. Loose has no parent and starts at
    // medium, level 0.
    for (const Case& c : {Case{"HighChild", widget::strata::high, 6}, Case{"TopChild", widget::strata::medium, 65535},
                          Case{"Loose", widget::strata::medium, 0}}) {
        const FrameHandle frame = frame_of_global(h, c.name);
        const widget::Frame* record = h.model()->arena.frame(frame);
        EXPECT_EQ(record->strata, c.strata) << c.name;
        EXPECT_EQ(record->level, c.level) << c.name;
    }
}

TEST(ObjectCreate, TemplatesAndTheirWarnings) {
    ObjectHost h;
    h.add_template("MyTemplate");
    // The lookup ignores letter case but returns the name in its registered spelling.
    EXPECT_EQ(object::find_template(h.L(), "MYTEMPLATE"), "MyTemplate");
    EXPECT_EQ(object::find_template(h.L(), "MyTemplat"), std::nullopt);
    // Discards warnings from the setup, so the checks below see only those that CreateFrame adds.
    h.host.take_warnings();

    // An empty string and nil both mean that no template is wanted, and neither causes a warning.
    EXPECT_EQ(h.all("return type(CreateFrame('Frame', 'Exact', nil, 'MyTemplate')), "
                    "type(CreateFrame('Frame', 'Folded', nil, 'mytemplate')), "
                    "type(CreateFrame('Frame', 'Blank', nil, '')), type(CreateFrame('Frame', 'NilTemplate', nil, nil))"),
              "table,table,table,table");
    // Unlike the frame type, a template name is not trimmed: the trailing space makes it unknown.
    // That is an error, and no global is published.
    EXPECT_EQ(h.first("return CreateFrame('Frame', 'Trailing', nil, 'MyTemplate ')"),
              "error: runtime error: CreateFrame(): Couldn't find inherited node \"MyTemplate \"");
    EXPECT_EQ(h.first("return Trailing"), "nil");
    EXPECT_TRUE(h.host.take_warnings().empty());

    // A fourth argument of another type does not fail the call. The frame is still made, and one
    // warning names the type it got.
    EXPECT_EQ(h.all("return type(CreateFrame('Frame', 'Flagged', nil, true)), type(CreateFrame('Frame', nil, nil, {})), "
                    "type(CreateFrame('Frame', 'Called', nil, function() end))"),
              "table,table,table");
    // The warnings come in call order, and a frame without a name is listed as '<unnamed>'.
    EXPECT_EQ(h.host.take_warnings(),
              (std::vector<std::string>{
                  "CreateFrame: the 4th argument (inherits) must be a template-name string, got boolean; ignored for 'Flagged'",
                  "CreateFrame: the 4th argument (inherits) must be a template-name string, got table; ignored for '<unnamed>'",
                  "CreateFrame: the 4th argument (inherits) must be a template-name string, got function; ignored for 'Called'",
              }));
}

TEST(ObjectCreate, EachFrameTakesTheNextScriptId) {
    ObjectHost h;
    EXPECT_EQ(h.all("local a, b = CreateFrame('Frame'), CreateFrame('Button'); return a ~= b"), "true");
    auto model = h.model();
    // The two frames took ids 1 and 2. The table has three entries because slot 0 exists but stays
    // empty, which keeps an id usable as an index.
    EXPECT_EQ(model->next_script_id, 3u);
    EXPECT_EQ(model->frames_by_id.size(), 3u);
    EXPECT_FALSE(model->frames_by_id.get(0).has_value());
    EXPECT_FALSE(model->touched_ids.has_value());  // a new id makes the next layout pass a full one
}

}  // namespace
}  // namespace quarnel_ui::script::testing

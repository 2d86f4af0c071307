// The world map's player arrows through a full host: made once under their parent with the arrow
// model and the screen's scale, anchored by name or through "$parent" with the texts of every
// refusal, shown and hidden by the flag rule, and turned to the player's facing.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/worldmap/state.hpp"
#include "quarnel_ui/script/worldmap_arrow/worldmap_arrow.hpp"
#include "quarnel_ui/tests/char_stats/sheet_fixture.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds.hpp"

namespace quarnel_ui::script::testing {
namespace {

// A script call and the text expected for it. Several results are joined with commas, and a script
// error is compared as text in the same way.
struct Call {
    const char* call;
    // Mostly the answer of the call itself; the test of the show flag instead compares it with
    // what IsShown() says after the call.
    const char* want;
};

// Two named frames and a nameless one; `arrow()` is the world map arrow once made, found as the
// first child of its parent.
constexpr const char* kFrames = R"(
    MapFrame = CreateFrame("Frame", "WorldMapDetailFrame")
    MiniFrame = CreateFrame("Frame", "MiniDetailFrame")
    Nameless = CreateFrame("Frame")
    Pin = CreateFrame("Frame", "MapPin")
    function arrow(parent) return ((parent or MapFrame):GetChildren()) end
    function anchor(a)
        local point, target, relative, x, y = a:GetPoint(1)
        return point, target:GetName(), relative, x, y
    end
)";

// Each test needs the frames and helper functions of kFrames, so they are created with the host.
// No arrow is made here, which lets the tests also cover the calls that come before one exists.
struct ArrowHost : SheetHost {
    // EXPECT is used because gtest's fatal ASSERT macros cannot be used in a constructor.
    ArrowHost() { EXPECT_EQ(eval(kFrames), ""); }

    // The model state of the arrow in the slot.
    widget::kinds::ModelState arrow_state(size_t slot) {
        model::ModelMut model = host.model_mut();
        // Slot 0 holds the world map arrow and slot 1 the mini one. The slot stores a frame id,
        // not a handle, so the id is first turned into a handle and then into the frame. It is
        // empty until the arrow is made.
        const std::optional<uint32_t> id = model->world_map->arrows[slot];
        EXPECT_TRUE(id.has_value()) << slot;
        // The fallback values let a failed lookup run on to the null check below, where it is
        // reported, instead of reading an empty optional.
        const widget::Frame* frame = model->arena.frame(model->frames_by_id.get(id.value_or(0)).value_or(widget::FrameHandle{}));
        EXPECT_NE(frame, nullptr);
        // The state is copied out, so callers keep nothing that points into the model. For a frame
        // that is not a model, std::get throws, which also fails the test.
        return frame ? std::get<widget::kinds::ModelState>(frame->state) : widget::kinds::ModelState{};
    }
};

TEST(WorldMapArrow, CreateRefusesWhatIsNoFrameAndMakesTheArrowOnce) {
    ArrowHost t;
    // The argument is checked in three steps, each with its own text: a value that is no table
    // gets the usage line, a table with no widget behind it lacks 'this', and a widget that is not
    // a frame, here a texture, has the wrong type. A frame's name is a string and so gets the
    // usage line.
    const Call refusals[] = {
        {"CreateWorldMapArrowFrame(nil)", "error: runtime error: Usage: CreateWorldMapArrowFrame(parent)"},
        {"CreateWorldMapArrowFrame()", "error: runtime error: Usage: CreateWorldMapArrowFrame(parent)"},
        {"CreateMiniWorldMapArrowFrame('WorldMapDetailFrame')",
         "error: runtime error: Usage: CreateMiniWorldMapArrowFrame(parent)"},
        {"CreateWorldMapArrowFrame({})",
         "error: runtime error: CreateWorldMapArrowFrame(): Couldn't find 'this' in parent object"},
        {"CreateMiniWorldMapArrowFrame(MapFrame:CreateTexture())",
         "error: runtime error: CreateMiniWorldMapArrowFrame(): Wrong object type, expected frame"},
    };
    for (const Call& c : refusals) EXPECT_EQ(t.answer(c.call), c.want) << c.call;

    // The second call names another parent but finds the arrow already made. It neither moves it
    // nor raises an error.
    EXPECT_EQ(t.eval("CreateWorldMapArrowFrame(MapFrame) CreateWorldMapArrowFrame(MiniFrame)"), "");
    EXPECT_EQ(t.answer("MapFrame:GetNumChildren(), MiniFrame:GetNumChildren()"), "1,0") << "the first parent keeps it";
    EXPECT_EQ(t.answer("arrow():GetObjectType(), arrow():GetName()"), "Model,nil");
    // The mini arrow has a slot of its own, so the existing world map arrow does not stop it from
    // being made.
    EXPECT_EQ(t.eval("CreateMiniWorldMapArrowFrame(MiniFrame)"), "");

    // The default screen is 4:3, so the diagonal is 5/3 heights.
    const widget::kinds::ModelState world = t.arrow_state(0);
    const widget::kinds::ModelState mini = t.arrow_state(1);
    EXPECT_EQ(world.file, "Interface\\Minimap\\MinimapArrow.mdx");
    EXPECT_FLOAT_EQ(world.model_scale, 1.0f);
    // The mini arrow is two thirds the size of the world map arrow. The expected values are
    // rounded to four places, hence the tolerance.
    EXPECT_NEAR(mini.model_scale, 0.6667f, 1e-4);
    EXPECT_EQ(world.position, (std::array<float, 3>{0, 0, 0})) << "no facts known";
    // The scale shrinks as the screen's diagonal grows, measured in screen heights. At 16:9 the
    // diagonal is sqrt(1 + (16/9)^2) = 2.0397 heights, and (5/3) / 2.0397 = 0.8171.
    EXPECT_NEAR(worldmap_arrow::arrow_scale(0, 0, 0, 1080, 1920), 0.8171f, 1e-4) << "16:9";
    // A height of 0 would leave no ratio to compute, so the 4:3 scale is used, here with the mini
    // arrow's two thirds.
    EXPECT_NEAR(worldmap_arrow::arrow_scale(1, 0, 0, 0, 1920), 0.6667f, 1e-4) << "no height";
}

TEST(WorldMapArrow, PositionAnchorsByNameOrThroughTheParent) {
    ArrowHost t;
    EXPECT_EQ(t.eval("PositionWorldMapArrowFrame('CENTER', 'MapPin')"), "") << "no arrow yet: nothing";
    // The mini arrow is put under the nameless frame for the "$parent" check at the end.
    t.eval("CreateWorldMapArrowFrame(MapFrame) CreateMiniWorldMapArrowFrame(Nameless)");
    struct Case {
        const char* position;
        const char* want;  // anchor(arrow) afterwards, or the error
    };
    // The offsets count only when a relative point is given and both of them are numbers or
    // numeric strings. With nil as the relative point, 10 and 20 are dropped and the point itself
    // is used on both sides; with 'x' as one offset, both become 0. Point names ignore case.
    // "$parent" is replaced as a prefix, so "$parentX" looks for 'WorldMapDetailFrameX'. 'string'
    // is a global table of Lua, but no frame.
    const Case cases[] = {
        {"PositionWorldMapArrowFrame('CENTER', 'MapPin', nil, 10, 20)", "CENTER,MapPin,CENTER,0,0"},
        {"PositionWorldMapArrowFrame('CENTER', 'MapPin', 'TOPLEFT', 10, 20)", "CENTER,MapPin,TOPLEFT,10,20"},
        {"PositionWorldMapArrowFrame('CENTER', 'MapPin', 'TOPLEFT', 10, 'x')", "CENTER,MapPin,TOPLEFT,0,0"},
        {"PositionWorldMapArrowFrame('center', 'MapPin', 'topleft', '3', 4)", "CENTER,MapPin,TOPLEFT,3,4"},
        {"PositionWorldMapArrowFrame('CENTER', '$parent')", "CENTER,WorldMapDetailFrame,CENTER,0,0"},
        {"PositionWorldMapArrowFrame('LEFT', '$parentX')", "error: runtime error: Couldn't find frame named 'WorldMapDetailFrameX'"},
        {"PositionWorldMapArrowFrame('CENTER', 'MapPin', 5)", "error: runtime error: Unknown frame point"},
        {"PositionWorldMapArrowFrame('MIDDLE', 'MapPin')", "error: runtime error: Unknown frame point"},
        {"PositionWorldMapArrowFrame('CENTER', 'Nowhere')", "error: runtime error: Couldn't find frame named 'Nowhere'"},
        {"PositionWorldMapArrowFrame('CENTER', 'string')", "error: runtime error: Couldn't find frame named 'string'"},
        {"PositionWorldMapArrowFrame('CENTER')",
         "error: runtime error: Usage: PositionWorldMapArrowFrame(\"point\" \"frame\" [, relativePoint] [, offsetX, offsetY])"},
        {"PositionWorldMapArrowFrame('CENTER', MapPin)",
         "error: runtime error: Usage: PositionWorldMapArrowFrame(\"point\" \"frame\" [, relativePoint] [, offsetX, offsetY])"},
    };
    for (const Case& c : cases) {
        const std::string done = t.answer(c.position);
        // A refused call is compared by its error text. After an accepted one the anchor is read
        // back from the arrow, since the call itself returns nothing.
        EXPECT_EQ(done.starts_with("error") ? done : t.answer("anchor(arrow())"), c.want) << c.position;
    }

    // The mini arrow's parent has no name, so "$parent" finds nothing and is named as written.
    EXPECT_EQ(t.answer("PositionMiniWorldMapArrowFrame('CENTER', '$parent')"),
              "error: runtime error: Couldn't find frame named '$parent'");
    // A global naming the arrow itself.
    EXPECT_EQ(t.eval("SelfArrow = arrow() PositionWorldMapArrowFrame('CENTER', 'SelfArrow')"),
              "error: runtime error: Error: SelfArrow is anchored to itself");
}

// The position is half of max - min on x and y. The first box gives (0.25 + 0.25) / 2 = 0.25 and
// (1.5 - 0.5) / 2 = 0.5, and its z extent of 9 is ignored. A negative extent becomes 0, but the
// clamp has to let NaN through; swapping the operands of such a comparison can silently turn NaN
// into 0.
TEST(WorldMapArrow, UpdatePlacesTheArrowAtHalfTheBoxKeepingANaNExtent) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::array<float, 3> min, max;
        float want_x, want_y;  // NaN: the position is NaN too
        const char* label;
    };
    const Case cases[] = {
        {{-0.25f, 0.5f, 0}, {0.25f, 1.5f, 9}, 0.25f, 0.5f, "half the extent; z stays 0"},
        {{1, 2, 0}, {0, 1, 0}, 0, 0, "an inverted box clamps to 0"},
        {{nan, 0, 0}, {1, 1, 0}, nan, 0.5f, "a NaN difference passes through"},
        {{0, 0, 0}, {1, nan, 0}, 0.5f, nan, "on either axis"},
    };
    for (const Case& c : cases) {
        ArrowHost t;
        // The arrow is made before the model's facts are known, so it starts at the origin and
        // only the update below can move it.
        t.eval("CreateWorldMapArrowFrame(MapFrame)");
        {
            // The inner block ends the model handle m before eval() runs the script, which works
            // on the same model.
            auto facts = std::make_shared<widget::kinds::ModelFileFacts>();
            facts->bounds_min = c.min;
            facts->bounds_max = c.max;
            auto m = t.host.model_mut();
            // The key goes through model_key(), as the facts are stored by that form of the path
            // and not by the path as written.
            m->model_facts[widget::kinds::model_key("Interface\\Minimap\\MinimapArrow.mdx")] = std::move(facts);
        }
        EXPECT_EQ(t.eval("UpdateWorldMapArrowFrames()"), "") << c.label;
        const std::array<float, 3> at = t.arrow_state(0).position;
        // NaN never equals itself, so an expected NaN needs its own test. The other values are
        // exact in binary and can be compared directly.
        auto same = [](float got, float want) { return std::isnan(want) ? std::isnan(got) : got == want; };
        EXPECT_TRUE(same(at[0], c.want_x)) << c.label << ": x " << at[0];
        EXPECT_TRUE(same(at[1], c.want_y)) << c.label << ": y " << at[1];
        EXPECT_EQ(at[2], 0.0f) << c.label;
    }
}

// Only the first value counts: nil, false and 0 hide the arrow, and everything else tried here
// shows it, even an empty table. Passing no value at all also shows it, unlike passing nil.
TEST(WorldMapArrow, ShowReadsTheFirstValueAsAFlagAndUpdateTurnsTheArrow) {
    ArrowHost t;
    EXPECT_EQ(t.eval("ShowWorldMapArrowFrame(nil) UpdateWorldMapArrowFrames()"), "") << "no arrow yet: nothing";
    t.eval("CreateWorldMapArrowFrame(MapFrame)");
    // Hiding and showing alternate, so each call has to change the state left by the one before
    // and cannot pass by doing nothing.
    const Call cases[] = {
        {"ShowWorldMapArrowFrame(nil)", "nil"},   {"ShowWorldMapArrowFrame()", "1"},
        {"ShowWorldMapArrowFrame(0)", "nil"},     {"ShowWorldMapArrowFrame('yes')", "1"},
        {"ShowWorldMapArrowFrame(false, 1)", "nil"}, {"ShowWorldMapArrowFrame({})", "1"},
    };
    for (const Call& c : cases) {
        EXPECT_EQ(t.eval(c.call), "") << c.call;
        EXPECT_EQ(t.answer("arrow():IsShown()"), c.want) << c.call;
    }
    // Hiding goes through the arrow's script-side Hide method, so a value a script has put in its
    // place is what gets called, and the error of that call reaches the caller.
    EXPECT_EQ(t.eval("arrow().Hide = 7 ShowWorldMapArrowFrame(nil)"),
              "error: runtime error: attempt to call a integer value (function 'Hide')");

    // Without a player position the facing stays; with one it follows the feed.
    t.host.set_world_map_feed(std::nullopt, std::nullopt, 2.5f, std::nullopt, {}, {});
    EXPECT_EQ(t.eval("UpdateWorldMapArrowFrames()"), "");
    // The feed already carries a facing of 2.5, but without a position for the player the update
    // leaves the arrow as it was.
    EXPECT_EQ(t.arrow_state(0).facing, 0.0f);
    t.host.set_world_map_feed(std::nullopt, worldmap::MapPoint{0.5f, 0.5f}, 2.5f, std::nullopt, {}, {});
    // The new feed alone does not turn the arrow; the facing is taken over when the update
    // function runs.
    EXPECT_EQ(t.eval("UpdateWorldMapArrowFrames()"), "");
    EXPECT_EQ(t.arrow_state(0).facing, 2.5f);
}

}  // namespace
}  // namespace quarnel_ui::script::testing

// The game side's feeds added to the host: model frames re-sized with the screen, the minimap
// ping, FrameXML template names and the chat input queue.
#include "quarnel_ui/script/feeds.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds.hpp"

#include "object_fixture.hpp"

namespace {

using quarnel_ui::script::testing::ObjectHost;
using quarnel_ui::widget::FrameHandle;
using quarnel_ui::widget::FrameKind;
namespace feeds = quarnel_ui::script::feeds;
namespace kinds = quarnel_ui::widget::kinds;
namespace model = quarnel_ui::script::model;

// A model frame showing `file`; the facts of `file`, when given, have a box of 0.5 x 0.25.
FrameHandle feeds_model_frame(model::Model& m, const std::string& file, bool with_facts) {
    const FrameHandle frame = m.arena.create(FrameKind::Model, std::nullopt, std::nullopt);
    std::get<kinds::ModelState>(m.arena.frame_mut(frame)->state).file = file;
    // Only x and y count for the size: -0.25 to 0.25 and 0.5 to 0.75. Facts are stored by file and
    // not by frame, so each frame within a test uses a file of its own.
    if (with_facts) {
        auto facts = std::make_shared<kinds::ModelFileFacts>();
        facts->bounds_min = {-0.25f, 0.5f, 0};
        facts->bounds_max = {0.25f, 0.75f, 1};
        m.model_facts[kinds::model_key(file)] = std::move(facts);
    }
    return frame;
}

TEST(FeedsHost, ScreenSizeResizesOnlyModelFramesThatFollowTheScreen) {
    ObjectHost h;
    FrameHandle follows, authored, unknown, gone;
    {
        auto m = h.model();
        follows = feeds_model_frame(*m, "Creature\\A.mdx", true);
        authored = feeds_model_frame(*m, "Creature\\B.mdx", true);
        // Clearing the flag marks the size as authored, so both numbers must stay: the width of 40
        // and the height of 0, which was not set.
        std::get<kinds::ModelState>(m->arena.frame_mut(authored)->state).size_not_authored = false;
        m->layout_inputs[authored].width = 40;
        // Without facts there is no box to scale, so this frame gets no entry at all rather than a
        // size of zero.
        unknown = feeds_model_frame(*m, "Creature\\C.mdx", false);
        gone = feeds_model_frame(*m, "Creature\\D.mdx", true);
        m->arena.destroy(gone);
    }
    // A screen without area counts as 4:3, whose diagonal is 1280 of 768 height units.
    ASSERT_TRUE(h.host.set_screen_size(0, 768));
    {
        auto m = h.model();
        // The size is the box times the diagonal: 1280 x 0.5 is 640 and 1280 x 0.25 is 320.
        EXPECT_EQ(m->layout_inputs.at(follows).width, 640.0f);
        EXPECT_EQ(m->layout_inputs.at(follows).height, 320.0f);
        EXPECT_EQ(m->layout_inputs.at(authored).width, 40.0f);
        EXPECT_EQ(m->layout_inputs.at(authored).height, 0.0f);
        EXPECT_FALSE(m->layout_inputs.contains(unknown));
        EXPECT_FALSE(m->layout_inputs.contains(gone));
    }
    ASSERT_TRUE(h.host.set_screen_size(1280, 720));
    // The height stays at 768 units whatever the pixels, and only the 16:9 shape counts: 768 x
    // 2.0397 is about 1566.5, so the frame is about 783 wide.
    const float diagonal = float(768 * std::sqrt((16.0 / 9.0) * (16.0 / 9.0) + 1));
    EXPECT_FLOAT_EQ(h.model()->layout_inputs.at(follows).width, diagonal * 0.5f);
    EXPECT_FLOAT_EQ(h.model()->layout_inputs.at(follows).height, diagonal * 0.25f);
}

TEST(FeedsHost, ImplicitRectTouchesTheLedgerOnlyWhenTheSizeChanged) {
    ObjectHost h;
    auto m = h.model();
    const FrameHandle frame = feeds_model_frame(*m, "Creature\\A.mdx", true);
    m->apply_implicit_rect(frame);
    // The first call writes the size, so the epoch is read after it; the second finds the same
    // size and must not move the epoch.
    const uint64_t epoch = m->layout_epoch;
    m->apply_implicit_rect(frame);
    EXPECT_EQ(m->layout_epoch, epoch);
    // An inverted or undefined box has no extent.
    auto facts = std::make_shared<kinds::ModelFileFacts>();
    // x runs backwards and y has NaN at one end; each gives an extent of 0. The size was not 0
    // before, so this counts as a change and the epoch moves.
    facts->bounds_min = {1, NAN, 0};
    facts->bounds_max = {0, 1, 0};
    m->model_facts[kinds::model_key("Creature\\A.mdx")] = std::move(facts);
    m->apply_implicit_rect(frame);
    EXPECT_NE(m->layout_epoch, epoch);
    EXPECT_EQ(m->layout_inputs.at(frame).width, 0.0f);
    EXPECT_EQ(m->layout_inputs.at(frame).height, 0.0f);
    // Frames of other kinds are left alone.
    const FrameHandle plain = m->arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    m->apply_implicit_rect(plain);
    EXPECT_FALSE(m->layout_inputs.contains(plain));
}

TEST(FeedsHost, MinimapPingIsStoredAndItsRequestTakenOnce) {
    ObjectHost h;
    h.host.set_minimap_ping(0.25f, -0.5f);
    EXPECT_EQ(h.model()->minimap_ping, (std::array<float, 2>{0.25f, -0.5f}));
    EXPECT_EQ(h.host.take_minimap_ping_request(), std::nullopt);
    // The request is put on the model directly, since storing a ping made none. The first take
    // clears it, so a second returns nothing.
    h.model()->minimap_ping_request = std::pair{0.1f, 0.2f};
    EXPECT_EQ(h.host.take_minimap_ping_request(), (std::pair{0.1f, 0.2f}));
    EXPECT_EQ(h.host.take_minimap_ping_request(), std::nullopt);
}

TEST(FeedsHost, TemplatesAreFoundExactlyOrIgnoringAsciiCase) {
    ObjectHost h;
    h.add_template("UIPanelButtonTemplate");
    h.add_template("Caf\xC3\xA9Template");
    struct Case {
        const char* name;
        bool found;
    };
    // Case is ignored for ASCII letters only. C3 A9 and C3 89 are the UTF-8 forms of small and
    // capital e acute and differ in a byte outside ASCII, so the all-capital name fails while the
    // one with the small letter is found. A prefix, a longer name and an empty one do not match.
    for (const Case& c : {Case{"UIPanelButtonTemplate", true}, Case{"uipanelbuttontemplate", true},
                          Case{"UIPANELBUTTONTEMPLATE", true}, Case{"UIPanelButton", false},
                          Case{"UIPanelButtonTemplateX", false}, Case{"caf\xC3\xA9template", true},
                          Case{"CAF\xC3\x89TEMPLATE", false}, Case{"", false}})
        EXPECT_EQ(h.host.has_framexml_template(c.name), c.found) << c.name;
}

TEST(FeedsHost, ChatInputIsTakenInOrderAndOnce) {
    ObjectHost h;
    h.host.push_chat_input("/say one");
    h.host.push_chat_input("two");
    EXPECT_EQ(h.host.take_chat_input(), (std::vector<std::string>{"/say one", "two"}));
    // Taking hands over the whole queue and empties it, so the same line is not handled twice.
    EXPECT_TRUE(h.host.take_chat_input().empty());
}

}  // namespace

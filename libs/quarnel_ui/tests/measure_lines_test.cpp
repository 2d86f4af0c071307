// Message line measurement: which lines are asked for, storing the host's row counts, the frame
// font and the rows a viewport holds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "quarnel_ui/script/font_object/record.hpp"
#include "quarnel_ui/justify.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/measure/host.hpp"
#include "quarnel_ui/script/measure/lines.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/tick.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::script::testing {
namespace {

// Rows of a line wrapped by a fixed advance per byte: ceil(bytes × advance / width), at least 1.
std::vector<measure::LineRows> fixed_advance_rows(const std::vector<measure::LineMeasureRequest>& requests,
                                                  float advance = 6.0f) {
    std::vector<measure::LineRows> rows;
    for (const auto& request : requests) {
        const float wide = advance * float(request.text.size());
        // With 6 per byte and width 100, 25 bytes give ceil(150 / 100) = 2. Empty text gives 0,
        // which is passed on as it is, so the tests can reach the minimum that
        // set_message_line_rows applies when it stores a reply.
        const auto count = uint16_t(std::ceil(wide / request.width));
        // The request's own line_key goes back with the count. Storing it on the line is what
        // makes the line current, so a reply with a different key would leave the line to be asked
        // for again.
        rows.push_back({request.frame, request.line_index, count, request.line_key});
    }
    return rows;
}

// A model with one message frame of the given kind, placed at `rect`.
struct LinesModel {
    model::Model model;
    // Must stay declared after model: members are initialised in declaration order, and the
    // constructor creates this frame from model.arena.
    widget::FrameHandle frame;

    // The second and fourth Rect values bound the width and the first and third the height, so the
    // default is 100 wide and 60 high.
    explicit LinesModel(widget::FrameKind kind = widget::FrameKind::MessageFrame,
                        std::optional<layout::Rect> rect = layout::Rect{0, 0, 60, 100})
        : frame(model.arena.create(kind, std::nullopt, std::nullopt)) {
        // With nullopt the frame gets no entry in frame_rects at all, which is a different case
        // from an empty or zero-sized rectangle.
        if (rect) model.frame_rects[frame] = *rect;
    }
    void add(std::string text) {
        widget::Frame* record = model.arena.frame_mut(frame);
        // The state variant holds one alternative, so at most one of the two branches runs and
        // text is moved from at most once. For a kind that is neither message frame, such as
        // Frame, add does nothing.
        if (auto* plain = std::get_if<widget::kinds::MessageFrameState>(&record->state)) plain->add(std::move(text), 1, 1, 1, 1);
        if (auto* scrolling = std::get_if<widget::kinds::ScrollingMessageState>(&record->state))
            scrolling->add(std::move(text), 1, 1, 1);
    }
    const std::deque<widget::kinds::MessageLine>& lines() const {
        const widget::Frame* record = model.arena.frame(frame);
        if (const auto* plain = std::get_if<widget::kinds::MessageFrameState>(&record->state)) return plain->lines;
        // std::get throws if the frame is neither message kind, so lines() is only for models
        // built with one of the two. The result refers to the model's own container, not to a
        // copy.
        return std::get<widget::kinds::ScrollingMessageState>(record->state).lines;
    }
    // A nullopt height still leaves a font string with a font file. That differs from having no
    // font string, and the font tests rely on the difference.
    widget::RegionHandle font_string(std::optional<float> height, justify::Horizontal h = justify::Horizontal::Center) {
        const auto region = *model.arena.create_region(frame, widget::region_kind::font_string, widget::draw_layer::artwork, 0);
        types::RegionData& data = model.region_data[region];
        data.font = "Fonts\\body.ttf";
        data.font_height = height;
        data.justify.horizontal = h;
        return region;
    }
};

TEST(MeasureLines, RequestReplyAndCleanFramesForBothKinds) {
    for (const widget::FrameKind kind : {widget::FrameKind::MessageFrame, widget::FrameKind::ScrollingMessageFrame}) {
        SCOPED_TRACE(int(kind));
        // The steps below build on one another in this one model: the line indices and counts
        // later on assume that the earlier lines were added and answered.
        LinesModel m(kind);
        m.add("short");                     // 30 wide: one row
        m.add(std::string(25, 'x'));        // 150 wide: two rows
        m.add("");                          // measured too; the host answers 0, stored as 1

        auto requests = measure::message_lines_needing_measure(m.model);
        ASSERT_EQ(requests.size(), 3u);
        const ids::ScriptId id = *m.model.frame_id_of(m.frame);
        for (uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(requests[i].line_index, i);
            EXPECT_EQ(requests[i].frame, id);
            EXPECT_EQ(requests[i].width, 100.0f);
            EXPECT_EQ(requests[i].scale, 1.0f);
            EXPECT_FALSE(requests[i].font_file.has_value());  // no font string: the default font
            EXPECT_FALSE(requests[i].font_height.has_value());
        }
        EXPECT_EQ(requests[1].text, std::string(25, 'x'));
        measure::set_message_line_rows(m.model, fixed_advance_rows(requests));
        EXPECT_EQ(m.lines()[0].rows, 1u);
        EXPECT_EQ(m.lines()[1].rows, 2u);
        EXPECT_EQ(m.lines()[2].rows, 1u);

        // Every line current: nothing, and the frame is remembered as clean from then on.
        EXPECT_TRUE(measure::message_lines_needing_measure(m.model).empty());
        EXPECT_TRUE(m.model.message_measure_stamps.contains(m.frame));
        EXPECT_TRUE(measure::message_lines_needing_measure(m.model).empty());

        // A new line: only it is asked for, with its index from the oldest.
        m.add("newest");
        requests = measure::message_lines_needing_measure(m.model);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].line_index, 3u);
        // While a line of the frame is still unanswered the frame carries no clean stamp, so the
        // new line also has to withdraw the stamp set earlier.
        EXPECT_FALSE(m.model.message_measure_stamps.contains(m.frame));
        measure::set_message_line_rows(m.model, fixed_advance_rows(requests));

        // A resize makes every line stale; the narrower frame wraps more.
        m.model.frame_rects[m.frame] = layout::Rect{0, 0, 60, 40};
        requests = measure::message_lines_needing_measure(m.model);
        ASSERT_EQ(requests.size(), 4u);
        EXPECT_EQ(requests[0].line_index, 0u);
        EXPECT_EQ(requests[3].line_index, 3u);
        measure::set_message_line_rows(m.model, fixed_advance_rows(requests));
        // 25 bytes are 150 wide, and ceil(150 / 40) = ceil(3.75) = 4.
        EXPECT_EQ(m.lines()[1].rows, 4u);
        EXPECT_TRUE(measure::message_lines_needing_measure(m.model).empty());

        // Invalidating every text measurement asks for the lines again.
        measure::invalidate_text_measures(m.model);
        EXPECT_EQ(measure::message_lines_needing_measure(m.model).size(), 4u);
    }
}

TEST(MeasureLines, FramesThatAskForNothing) {
    struct Case {
        const char* what;
        widget::FrameKind kind;
        std::optional<layout::Rect> rect;
        bool hide = false;
        bool destroy = false;
    };
    // The first two rows pin the width limit: a frame must be more than 1 wide. NaN compares false
    // with everything, so a guard that skips on "width <= 1" would let it through, while one that
    // proceeds only on "width > 1" stops it.
    const Case cases[] = {
        {"exactly 1 wide", widget::FrameKind::MessageFrame, layout::Rect{0, 10, 100, 11}},
        {"NaN wide", widget::FrameKind::MessageFrame, layout::Rect{0, 0, 100, std::numeric_limits<float>::quiet_NaN()}},
        {"no rectangle", widget::FrameKind::MessageFrame, std::nullopt},
        {"hidden", widget::FrameKind::ScrollingMessageFrame, layout::Rect{0, 0, 100, 60}, true},
        {"destroyed", widget::FrameKind::MessageFrame, layout::Rect{0, 0, 100, 60}, false, true},
        {"not a message frame", widget::FrameKind::Frame, layout::Rect{0, 0, 100, 60}},
    };
    for (const Case& c : cases) {
        LinesModel m(c.kind, c.rect);
        // Added while the frame is still live and shown, so for the message kinds the empty result
        // below comes from the frame's condition and not from a lack of lines.
        m.add("a line");
        if (c.hide) (void)m.model.arena.set_shown(m.frame, false);
        if (c.destroy) m.model.arena.destroy(m.frame);
        EXPECT_TRUE(measure::message_lines_needing_measure(m.model).empty()) << c.what;
        // Each case builds its own model and makes a single pass, hence exactly 1.
        EXPECT_EQ(m.model.message_measure_passes, 1u) << c.what << ": a pass that asks for nothing still counts";
    }
}

TEST(MeasureLines, RepliesChangeOnlyLiveMessageFramesLinesInRange) {
    LinesModel m;
    m.add("one");
    m.add("two");
    const auto plain = m.model.arena.create(widget::FrameKind::Frame, std::nullopt, std::nullopt);
    // No measuring pass has run in this test, so the ids are taken with frame_id, which returns
    // one directly; frame_id_of returns an optional.
    const ids::ScriptId id = m.model.frame_id(m.frame);
    const ids::ScriptId other = m.model.frame_id(plain);
    const uint64_t revision = std::get<widget::kinds::MessageFrameState>(m.model.arena.frame(m.frame)->state).version;

    const measure::LineRows rows[] = {
        {id, 1, 0, 77},        // rows 0 is stored as 1
        {id, 2, 5, 78},        // beyond the kept lines: no line changes, the revision still rises
        {other, 0, 9, 79},     // another kind
        {999999, 0, 9, 80},    // no such frame
        {0, 0, 9, 81},
    };
    measure::set_message_line_rows(m.model, rows);
    EXPECT_EQ(m.lines()[0].measure_key, 0u);
    EXPECT_EQ(m.lines()[0].rows, 1u);
    EXPECT_EQ(m.lines()[1].measure_key, 77u);
    EXPECT_EQ(m.lines()[1].rows, 1u);
    // The two replies that name the message frame raise the version by one each, including the one
    // whose line index is out of range. The other three leave it alone.
    EXPECT_EQ(std::get<widget::kinds::MessageFrameState>(m.model.arena.frame(m.frame)->state).version, revision + 2);
}

TEST(MeasureLines, FrameFontAndViewportRows) {
    struct Case {
        const char* what;
        // An empty outer optional means no font string, while an empty inner one means a font
        // string without a height. Both measure rows of 14, but only the second yields a font
        // file.
        std::optional<std::optional<float>> font_height;  // outer: a font string at all
        justify::Horizontal justify;
        layout::Rect rect;
        uint32_t rows;
        uint8_t justify_h;
    };
    const float big = 1e30f;
    // Rows are the whole rows that fit the height: 100 / 14 gives 7, (46 - 10) / 12 gives 3, and
    // 100.5 with rows raised to 1 gives 100. A negative height gives 0. A height of 2e30 exceeds
    // uint32_t, and converting such a float is undefined in C++, so the value has to be limited
    // before the cast. The last column shows the codes: left 0, center 1, right 2, and 0 without a
    // font string.
    const Case cases[] = {
        {"no font string: rows of 14", std::nullopt, justify::Horizontal::Center, {0, 0, 100, 100}, 7, 0},
        {"a font string without a height: 14", std::optional<float>{}, justify::Horizontal::Left, {0, 0, 100, 100}, 7, 0},
        {"height 12", std::optional<float>{12.0f}, justify::Horizontal::Right, {10, 0, 46, 100}, 3, 2},
        {"height 0.5 rows are 1 high", std::optional<float>{0.5f}, justify::Horizontal::Center, {0, 0, 100.5f, 100}, 100, 1},
        {"upside down", std::optional<float>{12.0f}, justify::Horizontal::Center, {50, 0, 10, 100}, 0, 1},
        {"huge saturates", std::optional<float>{1.0f}, justify::Horizontal::Center, {-big, 0, big, 100},
         std::numeric_limits<uint32_t>::max(), 1},
    };
    for (const Case& c : cases) {
        LinesModel m(widget::FrameKind::MessageFrame, c.rect);
        // A texture first: the font comes from the first font string.
        (void)m.model.arena.create_region(m.frame, widget::region_kind::texture, widget::draw_layer::artwork, 0);
        if (c.font_height) m.font_string(*c.font_height, c.justify);
        const measure::MessageFrameFont font = measure::message_frame_font(m.model, m.frame);
        EXPECT_EQ(measure::message_viewport_rows(m.model, m.frame), c.rows) << c.what;
        EXPECT_EQ(font.justify_h, c.justify_h) << c.what;
        EXPECT_EQ(font.font_file.has_value(), c.font_height.has_value()) << c.what;
        EXPECT_FALSE(font.shadow.has_value()) << c.what;  // none of these font strings has a shadow
    }
    {
        LinesModel shadowed;
        const widget::RegionHandle text = shadowed.font_string(12.0f);
        types::RegionData& data = shadowed.model.region_data[text];
        // The counterpart of the table's shadow check: with the flag set and a value stored, the
        // frame font carries that same shadow.
        data.has_shadow = true;
        data.shadow = types::Shadow{types::Color{0, 0, 0, 1}, 1, -1};
        EXPECT_EQ(measure::message_frame_font(shadowed.model, shadowed.frame).shadow, data.shadow);
    }
    {
        // The region's own font file and height, even where a font object bears the file's name.
        LinesModel named;
        const widget::RegionHandle text = named.font_string(std::nullopt);
        named.model.region_data[text].font = "GameFontNormal";
        // Stored under the lowercased name, so a case-insensitive lookup of the region's font
        // would find it and return the other file and a height of 20. The checks below show that
        // no such lookup takes place.
        named.model.font_objects["gamefontnormal"] = font::FontObject{.font = "Fonts\\other.ttf", .height = 20.0f};
        const measure::MessageFrameFont font = measure::message_frame_font(named.model, named.frame);
        EXPECT_EQ(font.font_file, std::optional<std::string>("GameFontNormal"));
        EXPECT_EQ(font.font_height, std::nullopt);
    }
    // With neither a rectangle nor a font string, both queries still answer: 0 rows and a default
    // font.
    LinesModel bare(widget::FrameKind::MessageFrame, std::nullopt);
    EXPECT_EQ(measure::message_viewport_rows(bare.model, bare.frame), 0u);
    EXPECT_EQ(measure::message_frame_font(bare.model, bare.frame), measure::MessageFrameFont{});

    // The slot the tick's message ageing asks.
    measure::install_viewport_rows_step();
    EXPECT_EQ(tick::tick_steps().message_viewport_rows, &measure::message_viewport_rows);
}

TEST(MeasureLines, EveryKeyInputCounts) {
    const measure::MessageFrameFont base{"a.ttf", 12.0f, std::nullopt, 0, 0};
    const uint64_t frame_key = measure::message_frame_key(base, 100, 1);
    const uint64_t line_key = measure::message_line_key("text", base, 100, 1);
    measure::MessageFrameFont no_file = base;
    no_file.font_file.reset();
    measure::MessageFrameFont empty_file = base;
    empty_file.font_file = "";
    measure::MessageFrameFont other_height = base;
    other_height.font_height = 13.0f;
    measure::MessageFrameFont outlined = base;
    outlined.outline = 1;
    measure::MessageFrameFont shadowed = base;  // the shadow and justification draw, they do not wrap
    shadowed.shadow = types::Shadow{};
    shadowed.justify_h = 2;
    struct Case {
        const char* what;
        measure::MessageFrameFont font;
        float width;
        float scale;
        bool differs;
    };
    const Case cases[] = {
        {"no font file", no_file, 100, 1, true},
        {"an empty font file", empty_file, 100, 1, true},
        {"another height", other_height, 100, 1, true},
        {"outline", outlined, 100, 1, true},
        {"width", base, 101, 1, true},
        {"scale", base, 100, 2, true},
        {"shadow and justification", shadowed, 100, 1, false},
    };
    for (const Case& c : cases) {
        // Compares "the key changed" with "it should change", so one line covers inputs that must
        // alter the key and those that must not. A missed input would leave old row counts in use;
        // an extra one would cause needless measuring.
        EXPECT_EQ(measure::message_frame_key(c.font, c.width, c.scale) != frame_key, c.differs) << c.what;
        EXPECT_EQ(measure::message_line_key("text", c.font, c.width, c.scale) != line_key, c.differs) << c.what;
    }
    EXPECT_NE(measure::message_line_key("text ", base, 100, 1), line_key);
    // Empty text still sets a line's key apart from the frame's key for the same font, width and
    // scale.
    EXPECT_NE(measure::message_line_key("", base, 100, 1), frame_key);
    // The two zeros compare equal as floats but differ in their bits, so the key tells apart
    // widths that == does not.
    EXPECT_NE(measure::message_frame_key(base, -0.0f, 1), measure::message_frame_key(base, 0.0f, 1));
}

TEST(MeasureLines, TheHostEntryPoints) {
    // The slot is shared by the whole process and another test installs it too. Clearing it first
    // means the check after create() can pass only if creation itself fills it.
    tick::tick_steps().message_viewport_rows = nullptr;
    auto host = UiScript::create();
    ASSERT_TRUE(host) << host.error().message;
    EXPECT_EQ(tick::tick_steps().message_viewport_rows, &measure::message_viewport_rows);  // lent at creation
    widget::FrameHandle frame{};
    {
        // The block ends this hold on the model before the host's own methods are called below,
        // since those need the model free.
        model::ModelMut model = host->model_mut();
        frame = model->arena.create(widget::FrameKind::ScrollingMessageFrame, std::nullopt, std::nullopt);
        model->frame_rects[frame] = layout::Rect{0, 0, 28, 50};
        std::get<widget::kinds::ScrollingMessageState>(model->arena.frame_mut(frame)->state).add("a line of text", 1, 1, 1);
        // 28 high with the default rows of 14 gives 2.
        EXPECT_EQ(UiScript::message_viewport_rows(*model, frame), 2u);
        EXPECT_EQ(UiScript::message_frame_font(*model, frame), measure::MessageFrameFont{});
    }
    const auto requests = host->message_lines_needing_measure();
    ASSERT_EQ(requests.size(), 1u);
    host->set_message_line_rows(fixed_advance_rows(requests));
    EXPECT_TRUE(host->message_lines_needing_measure().empty());
    // "a line of text" is 14 bytes, so 84 wide, and ceil(84 / 50) = 2.
    EXPECT_EQ(std::get<widget::kinds::ScrollingMessageState>(host->model_mut()->arena.frame(frame)->state).lines[0].rows, 2u);
}

}  // namespace
}  // namespace quarnel_ui::script::testing

// Text measurement requests: when a font string is stale, what its request carries (the wrap width
// however the width was set), the measure list against a full scan, and measuring one font string
// at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/loader.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/measure.hpp"
#include "quarnel_ui/script/measure/host.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::script::testing {
namespace {

// A fixed advance per byte, one 12-unit row; it notes what it was asked and whether the model it
// belongs to still held it while it ran.
class FixedAdvanceMeasurer final : public measure::TextMeasure {
public:
    explicit FixedAdvanceMeasurer(const model::Model* model = nullptr) : model_(model) {}
    measure::TextSize measure(const types::MeasureRequest& request) override {
        asked.push_back(request);
        if (model_ && model_->text_measurer) held_while_running = true;
        const float width = 6.0f * float(request.text.size());
        return {width, 12.0f, width};
    }
    measure::EditBoxAdvances editbox_advances(const types::EditBoxAdvanceRequest&) override { return {{0}, {0}, 0}; }
    std::vector<types::MeasureRequest> asked;
    bool held_while_running = false;

private:
    const model::Model* model_;
};

uint64_t handle_number(widget::RegionHandle region) { return (uint64_t(region.generation) << 32) | region.index; }

struct RequestModel {
    model::Model model;
    widget::FrameHandle frame = model.arena.create(widget::FrameKind::Frame, std::nullopt, std::nullopt);

    widget::RegionHandle add(std::optional<std::string> text, uint8_t kind = widget::region_kind::font_string) {
        const auto region = *model.arena.create_region(frame, kind, widget::draw_layer::artwork, 0);
        model.region_data[region].text = std::move(text);
        return region;
    }
    // Measures what is pending, as the batch path does.
    void answer_all() {
        FixedAdvanceMeasurer measurer;
        const auto rows = measure::fill_measures(measure::fontstrings_needing_measure(model), measurer);
        measure::set_measured_text(model, rows);
    }
};

TEST(MeasureRequests, StaleKeysAndWhatTheRequestCarries) {
    RequestModel m;
    const auto text = m.add("hello");
    const auto empty = m.add("");
    const auto none = m.add(std::nullopt);
    const auto texture = m.add("texture", widget::region_kind::texture);
    const auto bare = *m.model.arena.create_region(m.frame, widget::region_kind::font_string, 0, 0);  // no data
    const auto dead = m.add("dead");
    (void)m.model.arena.destroy_region(dead);
    for (const auto region : {empty, none, texture, bare, dead}) EXPECT_FALSE(measure::stale_measure_key(m.model, region));

    // Stale, with the owner's effective scale; the id is handed out with the request.
    m.model.arena.frame_mut(m.frame)->effective_scale = 2.0f;
    const auto stale = measure::stale_measure_key(m.model, text);
    ASSERT_TRUE(stale);
    EXPECT_EQ(stale->scale, 2.0f);
    EXPECT_EQ(stale->key, m.model.region_data[text].measure_key(2.0f));
    EXPECT_FALSE(m.model.region_id_of(text));
    const auto request = measure::measure_request_for(m.model, text);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->region, m.model.region_id_of(text));
    EXPECT_EQ(request->key, stale->key);
    EXPECT_EQ(request->request.scale, 2.0f);
    EXPECT_FALSE(request->request.wraps);
    EXPECT_FALSE(measure::measure_request_for(m.model, empty));

    // A width above 0 wraps there; 0 does not wrap.
    struct Wrap {
        float width;
        bool wraps;
        float wrap_width;
    };
    for (const Wrap w : {Wrap{120, true, 120}, Wrap{0, false, 0}, Wrap{-5, false, 0}}) {
        m.model.region_data[text].wrap_width = w.width;
        const auto wrapped = measure::measure_request_for(m.model, text);
        ASSERT_TRUE(wrapped);
        EXPECT_EQ(wrapped->request.wraps, w.wraps) << w.width;
        EXPECT_EQ(wrapped->request.wrap_width, w.wrap_width) << w.width;
    }
}

TEST(MeasureRequests, WhatComesBackAfterEachKindOfWrite) {
    RequestModel m;
    const auto region = m.add("hello");
    m.answer_all();
    ASSERT_FALSE(measure::stale_measure_key(m.model, region));

    struct Case {
        const char* what;
        void (*write)(model::Model&, widget::FrameHandle, widget::RegionHandle);
        bool asked;
        float scale;
    };
    const Case cases[] = {
        {"the same text again",
         [](model::Model& model, widget::FrameHandle, widget::RegionHandle r) { model.region_data[r].text = "hello"; }, false, 1},
        {"another text",
         [](model::Model& model, widget::FrameHandle, widget::RegionHandle r) { model.region_data[r].text = "world"; }, true, 1},
        {"a wrap width",
         [](model::Model& model, widget::FrameHandle, widget::RegionHandle r) { model.region_data[r].wrap_width = 50.0f; }, true, 1},
        {"an outline",
         [](model::Model& model, widget::FrameHandle, widget::RegionHandle r) { model.region_data[r].outline = types::Outline::flags("OUTLINE"); },
         true, 1},
        {"the owner's scale",
         [](model::Model& model, widget::FrameHandle f, widget::RegionHandle) { model.arena.frame_mut(f)->effective_scale = 1.5f; },
         true, 1.5f},
    };
    for (const Case& c : cases) {
        c.write(m.model, m.frame, region);
        m.model.touch_measure(region);
        m.model.touch_measure(region);  // named twice, asked once
        const auto pending = measure::fontstrings_needing_measure(m.model);
        ASSERT_EQ(pending.size(), c.asked ? 1u : 0u) << c.what;
        if (c.asked) {
            EXPECT_EQ(pending[0].request.scale, c.scale) << c.what;
        }
        m.answer_all();
        EXPECT_FALSE(measure::stale_measure_key(m.model, region)) << c.what;
    }
}

TEST(MeasureRequests, AnUnansweredRequestIsOfferedAgain) {
    RequestModel m;
    const auto region = m.add("hello");
    m.answer_all();
    m.model.region_data[region].text = "changed";
    m.model.touch_measure(region);
    ASSERT_EQ(measure::fontstrings_needing_measure(m.model).size(), 1u);
    // Nothing answered and nothing written since: the region is still listed and asked again.
    const auto again = measure::fontstrings_needing_measure(m.model);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].request.text, "changed");
    measure::set_measured_text(m.model, std::vector{measure::MeasureRow{again[0].region, 1, 1, 1, again[0].key}});
    EXPECT_TRUE(measure::fontstrings_needing_measure(m.model).empty());
    EXPECT_TRUE(m.model.stale_measures->empty());
}

// Seeded random writes, each named as the write sites name them: what the measure list yields
// equals a full scan of the stale font strings, and the list stays present throughout.
TEST(MeasureRequests, TheListYieldsWhatAFullScanFinds) {
    for (const uint32_t seed : {1u, 7u, 42u, 1234u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        RequestModel m;
        std::vector<widget::FrameHandle> frames{m.frame};
        for (int i = 0; i < 2; ++i) frames.push_back(m.model.arena.create(widget::FrameKind::Frame, std::nullopt, std::nullopt));
        std::vector<widget::RegionHandle> regions;
        for (int i = 0; i < 30; ++i) {
            m.frame = frames[size_t(i) % frames.size()];
            regions.push_back(m.add(i % 7 == 0 ? std::string() : "text " + std::to_string(i)));
        }
        m.answer_all();
        const char* const texts[] = {"", "a", "text 3", "longer text", "a"};
        for (int step = 0; step < 200; ++step) {
            const auto region = regions[random() % regions.size()];
            types::RegionData& data = m.model.region_data[region];
            switch (random() % 5) {
                case 0: data.text = texts[random() % 5]; break;
                case 1: data.wrap_width = float(random() % 3) * 40.0f; break;
                case 2: data.font_height = float(10 + random() % 3); break;
                case 3: data.outline = types::Outline::flags(random() % 2 ? "OUTLINE" : ""); break;
                case 4: {
                    // A scale change names every region below the frame.
                    const auto frame = frames[random() % frames.size()];
                    m.model.arena.frame_mut(frame)->effective_scale = float(1 + random() % 3) * 0.5f;
                    for (const auto r : m.model.arena.frame(frame)->regions) m.model.touch_measure(r);
                    break;
                }
            }
            if (random() % 2) m.model.touch_measure(region);  // some writes are named twice
            m.model.touch_measure(region);
            if (random() % 4) continue;

            std::set<uint64_t> scanned;
            for (const auto r : regions)
                if (measure::stale_measure_key(m.model, r)) scanned.insert(handle_number(r));
            ASSERT_TRUE(m.model.stale_measures.has_value());
            const auto pending = measure::fontstrings_needing_measure(m.model);
            std::set<uint64_t> listed;
            for (const auto& item : pending) listed.insert(handle_number(*m.model.regions_by_id.get(item.region)));
            ASSERT_EQ(listed, scanned) << "step " << step;
            ASSERT_EQ(listed.size(), pending.size());
            // Answer about half; the rest must come back next time.
            FixedAdvanceMeasurer measurer;
            std::vector<measure::PendingMeasure> some;
            for (const auto& item : pending)
                if (random() % 2) some.push_back(item);
            measure::set_measured_text(m.model, measure::fill_measures(some, measurer));
        }
    }
}

TEST(MeasureRequests, EnsureMeasuredMeasuresOnlyStaleTextWithTheMeasurerTakenOut) {
    RequestModel m;
    const auto region = m.add("hello");
    m.model.region_id(region);

    // Without a measurer nothing happens.
    measure::ensure_measured(m.model, region);
    EXPECT_FALSE(m.model.region_data[region].measured);

    auto measurer = std::make_shared<FixedAdvanceMeasurer>(&m.model);
    m.model.text_measurer = measurer;
    const uint64_t before = m.model.layout_epoch;
    measure::ensure_measured(m.model, region);
    ASSERT_EQ(measurer->asked.size(), 1u);
    EXPECT_FALSE(measurer->held_while_running);
    EXPECT_EQ(m.model.text_measurer, measurer);
    EXPECT_EQ(m.model.region_data[region].measured,
              (types::TextMeasurement{m.model.region_data[region].measure_key(1.0f), 30, 12, 30}));
    EXPECT_GT(m.model.layout_epoch, before);  // a new size is named for layout

    // Fresh: the measurer is not called.
    measure::ensure_measured(m.model, region);
    EXPECT_EQ(measurer->asked.size(), 1u);

    // A new text of the same size is stored without naming the region for layout.
    m.model.region_data[region].text = "world";
    const uint64_t epoch = m.model.layout_epoch;
    measure::ensure_measured(m.model, region);
    EXPECT_EQ(measurer->asked.size(), 2u);
    EXPECT_EQ(m.model.layout_epoch, epoch);
    EXPECT_FALSE(measure::stale_measure_key(m.model, region));
}

// Reads the host while it measures, which would stop the program if the model were held.
class HostReadingMeasurer final : public measure::TextMeasure {
public:
    UiScript* host = nullptr;
    int calls = 0;
    bool saw_measurer = true;
    measure::TextSize measure(const types::MeasureRequest&) override {
        ++calls;
        saw_measurer = host->has_text_measurer();
        return {8, 12, 8};
    }
    measure::EditBoxAdvances editbox_advances(const types::EditBoxAdvanceRequest&) override { return {{0}, {0}, 0}; }
};

TEST(MeasureRequests, TheHostMeasuresOneFontStringWithTheModelFree) {
    auto host = UiScript::create();
    ASSERT_TRUE(host) << host.error().message;
    widget::RegionHandle text{};
    {
        model::ModelMut model = host->model_mut();
        const auto frame = model->arena.create(widget::FrameKind::Frame, std::nullopt, std::nullopt);
        text = *model->arena.create_region(frame, widget::region_kind::font_string, widget::draw_layer::artwork, 0);
        model->region_data[text].text = "x";
    }
    EXPECT_FALSE(host->has_text_measurer());
    host->ensure_measured(text);  // no measurer: nothing
    EXPECT_FALSE(host->model_mut()->region_data[text].measured);

    auto measurer = std::make_shared<HostReadingMeasurer>();
    measurer->host = &*host;
    host->set_text_measurer(measurer);
    host->ensure_measured(text);
    host->ensure_measured(text);  // fresh now
    EXPECT_EQ(measurer->calls, 1);
    EXPECT_FALSE(measurer->saw_measurer);
    EXPECT_TRUE(host->has_text_measurer());
    EXPECT_EQ(host->model_mut()->region_data[text].measured->width, 8.0f);
}

// A script asking a font string's size gets it measured at once, once.
TEST(MeasureRequests, AScriptSizeQueryMeasuresAStaleFontStringNow) {
    auto host = UiScript::create();
    ASSERT_TRUE(host) << host.error().message;
    auto measurer = std::make_shared<HostReadingMeasurer>();
    measurer->host = &*host;
    host->set_text_measurer(measurer);
    const std::string chunk =
        "local f = CreateFrame('Frame') local s = f:CreateFontString() s:SetText('hello') "
        "error('size ' .. s:GetWidth() .. ' ' .. s:GetHeight(), 0)";
    const Step ran = host->run_chunk(std::span(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size()));
    ASSERT_FALSE(ran);
    EXPECT_EQ(ran.error().message, "size 8 12");
    EXPECT_EQ(measurer->calls, 1);
}

// A set width wraps the text at that width however it was set: by SetWidth, by a layout's <Size>
// or by a SimpleHTML paragraph; a width of 0 does not wrap, and a new width makes it stale.
TEST(MeasureRequests, ASetWidthWrapsTheTextAtThatWidth) {
    auto host = UiScript::create();
    ASSERT_TRUE(host) << host.error().message;
    auto run = [&](const std::string& chunk) {
        const Step ran = host->run_chunk(std::span(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size()));
        EXPECT_TRUE(ran) << (ran ? std::string{} : ran.error().message);
    };
    const auto document = framexml::parse(
        R"(<Ui><Frame name="Quest"><Layers><Layer><FontString name="QuestText" text="from the layout">)"
        R"(<Size><AbsDimension x="200" y="0"/></Size></FontString></Layer></Layers></Frame></Ui>)");
    ASSERT_TRUE(document) << document.error().message();
    const auto report = loader::load_into(host->lua(), *document, "Interface/FrameXML/Quest.xml",
                                          [](std::string_view) { return std::optional<std::string>(); });
    EXPECT_TRUE(report.errors.empty());
    run("local f = CreateFrame('Frame') "
        "Fixed = f:CreateFontString() Fixed:SetText('set by script') Fixed:SetWidth(200) "
        "Free = f:CreateFontString() Free:SetText('width of zero') Free:SetWidth(0) "
        "local page = CreateFrame('SimpleHTML', 'Page') page:SetWidth(200) "
        "page:SetText('<html><body><p>a paragraph</p></body></html>')");
    auto measurer = std::make_shared<FixedAdvanceMeasurer>();
    host->set_text_measurer(measurer);
    host->resolve_and_measure();

    struct Case {
        const char* text;
        bool wraps;
        float wrap_width;
    };
    auto check = [&](std::initializer_list<Case> cases) {
        for (const Case& c : cases) {
            const auto asked = std::ranges::find(measurer->asked, std::string(c.text), &types::MeasureRequest::text);
            ASSERT_NE(asked, measurer->asked.end()) << c.text;
            EXPECT_EQ(asked->wraps, c.wraps) << c.text;
            EXPECT_EQ(asked->wrap_width, c.wrap_width) << c.text;
        }
        measurer->asked.clear();
    };
    check({{"from the layout", true, 200}, {"set by script", true, 200}, {"width of zero", false, 0},
           {"a paragraph", true, 200}});

    run("Fixed:SetWidth(150)");
    host->resolve_and_measure();
    check({{"set by script", true, 150}});
}

// Without a measurer nothing collects the list; endless text writes must not grow it without end.
TEST(MeasureRequests, WritesWithoutAMeasurerStayBounded) {
    auto host = UiScript::create();
    ASSERT_TRUE(host) << host.error().message;
    auto run = [&](const std::string& chunk) {
        return bool(host->run_chunk(std::span(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size())));
    };
    ASSERT_TRUE(run("local f = CreateFrame('Frame') S = f:CreateFontString() S:SetText('first')"));
    // One measured frame leaves the list present; then the measurer goes away.
    auto first = std::make_shared<HostReadingMeasurer>();
    first->host = &*host;
    host->set_text_measurer(first);
    host->resolve_and_measure();
    ASSERT_TRUE(host->model_mut()->stale_measures.has_value());
    host->set_text_measurer(nullptr);
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(run("for i = 1, 2000 do S:SetText('t' .. i) end"));
        host->resolve_and_measure();
    }
    {
        model::ModelMut model = host->model_mut();
        EXPECT_TRUE(!model->stale_measures || model->stale_measures->size() <= model->region_data.size());
    }
    // Installed later, the measurer still gets the font string.
    auto measurer = std::make_shared<HostReadingMeasurer>();
    measurer->host = &*host;
    host->set_text_measurer(measurer);
    host->resolve_and_measure();
    EXPECT_EQ(measurer->calls, 1);
}

}  // namespace
}  // namespace quarnel_ui::script::testing

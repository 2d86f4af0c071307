// Text measuring through the host: which font strings are asked for, storing the answers with the
// layout ledger's bit-exact size check, invalidation, font objects and the layout counters.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/font_object.hpp"
#include "quarnel_ui/script/measure.hpp"
#include "quarnel_ui/script/measure/host.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::script::testing {
namespace {

// A measurer with a fixed advance per byte and a fixed line height; it logs what it was asked.
class FixedAdvanceMeasure final : public measure::TextMeasure {
public:
    explicit FixedAdvanceMeasure(float advance = 6.0f, float line = 12.0f) : advance_(advance), line_(line) {}
    // Only the text of the request is read, so the first and third values are equal whatever
    // wrapping is asked for. Width counts bytes, not characters: "hello" is 5 * 6 = 30 wide and 12
    // high with the defaults.
    measure::TextSize measure(const types::MeasureRequest& request) override {
        asked.push_back(request.text);
        const float width = advance_ * float(request.text.size());
        return {width, line_, width};
    }
    measure::EditBoxAdvances editbox_advances(const types::EditBoxAdvanceRequest& request) override {
        measure::EditBoxAdvances out;
        // The bound is inclusive, so a text of n bytes gives n + 1 offsets, one before each byte
        // and one at the end: "ab" gives 0, 6, 12.
        for (size_t i = 0; i <= request.text.size(); ++i) out.advances.push_back(advance_ * float(i));
        out.row_starts.push_back(0);
        return out;
    }
    // Texts in the order measure() got them. editbox_advances() adds nothing here, so the size
    // counts font string measurements alone.
    std::vector<std::string> asked;

private:
    float advance_;
    float line_;
};

// A model with one frame and font strings on it, each with an id.
struct TextModel {
    // Must stay declared before `frame`, whose initializer already creates a frame in this model's
    // arena.
    model::Model model;
    widget::FrameHandle frame = model.arena.create(widget::FrameKind::Frame, std::nullopt, std::nullopt);

    // Passing nullopt leaves the text unset, which is a different case from an empty string. The
    // region_id call is made for its effect: id() dereferences the lookup unchecked and needs the
    // id to exist by then.
    widget::RegionHandle add(std::optional<std::string> text) {
        const auto region = *model.arena.create_region(frame, widget::region_kind::font_string, widget::draw_layer::artwork, 0);
        model.region_data[region].text = std::move(text);
        model.region_id(region);
        return region;
    }
    ids::ScriptId id(widget::RegionHandle region) const { return *model.region_id_of(region); }
};

// "beta" is created before "alpha", so the expected order cannot come from sorting by text or by
// name.
TEST(MeasureHost, OnlyStaleNonEmptyTextIsAskedForInHandleOrder) {
    TextModel m;
    const auto second = m.add("beta");
    const auto empty = m.add("");
    const auto none = m.add(std::nullopt);
    const auto first = m.add("alpha");
    (void)empty;
    (void)none;
    // This region has text that is not empty, so having text is not enough to be asked for.
    const auto texture = *m.model.arena.create_region(m.frame, widget::region_kind::texture, 0, 0);
    m.model.region_data[texture].text = "not a font string";

    // No list yet: every text region is looked at.
    auto pending = measure::fontstrings_needing_measure(m.model);
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].region, m.id(second));
    EXPECT_EQ(pending[0].request.text, "beta");
    EXPECT_EQ(pending[1].region, m.id(first));
    // The list is present again and names the two until they are measured.
    ASSERT_TRUE(m.model.stale_measures.has_value());
    EXPECT_EQ(m.model.stale_measures->size(), 2u);

    // Stored answers make them current; a listed but current region is not asked again.
    std::vector<measure::MeasureRow> rows;
    // Each row hands back the key that came with the request. That stored key is what later tells
    // a current measurement from a stale one.
    for (const auto& item : pending) rows.push_back({item.region, 10, 12, 10, item.key});
    measure::set_measured_text(m.model, rows);
    EXPECT_FALSE(measure::stale_measure_key(m.model, first));
    // Being listed only makes a region a candidate. Its key is still compared, so two listings of
    // a current region lead to no request.
    m.model.touch_measure(first);
    m.model.touch_measure(first);
    EXPECT_TRUE(measure::fontstrings_needing_measure(m.model).empty());

    // A text change makes it stale again; listed twice, asked for once.
    m.model.region_data[first].text = "gamma";
    // The text was written straight into the region data, so the stored key no longer fits it. The
    // touch_measure calls below then name the region in the list, which is present by now and so
    // limits what is looked at.
    EXPECT_TRUE(measure::stale_measure_key(m.model, first));
    m.model.touch_measure(first);
    m.model.touch_measure(first);
    pending = measure::fontstrings_needing_measure(m.model);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].request.text, "gamma");
}

TEST(MeasureHost, StoringComparesSizesBitForBit) {
    // NaN is unequal to itself, so a plain float comparison would see a change on every store.
    // Zero and negative zero are the opposite case: equal as floats, different in their bits.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::optional<std::array<float, 3>> before;  // width, height, unwrapped
        std::array<float, 3> row;
        // Added to the key 5 that the earlier measurement holds, so a row arrives with key 5 or 6.
        uint64_t key_change;
        bool touches;
    };
    // Width and height alone decide whether the layout epoch moves. In the third case the key goes
    // from 5 to 6 and the unwrapped width from 10 to 40; both are stored, yet the epoch stays.
    const Case cases[] = {
        {"first measurement", std::nullopt, {10, 12, 10}, 0, true},
        {"same size again", std::array{10.0f, 12.0f, 10.0f}, {10, 12, 10}, 0, false},
        {"only key and unwrapped width", std::array{10.0f, 12.0f, 10.0f}, {10, 12, 40}, 1, false},
        {"negative zero replaces zero", std::array{0.0f, 12.0f, 0.0f}, {-0.0f, 12, 0}, 0, true},
        {"height changes", std::array{10.0f, 12.0f, 10.0f}, {10, 14, 10}, 0, true},
        {"the same NaN", std::array{nan, 12.0f, 0.0f}, {nan, 12, 0}, 0, false},
    };
    for (const Case& c : cases) {
        TextModel m;
        const auto region = m.add("text");
        if (c.before) m.model.region_data[region].measured = types::TextMeasurement{5, (*c.before)[0], (*c.before)[1], (*c.before)[2]};
        m.model.touched_ids.emplace();
        const uint64_t epoch = m.model.layout_epoch;
        const measure::MeasureRow row{m.id(region), c.row[0], c.row[1], c.row[2], 5 + c.key_change};
        measure::set_measured_text(m.model, std::span(&row, 1));
        EXPECT_EQ(m.model.layout_epoch != epoch, c.touches) << c.what;
        const auto& stored = *m.model.region_data[region].measured;
        EXPECT_EQ(stored.key, 5 + c.key_change) << c.what;
        // Compared as bits because a float EXPECT_EQ would fail on the NaN row and would let a
        // stored 0 pass for -0.
        EXPECT_EQ(std::bit_cast<uint32_t>(stored.width), std::bit_cast<uint32_t>(c.row[0])) << c.what;
        EXPECT_EQ(std::bit_cast<uint32_t>(stored.unwrapped_width), std::bit_cast<uint32_t>(c.row[2])) << c.what;
    }
}

TEST(MeasureHost, RowsForGoneRegionsAreSkipped) {
    TextModel m;
    const auto kept = m.add("kept");
    const auto gone = m.add("gone");
    const auto bare = m.add("bare");
    // Taken while the region still has its id, since id() must not be called on a region without
    // one.
    const ids::ScriptId gone_id = m.id(gone);
    m.model.forget_region(gone);
    m.model.arena.destroy_region(gone);
    m.model.region_data.erase(gone);
    // Unlike `gone`, this region stays in the arena and keeps its id; only its data is missing.
    // Storing must then skip the row and not create a fresh entry, which the contains() check
    // below would show.
    m.model.region_data.erase(bare);
    // The one good row comes last, so a bad row has to be skipped without ending the loop.
    const measure::SizedRow rows[] = {
        {gone_id, 1, 1, 1}, {m.id(bare), 2, 2, 2}, {0, 3, 3, 3}, {999999, 4, 4, 4}, {m.id(kept), 30, 12, 7}};
    measure::set_measured_text_unwrapped(m.model, rows);
    EXPECT_FALSE(m.model.region_data.contains(bare));
    // A sized row has no unwrapped width of its own: {id, 30, 12, 7} is stored as key 7, size 30
    // by 12, with the width 30 used again as the unwrapped width.
    EXPECT_EQ(m.model.region_data[kept].measured, (types::TextMeasurement{7, 30, 12, 30}));
}

TEST(MeasureHost, InvalidatingDropsMeasurementsAndRemeasuresBoxesAndLines) {
    TextModel m;
    const auto region = m.add("text");
    m.model.region_data[region].measured = types::TextMeasurement{1, 2, 3, 4};
    // Both lists are made present first, so that finding them absent at the end is the work of the
    // invalidation.
    m.model.stale_measures.emplace();
    m.model.touched_ids.emplace();
    const auto log = m.model.arena.create(widget::FrameKind::ScrollingMessageFrame, std::nullopt, std::nullopt);
    const auto box = m.model.arena.create(widget::FrameKind::EditBox, std::nullopt, std::nullopt);
    auto* lines = std::get_if<widget::kinds::ScrollingMessageState>(&m.model.arena.frame_mut(log)->state);
    ASSERT_NE(lines, nullptr);
    lines->lines.push_back({.text = "one", .measure_key = 7});
    lines->lines.push_back({.text = "two", .measure_key = 9});
    auto* edit = std::get_if<widget::kinds::EditBoxState>(&m.model.arena.frame_mut(box)->state);
    ASSERT_NE(edit, nullptr);
    edit->text = "ab";
    edit->advances = {0, 6, 12};
    edit->advances_key = 41;
    // Checked beforehand so that the later failure of advances_valid() can only come from the
    // invalidation. Two bytes of text go with three offsets.
    ASSERT_TRUE(edit->advances_valid());
    const uint64_t epoch = m.model.layout_epoch;

    measure::invalidate_text_measures(m.model);
    EXPECT_FALSE(edit->advances_valid());
    // Keys are moved on by one and not reset: 41 becomes 42 here, and the lines' 7 and 9 become 8
    // and 10. Whatever was worked out under the old key no longer matches.
    EXPECT_EQ(edit->advances_key, 42u);
    EXPECT_FALSE(m.model.region_data[region].measured.has_value());
    EXPECT_EQ(lines->lines[0].measure_key, 8u);
    EXPECT_EQ(lines->lines[1].measure_key, 10u);
    // An absent list means that every text region is looked at next time, which is needed once all
    // measurements are dropped.
    EXPECT_FALSE(m.model.stale_measures.has_value());
    EXPECT_FALSE(m.model.touched_ids.has_value());
    EXPECT_GT(m.model.layout_epoch, epoch);
}

TEST(MeasureHost, ResolveAndMeasureRunsOneOrTwoPasses) {
    auto host = UiScript::create();
    ASSERT_TRUE(host) << host.error().message;
    widget::RegionHandle text{};
    {
        // The borrow of the model ends with this block, before the host is called again.
        model::ModelMut model = host->model_mut();
        const auto frame = model->arena.create(widget::FrameKind::Frame, std::nullopt, std::nullopt);
        text = *model->arena.create_region(frame, widget::region_kind::font_string, widget::draw_layer::artwork, 0);
        model->region_data[text].text = "hello";
        model->region_id(text);
    }
    // The result is a copy, since the deduced return type drops references. Nothing points into
    // the model after the temporary borrow ends.
    auto measured = [&] { return host->model_mut()->region_data[text].measured; };
    // Passes past the epoch gate (a pass whose inputs did not change resolves nothing, but still runs).
    auto solves = [&] { return host->layout_gate_walks(); };

    // Without a measurer: one pass, nothing measured.
    host->invalidate_text_measures();
    // The counter runs on through the whole test, so each step compares against a reading taken
    // just before it.
    uint64_t before = solves();
    host->resolve_and_measure();
    EXPECT_EQ(solves() - before, 1u);
    EXPECT_FALSE(measured().has_value());

    auto measurer = std::make_shared<FixedAdvanceMeasure>();
    host->set_text_measurer(measurer);
    host->invalidate_text_measures();  // so that neither pass below is gated
    before = solves();
    host->resolve_and_measure();  // "hello" is stale: two passes
    // Storing a first size moves the layout epoch, and that lets the second pass through the gate
    // as well.
    EXPECT_EQ(solves() - before, 2u);
    EXPECT_EQ(measurer->asked, std::vector<std::string>{"hello"});
    ASSERT_TRUE(measured().has_value());
    EXPECT_EQ(measured()->width, 30.0f);
    EXPECT_EQ(measured()->height, 12.0f);

    before = solves();
    host->resolve_and_measure();  // nothing stale: one pass, no measuring
    EXPECT_EQ(solves() - before, 0u);  // and the epoch did not move, so the pass was gated
    EXPECT_EQ(measurer->asked.size(), 1u);
    // The measurer is still installed after the passes, so one call to set_text_measurer serves
    // any number of them.
    EXPECT_EQ(host->model_mut()->text_measurer, measurer);
}

// Measures while the model is free: it reads the host and installs another measurer meanwhile.
class ReentrantMeasure final : public measure::TextMeasure {
public:
    UiScript* host = nullptr;
    std::shared_ptr<measure::TextMeasure> replacement;
    bool saw_font_object = false;
    measure::TextSize measure(const types::MeasureRequest&) override {
        saw_font_object = host->has_font_object("anything");  // would abort if the model were held
        // Replaces the very measurer that is running. The test keeps its own shared_ptr to this
        // object, so it stays alive until the call returns.
        host->set_text_measurer(replacement);
        return {4, 4, 4};
    }
    measure::EditBoxAdvances editbox_advances(const types::EditBoxAdvanceRequest&) override { return {{0}, {0}, 0}; }
};

TEST(MeasureHost, AMeasurerInstalledWhileMeasuringGivesWay) {
    auto host = UiScript::create();
    ASSERT_TRUE(host) << host.error().message;
    {
        model::ModelMut model = host->model_mut();
        const auto frame = model->arena.create(widget::FrameKind::Frame, std::nullopt, std::nullopt);
        const auto text = *model->arena.create_region(frame, widget::region_kind::font_string, widget::draw_layer::artwork, 0);
        model->region_data[text].text = "x";
        model->region_id(text);
    }
    auto measurer = std::make_shared<ReentrantMeasure>();
    measurer->host = &*host;
    measurer->replacement = std::make_shared<FixedAdvanceMeasure>();
    host->set_text_measurer(measurer);
    host->resolve_and_measure();
    // False because no font object was registered under that name. What matters is that the query
    // could be answered during measuring.
    EXPECT_FALSE(measurer->saw_font_object);
    // The measurer that did the work is the one left installed; the replacement set during the
    // call is dropped.
    EXPECT_EQ(host->model_mut()->text_measurer, measurer);
}

TEST(MeasureHost, FontObjectsAreFoundInAnyCaseAndPublishedUnderTheGivenName) {
    auto host = UiScript::create();
    ASSERT_TRUE(host) << host.error().message;
    font::FontObject normal;
    normal.font = "Fonts\\FRIZQT__.TTF";
    normal.height = 12;
    host->register_font_object("GameFontNormal", normal);
    for (const char* name : {"GameFontNormal", "gamefontnormal", "GAMEFONTNORMAL"}) EXPECT_TRUE(host->has_font_object(name)) << name;
    EXPECT_FALSE(host->has_font_object("GameFontNormalSmall"));
    EXPECT_EQ(host->font_object("gameFONTnormal"), normal);
    // Host lookups ignore case, but the Lua global exists only under the spelling given at
    // registration, so the lower-case name is nil.
    EXPECT_EQ(host->eval_string("return type(GameFontNormal) .. ',' .. type(gamefontnormal)").value_or("?"), "table,nil");
    // Index 0 of the published table holds the registered name; rawget reads it without going
    // through a metatable.
    EXPECT_EQ(host->eval_string("return rawget(GameFontNormal, 0)").value_or("?"), "GameFontNormal");

    font::FontObject large = normal;
    large.height = 16;
    // The same name in other letters replaces the entry, so the height becomes 16 under the old
    // spelling too and the map keeps one element.
    host->register_font_object("GAMEFONTNORMAL", large);
    EXPECT_EQ(host->font_object("GameFontNormal"), large);
    EXPECT_EQ(host->model_mut()->font_objects.size(), 1u);
    // Only ASCII letters fold.
    EXPECT_EQ(font::font_key("Ab\xC3\x89z_9"), "ab\xC3\x89z_9");
}

TEST(MeasureHost, ForcingAFullResolveGivesUpNaming) {
    auto host = UiScript::create();
    ASSERT_TRUE(host) << host.error().message;
    // Gets the first resolve out of the way, so that the counter read next starts from a settled
    // layout.
    host->resolve_layout();
    const uint64_t before = host->layout_solves();
    host->resolve_layout();
    EXPECT_EQ(host->layout_solves(), before);  // the epoch gate
    host->force_full_layout_resolve();
    // An absent set means that changes are no longer named one by one, so the next resolve cannot
    // limit itself to named ids. It adds one solve although nothing in the model was edited.
    EXPECT_FALSE(host->model_mut()->touched_ids.has_value());
    host->resolve_layout();
    EXPECT_EQ(host->layout_solves(), before + 1);
}

}  // namespace
}  // namespace quarnel_ui::script::testing

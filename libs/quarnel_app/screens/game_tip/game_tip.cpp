/*
 * Picks the tip for a loading screen and writes it, coloured, into the one node marked for it. The
 * list is read once at start-up and the setting follows its cvars; drive_game_tip then acts only
 * in a frame where the loading screen has left a cue, which it consumes. It records the choice in
 * GameTips::current, moves the setting on by one and fills the node from that record, turning the
 * tip's markup into coloured runs.
 */
#include "quarnel_app/screens/game_tip/game_tip.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "quarnel_app/session/char_select/roster.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/screens/glue/widgets.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/interface_tables.hpp"
#include "quarnel_ui/markup.hpp"

namespace quarnel_app::game_tip {

namespace {

namespace markup = quarnel_ui::markup;

// Takes red, green and blue from the low three bytes and ignores the top one, so a coded run is
// opaque: 0xFFFF8000 gives 1.0, 0.502 and 0 before the srgb conversion.
glm::vec4 tip_colour_of(uint32_t argb) {
    const auto channel = [argb](int shift) { return float((argb >> shift) & 0xFFu) / 255.0f; };
    return glue::widgets::srgb(channel(16), channel(8), channel(0), 1.0f);
}

// What the loading screen's cue asks of the tip this frame.
enum class TipRequest : uint8_t { Choose, TakeAway, Nothing };

// The cue is an optional bool: empty means nothing to do, true that the tip goes, false that one
// is wanted. Reading it also clears it, so a cue is acted on once.
TipRequest take_request(engine::Option<engine::ResMut<loading_screen::LoadingScreen>>& screen) {
    if (!screen) return TipRequest::Nothing;
    if (!(*screen).get().transition) return TipRequest::Nothing;
    const bool dropped = *(*screen).edit().transition;
    (*screen).edit().transition.reset();
    return dropped ? TipRequest::TakeAway : TipRequest::Choose;
}

// A character who never entered the world (level 0 in the list) sees the opening cinematic, not a tip.
bool fresh_character(const char_select::Roster* roster) {
    if (!roster) return false;
    const auto* character = roster->selected_character();
    return character && character->level == 0;
}

}  // namespace

glm::vec4 default_span_colour() { return glue::widgets::srgb(200.0f / 255, 200.0f / 255, 200.0f / 255, 215.0f / 255); }

// Gathers text in one open run and closes it at each colour code. Text A, a colour start, B, a
// colour end and C give grey A, coloured B and grey C. A colour end goes back to grey, not to the
// colour before, so colours do not nest.
std::vector<TipSpan> spans(std::string_view text) {
    std::vector<TipSpan> out;
    const glm::vec4 grey = default_span_colour();
    TipSpan run{{}, grey};
    const auto close = [&] {
        if (!run.text.empty()) out.push_back(run);
        run.text.clear();
    };
    for (const markup::Token& t : markup::Tokens(text)) {
        switch (t.kind) {
            case markup::TokenKind::ColorStart:
                close();
                run.colour = tip_colour_of(t.value);
                break;
            case markup::TokenKind::ColorEnd:
                close();
                run.colour = grey;
                break;
            case markup::TokenKind::LineBreak: run.text.push_back('\n'); break;
            case markup::TokenKind::LiteralBar: run.text.push_back('|'); break;
            case markup::TokenKind::LinkOpen:
            case markup::TokenKind::LinkClose: break;
            case markup::TokenKind::Char: run.text.append(text.substr(t.position, t.length)); break;
        }
    }
    // No code follows the last run, so it has to be closed here or the tail of the tip would be
    // lost.
    close();
    if (!out.empty()) {
        std::string& last = out.back().text;
        while (!last.empty() && last.back() == '\n') last.pop_back();
    }
    // A last run that held only line feeds is empty after the trimming and goes here; the run
    // before it keeps its own line feeds.
    std::erase_if(out, [](const TipSpan& s) { return s.text.empty(); });
    return out;
}

// "+3.9" gives 3, "-2.5" gives -2, "12x" and an empty text give 0, and "inf" gives the largest
// value.
int64_t tip_index_of(std::string_view value) {
    std::string_view v = cvars::trim(value);
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    double number = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), number);
    if (v.empty() || end != v.data() + v.size()) return 0;
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max(), kMin = std::numeric_limits<int64_t>::min();
    if (ec == std::errc::result_out_of_range) {
        // Too large for a double reads as infinite; too small (1e-400) as zero.
        const double outside = std::strtod(std::string(v).c_str(), nullptr);
        if (std::abs(outside) < 1.0) return 0;
        return outside < 0 ? kMin : kMax;
    }
    if (ec != std::errc{} || std::isnan(number)) return 0;
    const double whole = std::trunc(number);
    // The bound is 2 to the 63rd, since the largest int64_t has no exact double. Both checks must
    // precede the cast, which is undefined outside the range; the lower bound itself fits, hence
    // the strict comparison.
    if (whole >= 9223372036854775808.0) return kMax;
    if (whole < -9223372036854775808.0) return kMin;
    return int64_t(whole);
}

// With five tips, 4 stays 4, while 5 and -1 give 0. An empty list also gives 0, which is no valid
// index, so the caller rules that out first.
size_t chosen_index(int64_t tip, size_t count) {
    // Read unsigned, a negative index lies past any list and gives the first tip too.
    return uint64_t(tip) < uint64_t(count) ? size_t(tip) : 0;
}

float logical_height(const engine::platform::Window* window) {
    if (!window) return kHeightWithoutWindow;
    return window->logical().y;
}

void on_cvar(engine::Trigger<cvars::CvarChanged> change, engine::ResMut<GameTipSetting> setting) {
    const auto& c = change.event();
    if (c.is("gameTip")) setting.edit().tip = tip_index_of(c.value);
    else if (c.is("showGameTips")) setting.edit().show = c.flag();
}

void load_game_tips(engine::ResMut<GameTips> tips, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    if (!assets || !(*assets)->chain) return;
    auto read = quarnel_formats::game_tips::load_game_tips(*(*assets)->chain);
    if (!read) {
        engine::log::warn("GameTips.dbc unavailable — loading screens carry no tip: {}", read.error());
        return;
    }
    engine::log::info("loading screen: {} game tips", read->size());
    tips.edit().tips = std::move(*read);
}

void drive_game_tip(engine::Option<engine::ResMut<loading_screen::LoadingScreen>> screen,
                    engine::ResMut<GameTips> tips, engine::ResMut<GameTipSetting> setting,
                    engine::Option<engine::ResMut<cvars::Cvars>> cvars,
                    engine::Option<engine::Res<char_select::Roster>> roster,
                    engine::Query<const engine::platform::Window&> windows, TipNodes nodes) {
    const TipRequest request = take_request(screen);
    if (request == TipRequest::Nothing) return;

    std::optional<size_t> chosen;
    if (request == TipRequest::TakeAway) {
        tips.edit().current.reset();
    } else if (fresh_character(roster ? &(*roster).get() : nullptr)) {
        // The setting is left alone, so the rotation keeps its place.
        tips.edit().current.reset();
    } else if (setting.get().show && !tips.get().tips.empty()) {
        const size_t count = tips.get().tips.size();
        // The stored index may run one past the end and wraps only when next used: with three
        // tips, a setting of 2 shows the last tip and stores 3, and the next entry reads 3 as 0
        // and stores 1.
        const size_t index = chosen_index(setting.get().tip, count);
        tips.edit().current = tips.get().tips[index];
        setting.edit().tip = int64_t(index) + 1;
        if (cvars) (void)(*cvars).edit().set("gameTip", fmt::format("{}", index + 1));
        chosen = index;
    } else {
        tips.edit().current.reset();
    }

    // Checked after the choice, so the rotation moves on even when there is no single node to draw
    // in.
    if (nodes.count() != 1) {
        engine::log::warn("loading screen: the tip node is missing — no tip can draw");
        return;
    }
    auto [node, text, font, shadow, visibility] = *nodes.single();
    const std::optional<std::string>& current = tips.get().current;
    const auto hide = [&] {
        visibility.set_if_neq(engine::Visibility::Hidden);
        text.set_if_neq(engine::Text{});
    };
    if (!current) {
        hide();
        return;
    }

    const engine::platform::Window* window = nullptr;
    for (auto [first] : windows) {
        window = &first;
        break;
    }
    const float height = logical_height(window);
    // Works on a copy, so the fields not set here keep their values and the node is written only
    // if something differs.
    engine::Node placed = node.get();
    placed.position = engine::PositionType::Absolute;
    placed.left = engine::Val::percent(kTipLeft);
    placed.bottom = engine::Val::percent(kTipBottom);
    placed.width = engine::Val::percent(kTipWidth);
    node.set_if_neq(placed);
    engine::TextFont tip_font = font.get();
    tip_font.font = std::string(kTipFont);
    // At a height of 768 the font size is 13.824 and the shadow below is offset by 1.024 across
    // and 0.768 down.
    tip_font.font_size = height * kFontPerHeight;
    font.set_if_neq(tip_font);
    shadow.set_if_neq(engine::TextShadow{{height * 4.0f / 3.0f * kShadowPerHeight, height * kShadowPerHeight},
                                         {0.0f, 0.0f, 0.0f, 1.0f}});
    visibility.set_if_neq(engine::Visibility::Inherited);

    const std::vector<TipSpan> runs = spans(*current);
    // A tip made only of codes or line feeds leaves no runs, and the node made visible above is
    // hidden again.
    if (runs.empty()) {
        hide();
    } else {
        // The node's text holds every run in order, each in its own colour, in the node's font.
        engine::Text shown;
        for (const TipSpan& r : runs) shown.spans.push_back(engine::TextSpan{r.text, r.colour});
        text.set_if_neq(shown);
    }
    if (chosen) engine::log::info("loading screen: tip {} of {} on screen", *chosen, tips.get().tips.size());
}

}  // namespace quarnel_app::game_tip

// The use probe: each new frame the render probe found is hovered, left- and right-clicked and
// dragged a little at the centre of one of its quads; what the addon's handlers raise meanwhile is
// its finding.
#include <algorithm>
#include <cstddef>
#include <unordered_set>

#include "quarnel_app/tools/addon_harness/probe.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::addon_harness::use_probe {

using quarnel_ui::widget::FrameHandle;

namespace {

// Both the type check and pcall matter: an addon may have replaced the tooltip or its Hide, and
// the probe's own call must not raise an error then.
constexpr std::string_view HIDE_TOOLTIP_LUA =
    "if GameTooltip and type(GameTooltip.Hide) == 'function' then pcall(GameTooltip.Hide, GameTooltip) end";

void click(UiScript& host, float x, float y, std::string_view button) {
    host.mouse_button(x, y, button, true);
    host.mouse_button(x, y, button, false);
    host.resolve();
}

}  // namespace

// Works in two stages: the frames are chosen by hit tests before any input is sent, so that what a
// click opens or hides cannot change the choice; then each one is driven in turn. The report gets
// the errors the host gained during the second stage.
UseReport measure_use(UiScript& host, const RenderBaseline& baseline, const FramePoints& points) {
    (void)host.run(HIDE_TOOLTIP_LUA);
    host.resolve();

    std::unordered_set<FrameHandle> met;
    std::unordered_set<FrameHandle> chosen_set;
    FramePoints chosen;
    for (const FramePoint& entry : points) {
        // Only the first point of a frame is tried, even when that point turns out to hit another
        // frame.
        if (!met.insert(entry.frame).second) continue;
        const auto hit = host.hit_test_frame(entry.x, entry.y);
        // The frame that is hit counts, not the one the point was listed for. Frames of the
        // baseline are left out, and two points that hit the same frame give one probe.
        if (!hit || baseline.frames.contains(*hit) || !chosen_set.insert(*hit).second) continue;
        chosen.push_back({*hit, entry.x, entry.y});
    }

    UseReport report;
    // Counted before the cut to MAX_PROBED, so candidates above probed shows that some were left
    // out.
    report.candidates = chosen.size();
    if (chosen.size() > MAX_PROBED) chosen.resize(MAX_PROBED);
    report.probed = chosen.size();
    // Frames without a name are skipped, so this list can be shorter than probed.
    for (const FramePoint& kept : chosen)
        if (auto name = host.frame_name(kept.frame.index, kept.frame.generation)) report.frames.push_back(std::move(*name));

    const size_t before = host.errors().size();
    for (const auto& [frame, x, y] : chosen) {
        host.mouse_move(x, y);
        host.resolve();
        click(host, x, y, "LeftButton");
        click(host, x, y, "RightButton");
        host.mouse_button(x, y, "LeftButton", true);
        // The move comes while the button is down, and the release at the new place: pressed at x
        // = 100, released at 105.
        host.mouse_move(x + 5, y);
        host.mouse_button(x + 5, y, "LeftButton", false);
        host.resolve();
    }
    host.mouse_move(-10000, -10000);
    const Texts after = host.errors();
    // With 3 errors before and 5 after, the last two are taken. The min keeps the start within the
    // list should it have become shorter, which gives no errors.
    report.errors.assign(after.begin() + std::ptrdiff_t(std::min(before, after.size())), after.end());
    return report;
}

}  // namespace quarnel_app::addon_harness::use_probe

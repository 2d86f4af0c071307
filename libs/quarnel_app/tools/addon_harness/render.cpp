// The render probe: after a few stock things an addon likes to decorate are put on screen (the
// backpack, action button 1 with a running cooldown, the tooltip), every quad drawn into a target
// that did not exist before the addon loaded is counted, by whether it lands in a frame of its own
// or in a frame the interface already had.
#include <cstddef>
#include <optional>
#include <set>

#include "quarnel_app/tools/addon_harness/probe.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/action/state.hpp"
#include "quarnel_ui/script/container/state.hpp"
#include "quarnel_ui/script/extract.hpp"

namespace quarnel_app::addon_harness {

using quarnel_ui::widget::FrameHandle;

RenderBaseline RenderBaseline::of(const UiScript& host) {
    RenderBaseline baseline;
    for (const auto& target : host.live_targets()) {
        baseline.targets.insert(target);
        if (const auto* frame = std::get_if<FrameHandle>(&target)) baseline.frames.insert(*frame);
    }
    return baseline;
}

namespace render {
namespace {

// Every call guarded: a missing stock function or its error is not the addon's.
constexpr std::string_view RENDER_PROBE_LUA = R"lua(
local function try(f, ...) if type(f) == 'function' then pcall(f, ...) end end
try(OpenBackpack)
if ActionButton1 then
  this = ActionButton1
  try(ActionButton_Update)
end
if ActionButton1Cooldown and type(CooldownFrame_SetTimer) == 'function' then
  try(function() CooldownFrame_SetTimer(ActionButton1Cooldown, GetTime(), 30, 1) end)
end
if GameTooltip and UIParent then
  try(function()
    GameTooltip:SetOwner(UIParent, "ANCHOR_NONE")
    GameTooltip:SetText("quarnel render probe")
    GameTooltip:Show()
  end)
end
this = nil
)lua";

// Frame trees are shallow; the bound only keeps a corrupt parent chain from looping.
constexpr size_t MAX_PARENT_WALK = 4096;

// True when a quad of `frame` belongs to a frame the interface already had below its top level.
bool lands_in_existing_frame(const UiScript& host, const RenderBaseline& baseline, FrameHandle frame) {
    if (baseline.frames.empty()) return false;
    if (baseline.frames.contains(frame)) return true;
    std::optional<FrameHandle> up = host.frame_parent(frame.index, frame.generation);
    for (size_t steps = 0; up && steps < MAX_PARENT_WALK; ++steps) {
        if (baseline.frames.contains(*up)) return host.frame_parent(up->index, up->generation).has_value();
        up = host.frame_parent(up->index, up->generation);
    }
    return false;
}

void seat_probe_state(UiScript& host) {
    namespace action = quarnel_ui::script::action;
    action::ActionSlot slot;
    slot.texture = "Interface\\Icons\\Spell_Nature_Lightning";
    slot.id = 403;
    host.set_action(1, slot);
    action::ActionState state;  // no cooldown, no range answer, every flag clear
    state.usable = true;
    host.set_action_state(1, state);
    quarnel_ui::script::container::ContainerState backpack;
    backpack.size = 16;
    backpack.name = "Backpack";
    host.set_container(0, backpack);
}

}  // namespace

std::pair<RenderReport, FramePoints> measure_render(UiScript& host, const RenderBaseline& baseline) {
    seat_probe_state(host);
    (void)host.run(RENDER_PROBE_LUA);
    for (int i = 0; i < 10; ++i) host.tick(0.1f);
    host.resolve();

    RenderReport report;
    FramePoints points;
    NameSet owners;
    for (const auto& quad : host.extract()) {
        if (std::holds_alternative<quarnel_ui::script::types::quad::Frame>(quad.content)) continue;
        if (baseline.targets.contains(quad.target)) continue;
        const auto frame = host.target_frame(quad.target);
        if (!frame) continue;
        if (lands_in_existing_frame(host, baseline, *frame))
            ++report.in_existing_frames;
        else
            ++report.in_new_frames;
        // A quad without a resolved rectangle has no point to aim the use probe at.
        if (quad.rect)
            points.push_back({*frame, (quad.rect->left + quad.rect->right) / 2, (quad.rect->bottom + quad.rect->top) / 2});
        if (auto owner = host.target_owner_name(quad.target)) owners.insert(std::move(*owner));
    }
    report.owners.assign(owners.begin(), owners.end());
    return {std::move(report), std::move(points)};
}

}  // namespace render
}  // namespace quarnel_app::addon_harness

/*
 * Turns the environment switches into clip distances and sample counts, and keeps the world camera
 * in step with them. ViewPlugin stores ViewDistance and registers two Update systems, one writing
 * its near clip into perspective projections, the other refreshing the camera's global pose.
 * MsaaSupportPlugin works in the later finish step, because it needs RenderCaps; it intersects the
 * sample counts of three formats and lowers the stored setting to fit. Text that does not parse
 * falls back to a default instead of failing.
 */
#include "quarnel_world/view.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/core/switches.hpp"
#include "engine/assets/assets.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/image.hpp"
#include "engine/render/gpu/device.hpp"
#include "engine/render/plugin.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_world/schedule.hpp"

namespace quarnel_world::view {

namespace {

constexpr engine::log::Target kTarget{"quarnel_world::view"};

// An unsigned 32-bit decimal: optional "+", then digits only, no overflow.
std::optional<uint32_t> parse_u32(std::string_view s) {
    // from_chars accepts no leading plus, so one is removed here; a minus makes the parse fail.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    uint32_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The end pointer must reach the end of the text, so "4x" is refused rather than read as 4.
    if (ec != std::errc{} || p != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<float> parse_f32(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+') return std::nullopt;
    float v = 0;
    // from_chars also reads "inf" and "nan" as floats, so a caller has to deal with both.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || p != s.data() + s.size()) return std::nullopt;
    return v;
}

void stamp_near_clip(engine::Res<ViewDistance> distance,
                     engine::Query<engine::Mut<engine::Projection>, engine::With<WorldCamera>> cameras) {
    for (auto [projection] : cameras) {
        auto* p = std::get_if<engine::Perspective>(&projection.get().p);
        if (!p) continue;
        const float near = distance->near_clip;
        // edit() is reached only when the value differs, so a camera that already has this near
        // clip is left unwritten; view_scene_changed watches for changed projections.
        if (p->near == near) continue;
        std::get<engine::Perspective>(projection.edit().p).near = near;
    }
}

// A camera without a parent has a global pose equal to its local one, so a plain conversion is
// enough. A child would need its parent's pose too and is left out by the ChildOf filter.
void publish_camera_pose(engine::Query<const engine::Transform&, engine::Mut<engine::GlobalTransform>,
                                       engine::With<WorldCamera>, engine::Without<engine::ChildOf>>
                             cameras) {
    for (auto [local, global] : cameras) global.set_if_neq(engine::GlobalTransform::from(local));
}

}  // namespace

float far_clip_from_env() {
    auto text = engine::switches::farclip.var();
    if (!text) return 350;
    auto v = parse_f32(*text);
    // NaN needs its own test because clamp would return it unchanged. Infinity is clamped: "inf"
    // gives 777, "100" gives 177 and "abc" gives 350.
    if (!v || std::isnan(*v)) return 350;
    return std::clamp(*v, 177.0f, 777.0f);
}

ViewDistance::ViewDistance() : far_clip(far_clip_from_env()) {}

void ViewDistance::set_nearclip(float value) {
    // NaN compares false with both bounds and would come through max and min unchanged.
    if (std::isnan(value)) return;
    near_clip = std::min(std::max(value, 0.01f), 0.33f);
}

// Unset means 1 here but 4 in msaa_from_env. The count need not be a power of two: "3" stays 3
// until apply_sample_counts lowers it.
uint32_t msaa_setting_from_env() {
    auto text = engine::switches::msaa.var();
    if (!text || *text == "off") return 1;
    auto v = parse_u32(*text);
    if (!v) return 1;
    return std::clamp<uint32_t>(*v, 1, 16);
}

MsaaSetting::MsaaSetting() : samples(msaa_setting_from_env()) {}

uint32_t MsaaFormats::clamp(uint32_t requested) const {
    if (counts.empty()) return requested;
    return clamp_to_supported(requested, counts);
}

uint32_t clamp_to_supported(uint32_t requested, const std::vector<uint32_t>& counts) {
    // Zero stands for "nothing fits" and becomes 1 at the end. With counts 1, 2, 4 a request for 3
    // gives 2; the order of the list does not matter.
    uint32_t best = 0;
    for (uint32_t c : counts)
        if (c <= requested) best = std::max(best, c);
    return best ? best : 1;
}

std::vector<uint32_t> supported_sample_counts(const engine::gpu::Caps& caps, engine::gpu::Format color,
                                              engine::gpu::Format depth, engine::gpu::Format srgb) {
    const auto a = caps.samples(color), b = caps.samples(depth), c = caps.samples(srgb);
    auto has = [](const std::vector<uint32_t>& l, uint32_t n) { return std::find(l.begin(), l.end(), n) != l.end(); };
    // 1 is entered without asking the caps, so the list is never empty. If colour and sRGB offer
    // 2, 4, 8 but depth only 2, 4, the result is 1, 2, 4.
    std::vector<uint32_t> out{1};
    for (uint32_t n = 2; n <= 16; n *= 2)
        if (has(a, n) && has(b, n) && has(c, n)) out.push_back(n);
    return out;
}

uint32_t msaa_from_env() {
    auto text = engine::switches::msaa.var();
    if (!text) return 4;
    if (*text == "0" || *text == "1" || *text == "off") return 1;
    if (*text == "2") return 2;
    if (*text == "8") {
        engine::log::warn(kTarget,
                          "msaa: 8x is not guaranteed for the Rgba16Float colour target on every GPU \u2014 using 4x");
        return 4;
    }
    // Any other text, such as "16" or "+2", also ends here, without a warning.
    return 4;
}

void apply_sample_counts(std::vector<uint32_t> counts, MsaaFormats& formats, MsaaSetting* setting) {
    // The list is stored before the clamp below, which reads it. Without a setting this store is
    // the whole effect.
    formats.counts = std::move(counts);
    if (!setting) return;
    const uint32_t r = setting->samples, c = formats.clamp(r);
    const std::string list = fmt::format("[{}]", fmt::join(formats.counts, ", "));
    if (c == r) {
        engine::log::debug(kTarget, "msaa: {}x accepted (this GPU offers {})", r, list);
    } else {
        engine::log::warn(kTarget, "msaa: this GPU does not offer {}x \u2014 using {}x (it offers {})", r, c, list);
        setting->samples = c;
    }
}

void MsaaSupportPlugin::finish(engine::App& app) {
    auto& w = app.world();
    const auto* caps = w.res<engine::render::RenderCaps>();
    if (!caps) return;
    using engine::gpu::Format;
    auto counts = supported_sample_counts(caps->caps, Format::RGBA16F, Format::Depth32F, Format::RGBA8Srgb);
    // Inserted first so that the res_mut lookup on the next line finds a MsaaFormats to
    // dereference.
    w.insert_resource(MsaaFormats{});
    apply_sample_counts(std::move(counts), *w.res_mut<MsaaFormats>(), w.res_mut<MsaaSetting>());
}

void ViewPlugin::build(engine::App& app) {
    app.world().init_resource<ViewDistance>();
    app.add_systems(engine::Update, engine::system<&stamp_near_clip>());
    // Running after the Input stage publishes the pose that input produced in the same update;
    // systems that need it can order themselves after CameraPoseSet.
    app.add_systems(engine::Update, engine::system<&publish_camera_pose>()
                                        .in_set(CameraPoseSet)
                                        .after(schedule::WorldStage::Input));
}

std::optional<glm::uvec2> camera_viewport_size(const engine::Camera& camera, const engine::Assets<engine::Image>* images,
                                               std::optional<glm::uvec2> window_size) {
    if (camera.viewport) return camera.viewport->size;
    if (camera.target.kind == engine::RenderTarget::ToImage) {
        const engine::Image* img = images ? images->get(camera.target.image.id()) : nullptr;
        // An image target that cannot be found gives no size; falling back to the window would
        // report the size of a different surface.
        if (!img) return std::nullopt;
        return img->size();
    }
    return window_size;
}

}  // namespace quarnel_world::view

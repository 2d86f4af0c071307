/*
 * Builds the stock interface in a script host: the core's files, then its load status, then its
 * key binding commands, with the embedded layer and the first positioning calls added by
 * load_default_ui. A failed step does not stop that walk; problem texts are gathered in the order
 * of the steps and returned to the caller. The loading functions come in pairs, a short form that
 * passes the archive reader and a long form that takes one. A separate function fits the
 * screen-covering frames to a new screen size.
 */
#include "quarnel_app/interface/ui_script/manifest/manifest.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/interface/ui_script/addons/walk.hpp"
#include "quarnel_app/interface/ui_script/reference_ui/reference_ui.hpp"
#include "quarnel_ui/bindings_xml.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/addon_load/bindings.hpp"
#include "quarnel_ui/source.hpp"

namespace quarnel_app::ui_script::manifest {

namespace manifest_detail {

namespace status = quarnel_ui::status;

// The owner the core's binding commands are registered under.
constexpr std::string_view kCoreOwner = "FrameXML";

// Called without a check, so a core that lacks the function shows up as an error; the resize
// variant below tests for it first.
constexpr std::string_view kBootstrapChunk = "UIParent_ManageFramePositions()";
constexpr std::string_view kBuffLayoutChunk =
    "if BuffButtons_UpdatePositions then BuffButtons_UpdatePositions() end";
constexpr std::string_view kManageIfPresentChunk =
    "if UIParent_ManageFramePositions then UIParent_ManageFramePositions() end";

// The served game's screen-covering frames follow the screen: the world blackout covers it (with
// room to spare on screens narrower than 4:3, whose picture the world scales up), and on screens
// wider than 4:3 the letterbox bars share what a picture half as high as the screen is wide
// leaves free.
constexpr std::string_view kFullScreenReseatChunk = R"lua(
local width, height = GetScreenWidth(), GetScreenHeight()
if BlackoutWorld then
    local w, h = width, height
    if width / height < 4 / 3 then
        w = w * 1.25
        h = h * 1.25
    end
    BlackoutWorld:SetWidth(w)
    BlackoutWorld:SetHeight(h)
end
if UpperBlackBar and LowerBlackBar then
    local barWidth, barHeight = 1024, 128
    if width / height > 4 / 3 then
        local desired = width / 2
        if desired > height then desired = height end
        barWidth = width
        barHeight = (height - desired) / 2
    end
    UpperBlackBar:SetWidth(barWidth)
    UpperBlackBar:SetHeight(barHeight)
    LowerBlackBar:SetWidth(barWidth)
    LowerBlackBar:SetHeight(barHeight)
end
)lua";

// The view points into the vector and copies nothing, so the bytes must outlive it.
std::string_view text_of(const std::vector<uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace manifest_detail

Problems load_core(quarnel_ui::script::UiScript& host) { return load_core(host, addons::archive_reader()); }

Problems load_core(quarnel_ui::script::UiScript& host, const addons::ArchiveReader& archives) {
    const std::optional<addons::Addon> core = reference_ui::core(archives);
    if (!core) return load_core_missing(host, archives);
    quarnel_ui::status::Status status;
    Problems problems = addons::load_files_under(*core, host, core->prefix(), core->toc.files(), status, archives);
    for (std::string& problem : close_core(host, std::move(status), archives)) problems.push_back(std::move(problem));
    return problems;
}

Problems close_core(quarnel_ui::script::UiScript& host, quarnel_ui::status::Status status) {
    return close_core(host, std::move(status), addons::archive_reader());
}

Problems close_core(quarnel_ui::script::UiScript& host, quarnel_ui::status::Status status,
                    const addons::ArchiveReader& archives) {
    namespace status_ns = manifest_detail::status;
    const std::string banner = status_ns::toc_banner(reference_ui::kCoreManifestPath);
    const bool debug = host.framexml_debug();
    status_ns::Status unit;
    // Closes the collected status under the manifest's banner into a fresh one, which is what the
    // host receives; the old one is used up.
    std::move(status).close_into(unit, debug, banner);
    host.report_load_status(std::move(unit));
    return load_core_bindings(host, archives);
}

Problems load_core_bindings(quarnel_ui::script::UiScript& host) {
    return load_core_bindings(host, addons::archive_reader());
}

Problems load_core_bindings(quarnel_ui::script::UiScript& host, const addons::ArchiveReader& archives) {
    const std::optional<std::vector<uint8_t>> bytes = archives ? archives(kCoreBindingsPath) : std::nullopt;
    // A missing bindings file is only warned about and yields no problem, while one that does not
    // parse is logged, reported to the host and returned.
    if (!bytes) {
        engine::log::warn("ui_script: {} is not in the patch chain — no key binding has a command", kCoreBindingsPath);
        return {};
    }
    auto parsed = quarnel_ui::bindings_xml::parse(quarnel_ui::source::decode(manifest_detail::text_of(*bytes)));
    if (!parsed) {
        std::string problem = fmt::format("{}: {}", kCoreBindingsPath, parsed.error().message());
        engine::log::error("ui_script: {}", problem);
        host.report_load_failure(problem);
        return {std::move(problem)};
    }
    // Counted before the move on the next line, since the list is not to be read after it.
    const size_t count = parsed->size();
    quarnel_ui::script::addon::register_addon_bindings(host, manifest_detail::kCoreOwner, std::move(*parsed));
    engine::log::info("bindings: {} commands registered from {}", count, kCoreBindingsPath);
    return {};
}

Problems load_core_missing(quarnel_ui::script::UiScript& host) {
    return load_core_missing(host, addons::archive_reader());
}

Problems load_core_missing(quarnel_ui::script::UiScript& host, const addons::ArchiveReader& archives) {
    namespace status_ns = manifest_detail::status;
    std::string problem = fmt::format("{}: not found — the stock interface is not built", reference_ui::kCoreManifestPath);
    engine::log::error("ui_script: {}", problem);
    host.report_load_failure(problem);
    status_ns::Status missing;
    missing.report(status_ns::file_failure_level, status_ns::missing(reference_ui::kCoreManifestPath, false));
    host.report_load_status(std::move(missing));
    Problems problems{std::move(problem)};
    // The bindings file is read on its own, so its commands can be registered even when the
    // manifest is absent.
    for (std::string& more : load_core_bindings(host, archives)) problems.push_back(std::move(more));
    return problems;
}

Problems bootstrap_positions(quarnel_ui::script::UiScript& host) {
    // A failure here returns at once and the buff layout is not tried. That second call is guarded
    // in the script, so a core without the function passes quietly.
    if (auto ran = host.run(manifest_detail::kBootstrapChunk); !ran) {
        engine::log::error("ui_script: managed-positions bootstrap: {}", ran.error().message);
        return {fmt::format("managed-positions bootstrap: {}", ran.error().message)};
    }
    if (auto ran = host.run(manifest_detail::kBuffLayoutChunk); !ran) {
        engine::log::error("ui_script: buff-duration layout: {}", ran.error().message);
        return {fmt::format("buff-duration layout: {}", ran.error().message)};
    }
    return {};
}

void on_screen_resized(quarnel_ui::script::UiScript& host) {
    // A failing manager is the core's own report to make; the re-seat still runs.
    (void)host.run(manifest_detail::kManageIfPresentChunk);
    // On 1280x1024, narrower than 4:3, the blackout grows to 1600x1280 and the bars are set to
    // 1024x128. On 1920x1080 the blackout is 1920x1080 and the picture 960 high, so each bar is
    // 1920 wide and (1080 - 960) / 2 = 60 high. Beyond 2:1 the picture height is capped at the
    // screen's and the bars shrink to 0.
    if (auto ran = host.run(manifest_detail::kFullScreenReseatChunk); !ran)
        engine::log::error("ui_script: full-screen quad re-seat: {}", ran.error().message);
}

Problems load_default_ui(quarnel_ui::script::UiScript& host) { return load_default_ui(host, addons::archive_reader()); }

Problems load_default_ui(quarnel_ui::script::UiScript& host, const addons::ArchiveReader& archives) {
    const auto pairs = cvars::registered_pairs();
    // Settings are registered before the first file runs, so that scripts can read them while
    // loading.
    host.register_cvars(pairs);
    // No path returns between this and the pop below, so the suppression stays balanced after
    // failed steps too.
    host.push_sound_suppression();
    Problems problems = load_core(host, archives);
    const addons::Addon layer = addons::Addon::layer();
    for (std::string& problem : layer.load_files(host, layer.toc.files())) problems.push_back(std::move(problem));
    for (std::string& problem : bootstrap_positions(host)) problems.push_back(std::move(problem));
    host.pop_sound_suppression();
    // Read after the positioning calls, so that errors raised by handlers during them can be
    // included.
    for (const std::string& error : host.errors())
        problems.push_back(fmt::format("a handler raised during the load walk: {}", error));
    return problems;
}

}  // namespace quarnel_app::ui_script::manifest

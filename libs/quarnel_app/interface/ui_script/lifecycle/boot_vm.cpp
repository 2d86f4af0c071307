/*
 * Builds script interpreters for the game side and gives the boot one its string and emote-token
 * globals. A build creates the interpreter, sets its clock and asset lookups, then runs Lua text
 * read through the patch chain in WorldAssets, and installs the result last. A failed creation
 * ends the build, while a failed text load is only logged, so the interpreter is installed even
 * with globals absent. Both loads check one known global after running, because a script can run
 * without error and still not define what is needed.
 */
#include "quarnel_app/interface/ui_script/lifecycle/boot_vm.hpp"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/local_state.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/interface/ui_script/reference_ui/probes.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_bytes/debug_form.hpp"
#include "quarnel_formats/chain.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/strings.hpp"

namespace quarnel_app::ui_script::lifecycle {

namespace {

// The optional text in debug form: None, or Some and the text between double quotes.
std::string boot_vm_debug_text(const std::optional<std::string>& text) {
    std::string out;
    quarnel_bytes::debug_form::optional(out, text,
                                        [](std::string& o, const std::string& t) { o += fmt::format("{:?}", t); });
    return out;
}

// Cuts blanks at both ends. Carriage return is among them, so lines of a CRLF text match as well,
// although the caller splits on line feeds alone.
std::string_view boot_vm_trim(std::string_view s) {
    constexpr std::string_view blanks = " \t\r\n\v\f";
    const size_t first = s.find_first_not_of(blanks);
    // A line of blanks only has no first character to keep; going on with npos would make substr
    // throw.
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// Strips the expected pieces from the front, then the back, and tests what remains. For
// EMOTE87_TOKEN = "SIT"; the digits are 87 and the rest is SIT. Spacing must match exactly and the
// closing semicolon is required, so a line with a trailing comment is refused.
bool boot_vm_is_token_line(std::string_view line) {
    constexpr std::string_view head = "EMOTE";
    constexpr std::string_view middle = "_TOKEN = \"";
    if (!line.starts_with(head)) return false;
    line.remove_prefix(head.size());
    size_t digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
    if (digits == 0) return false;
    line.remove_prefix(digits);
    if (!line.starts_with(middle)) return false;
    line.remove_prefix(middle.size());
    if (!line.ends_with("\";")) return false;
    line.remove_suffix(2);
    // An empty value such as EMOTE1_TOKEN = ""; gets this far and is refused here.
    if (line.empty()) return false;
    for (char c : line)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

std::string boot_vm_text(const std::vector<uint8_t>& bytes) {
    return quarnel_ui::script::binding_abi::lossy_utf8(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

EmoteTokenLines emote_token_lines(std::string_view text) {
    EmoteTokenLines out;
    size_t at = 0;
    // The bound includes text.size(), where find and substr are still valid. For "A\nB" the starts
    // are 0 and 2, then 4 ends the loop; a final line feed only yields one empty line, which does
    // not match.
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = boot_vm_trim(text.substr(at, end - at));
        if (boot_vm_is_token_line(line)) {
            if (out.count != 0) out.chunk += '\n';
            out.chunk += line;
            ++out.count;
        }
        at = end + 1;
    }
    return out;
}

std::optional<quarnel_ui::script::UiScript> new_vm(engine::World& world) {
    auto vm = quarnel_ui::script::UiScript::create();
    if (!vm) {
        engine::log::error("ui_script: VM init failed: {}", vm.error().message);
        // With nothing left installed, the staged entry load finds no interpreter to take and
        // gives up with a warning.
        drop_installed(world);
        return std::nullopt;
    }

    if (const auto* time = world.res<engine::RealTime>()) {
        const double now = time->elapsed_secs_f64();
        vm->set_now(now);
        // UiClock pairs the script time with the steady-clock instant it belongs to, falling back
        // to the present when no update has happened yet.
        world.insert_resource(UiClock{now, time->last_update().value_or(std::chrono::steady_clock::now())});
    } else {
        vm->set_now(0.0);
    }

    std::optional<std::filesystem::path> loose_root;
    if (auto home = local_state::home()) loose_root = *home / "AddOns";
    if (auto* assets = world.res_mut<quarnel_assets::WorldAssets>()) {
        assets->set_loose_addon_root(loose_root);
        reference_ui::install_addon_asset_resolvers(*vm, {assets->chain, loose_root});
    }

    engine::log::info("ui_script: new VM, session {}", vm->session());
    return std::move(*vm);
}

void load_global_strings(engine::World& world, quarnel_ui::script::UiScript& vm) {
    const auto* assets = world.res<quarnel_assets::WorldAssets>();
    if (assets == nullptr || !assets->chain) {
        engine::log::warn("ui_script: no patch chain — GlobalStrings absent, error lines will be empty");
        return;
    }
    auto bytes = assets->chain->read_file("Interface\\FrameXML\\GlobalStrings.lua");
    if (!bytes) {
        engine::log::error("ui_script: GlobalStrings.lua read failed — error lines will be empty: {}", bytes.error());
        return;
    }
    if (auto ran = vm.run(boot_vm_text(*bytes)); !ran) {
        engine::log::error("ui_script: GlobalStrings.lua failed to run: {}", ran.error().message);
        return;
    }
    // SPELL_FAILED_NO_AMMO stands for the whole table: unset or empty counts as a failed load even
    // though the script ran.
    const auto sentinel = quarnel_ui::strings::global(vm.lua(), "SPELL_FAILED_NO_AMMO");
    if (sentinel && !sentinel->empty())
        engine::log::info("ui_script: GlobalStrings loaded");
    else
        engine::log::error("ui_script: GlobalStrings sentinel missing ({}) — error lines broken",
                           boot_vm_debug_text(sentinel));
}

void load_emote_tokens(engine::World& world, quarnel_ui::script::UiScript& vm) {
    const auto* assets = world.res<quarnel_assets::WorldAssets>();
    if (assets == nullptr || !assets->chain) return;
    auto bytes = assets->chain->read_file("Interface\\FrameXML\\ChatFrame.lua");
    if (!bytes) {
        engine::log::error("ui_script: ChatFrame.lua read failed — emote commands will be dead: {}", bytes.error());
        return;
    }
    // Only the matching assignments are run, not the rest of ChatFrame.lua, so none of its other
    // code executes here.
    const EmoteTokenLines tokens = emote_token_lines(boot_vm_text(*bytes));
    if (auto ran = vm.run(tokens.chunk); !ran) {
        engine::log::error("ui_script: emote token table failed to run: {}", ran.error().message);
        return;
    }
    const auto sentinel = quarnel_ui::strings::global(vm.lua(), "EMOTE87_TOKEN");
    // An unset global is an empty optional, which compares unequal to "SIT" and so takes the error
    // branch too.
    if (sentinel == "SIT")
        engine::log::info("ui_script: {} emote tokens loaded", tokens.count);
    else
        engine::log::error("ui_script: emote token sentinel is {}, not \"SIT\" ({} lines) — emote slash commands are broken",
                           boot_vm_debug_text(sentinel), tokens.count);
}

void install_boot_vm(engine::World& world) {
    auto vm = new_vm(world);
    if (!vm) return;
    load_global_strings(world, *vm);
    load_emote_tokens(world, *vm);
    install_vm(world, std::move(*vm));
}

void unpark_boot_vm(engine::World& world) {
    auto parked = world.remove_resource<ParkedBootVm>();
    // The parking resource is already out of the world here; if it held no interpreter, the
    // installed one stays.
    if (parked && parked->vm) install_vm(world, std::move(*parked->vm));
}

void setup_script(engine::World& world) { install_boot_vm(world); }

}  // namespace quarnel_app::ui_script::lifecycle

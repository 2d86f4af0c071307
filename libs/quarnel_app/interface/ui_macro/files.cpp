/*
 * Macro lists travel from two text files into the interface and back. load_macros finds the
 * entered character, derives both paths, reads each list and pushes the pair into the interface;
 * save_dirty_macros later takes the edited lists and writes them to the paths that the load left
 * in MacroFiles. That resource also carries the interface session and the unreadable marks, which
 * decide whether a save may go ahead and whether an old file must first be moved aside.
 * load_icon_catalog stands apart from this path and fills the icon chooser from the archives.
 */
#include "quarnel_app/interface/ui_macro/files.hpp"

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "engine/core/error.hpp"
#include "engine/core/log.hpp"
#include "engine/core/utf8.hpp"
#include "quarnel_app/session/char_select/roster.hpp"
#include "quarnel_app/interface/ui_macro/store.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/interface_tables.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_macro {

namespace files_detail {

// Far more than any folder holds; past it the file stays where it is, unwritten.
constexpr int kAsideTries = 100;

}  // namespace files_detail

std::optional<Identity> identity(const char_select::Roster& roster) { return char_select::entered_identity(roster); }

MacroPaths macro_paths(const Identity& who) {
    const std::optional<local_state::Path> home = local_state::home();
    // Without a home both paths stay empty, and read_list and save_list then return at once, so
    // macros last only as long as the interface holds them.
    if (!home) return {};
    const local_state::Path folder = *home / "macros";
    return MacroPaths{folder / "account.txt",
                      folder / fmt::format("{}-{}.txt", local_state::file_token(who.realm),
                                           local_state::file_token(who.character))};
}

std::vector<MacroView> read_list(MacroFile& file) {
    // Cleared before any early return, because the mark must describe the path set now; one left
    // from another character's file would make the next save move a good file aside.
    file.unreadable = false;
    if (!file.path) return {};
    const auto bytes = local_state::read(*file.path);
    if (!bytes) {
        // A file whose folder is missing or is no folder does not exist either.
        if (bytes.error() == std::errc::no_such_file_or_directory || bytes.error() == std::errc::not_a_directory)
            return {};
        engine::log::warn("ui_macro: reading {}: {}", file.path->string(), bytes.error().message());
        file.unreadable = true;
        return {};
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    // One bad byte rejects the whole file. The mark then makes save_list keep the original bytes
    // instead of replacing them.
    if (!engine::utf8::valid(text)) {
        engine::log::warn("ui_macro: reading {}: {}", file.path->string(), "the text is not valid UTF-8");
        file.unreadable = true;
        return {};
    }
    return store::parse(text);
}

std::expected<local_state::Path, std::error_code> set_aside(const local_state::Path& path) {
    for (int n = 1; n <= files_detail::kAsideTries; ++n) {
        local_state::Path aside = path;
        // Path += extends the file name, where / would add a folder level: account.txt becomes
        // account.txt.unreadable, and on the second try account.txt.unreadable.2.
        aside += n == 1 ? std::string(".unreadable") : fmt::format(".unreadable.{}", n);
        std::error_code ec;
        // The link itself is examined, so a dangling link counts as taken. The probe is needed
        // because a POSIX rename silently replaces an existing target, here an earlier kept copy.
        const bool taken = std::filesystem::symlink_status(aside, ec).type() != std::filesystem::file_type::not_found;
        // A free name may also be reported through ec as a missing file, which is the wanted
        // outcome; after other errors it is unknown whether the name is free, so the search stops.
        if (ec && ec != std::errc::no_such_file_or_directory) return std::unexpected(ec);
        if (taken) continue;
        std::filesystem::rename(path, aside, ec);
        if (ec) return std::unexpected(ec);
        return aside;
    }
    return std::unexpected(std::make_error_code(std::errc::file_exists));
}

void save_list(MacroFile& file, const std::vector<MacroView>& macros) {
    if (!file.path) return;
    const local_state::Path& path = *file.path;
    // Writing over a file the load could not read would erase every macro it held for one stray
    // byte, so it is kept beside the new file; while it cannot be moved nothing replaces it.
    if (file.unreadable) {
        const auto aside = set_aside(path);
        if (!aside) {
            engine::log::warn("ui_macro: saving {}: the unreadable file could not be moved aside, so it is left "
                              "unwritten: {}",
                              path.string(), aside.error().message());
            return;
        }
        engine::log::warn("ui_macro: {} could not be read; it is kept as {} and a new file is written",
                          path.string(), aside->string());
        // Cleared only once the move has succeeded, so the next save writes over the new file
        // instead of setting that aside too.
        file.unreadable = false;
    }
    const std::string text = store::write(macros);
    const auto written =
        local_state::write_atomic_bytes(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    if (!written) engine::log::warn("ui_macro: saving {}: {}", path.string(), written.error().message());
}

void load_macros(engine::Option<engine::NonSendMut<Host>> host, engine::Option<engine::Res<char_select::Roster>> roster,
                 engine::ResMut<MacroFiles> files) {
    if (!host || !roster) return;
    const std::optional<Identity> who = identity((*roster).get());
    if (!who) return;
    Host& vm = (*host).bypass_change_detection();
    // A different session number means another interface, so the lists are read again even for the
    // same character. Within one session only a change of character gets past the second test.
    if (files.get().vm_session != vm.session()) {
        files.edit().vm_session = vm.session();
        files.edit().loaded.reset();
    } else if (files.get().loaded == who) {
        return;
    }
    MacroFiles& f = files.edit();
    const MacroPaths paths = macro_paths(*who);
    f.account.path = paths.account;
    f.character.path = paths.character;
    // Set even when a file was absent or unreadable, so that later edits are saved; it is the
    // unreadable mark that protects such a file in save_list.
    f.loaded = who;
    quarnel_ui::script::macros::MacroState state;
    state.account = read_list(f.account);
    state.character = read_list(f.character);
    engine::log::info("ui_macro: {} account + {} character macros for {} on {}", state.account.size(),
                      state.character.size(), who->character, who->realm);
    vm.set_macros(std::move(state));
    vm.fire_event("UPDATE_MACROS", {});
}

void save_dirty_macros(engine::Option<engine::NonSendMut<Host>> host, engine::ResMut<MacroFiles> files) {
    if (!host) return;
    Host& vm = (*host).bypass_change_detection();
    if (!vm.take_macros_dirty()) return;
    const auto [account, character] = vm.macros();
    // Fired ahead of the test below, so an edit is announced whether or not it reaches the files.
    vm.fire_event("UPDATE_MACROS", {});
    // Lists this interface never received from the files are not what the files hold: writing
    // them would erase the stored macros.
    if (!files.get().loaded || files.get().vm_session != vm.session()) {
        engine::log::debug("ui_macro: macro edits of an interface that has not loaded the macro files are not saved");
        return;
    }
    MacroFiles& f = files.edit();
    // Nothing above tells which list was edited, so both files are written. An unreadable file is
    // therefore moved aside even when the edit was to the other list.
    save_list(f.account, account);
    save_list(f.character, character);
}

void load_icon_catalog(engine::Option<engine::NonSendMut<Host>> host,
                       engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets,
                       engine::Local<ui_script::VmMemo<bool>> listed) {
    if (!host || !assets) return;
    Host& vm = (*host).bypass_change_detection();
    // Claimed only after the assets are known to be there; claiming first would let a pass without
    // them use up this interface's one attempt.
    if (!listed->claim(vm)) return;
    const std::shared_ptr<const quarnel_formats::chain::Chain> chain = (*assets)->chain;
    // Starting from an error lets a missing chain and a failed listing share the branch below.
    engine::Result<std::vector<std::string>> icons = engine::fail("no archives are open");
    if (chain) icons = quarnel_formats::macro_icons::load_macro_icons(*chain);
    if (!icons) {
        engine::log::error("ui_macro: no Interface\\Icons\\ listing — the chooser is empty: {}",
                           icons.error().to_string());
        return;
    }
    engine::log::info("ui_macro: {} macro icons in the chooser", icons->size());
    vm.set_macro_icons(std::move(*icons));
}

}  // namespace quarnel_app::ui_macro

// The two macro files of the character in the world: the account-wide one shared by everything
// played from this per-user folder ("macros/account.txt") and the character's own
// ("macros/<realm>-<character>.txt"). They are read into the interface when a character enters the
// world or the interface is rebuilt, written back whenever the interface reports an edit, and the
// icon chooser is filled from the game archives once per interface.
//
// A file that exists but cannot be read is never written over: before the first save of its list
// it is moved aside to "<name>.unreadable", so an edit cannot erase what it held.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <system_error>
#include <vector>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/character_identity.hpp"
#include "quarnel_app/session/local_state.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_ui/script/macros/state.hpp"

namespace quarnel_ui::script {
class UiScript;
}
namespace quarnel_app::char_select {
struct Roster;
}
namespace quarnel_assets {
struct WorldAssets;
}

namespace quarnel_app::ui_macro {

using Host = quarnel_ui::script::UiScript;
using Identity = quarnel_app::CharacterIdentity;
using MacroView = quarnel_ui::script::macros::MacroView;

// The character that entered the world (the roster's pending login) as (realm, character); the
// realm is "Realm" when the roster holds none. None when no login is pending or the list lacks it.
// Every per-character file of the program is named after it.
std::optional<Identity> identity(const char_select::Roster& roster);

struct MacroFile {
    std::optional<local_state::Path> path;  // none without a per-user folder or before the first load
    // The last load found the file but could not read it; it is moved aside before it is written.
    bool unreadable = false;
};

struct MacroFiles {
    MacroFile account;
    MacroFile character;
    std::optional<Identity> loaded;  // the character whose lists the interface holds
    uint64_t vm_session = 0;         // the interface the lists were pushed into
};

// The two places for a character; both none without a per-user folder.
struct MacroPaths {
    std::optional<local_state::Path> account, character;
};
MacroPaths macro_paths(const Identity& who);

// The list a file holds: empty when there is no path or no file; a file that cannot be read (or is
// not UTF-8) warns, reads as empty and is marked unreadable.
std::vector<MacroView> read_list(MacroFile& file);
// Writes the list atomically; a file marked unreadable is moved aside first (a failure to do so
// warns and leaves it unwritten, still marked).
void save_list(MacroFile& file, const std::vector<MacroView>& macros);
// Renames the file to the first free "<name>.unreadable", "<name>.unreadable.2", ...; the new path.
std::expected<local_state::Path, std::error_code> set_aside(const local_state::Path& path);

// ---- the systems ---------------------------------------------------------------------------------
void load_macros(engine::Option<engine::NonSendMut<Host>> host, engine::Option<engine::Res<char_select::Roster>> roster,
                 engine::ResMut<MacroFiles> files);
void save_dirty_macros(engine::Option<engine::NonSendMut<Host>> host, engine::ResMut<MacroFiles> files);
void load_icon_catalog(engine::Option<engine::NonSendMut<Host>> host,
                       engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets,
                       engine::Local<ui_script::VmMemo<bool>> listed);

}  // namespace quarnel_app::ui_macro

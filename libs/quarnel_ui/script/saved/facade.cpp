// UiScript's saved-variables operations.

#include <algorithm>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/host/budget.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/saved/saved.hpp"
#include "quarnel_ui/script/model/slot_name.hpp"

namespace quarnel_ui::script {

void saved::hold_saved_file(lua_State* L, const std::filesystem::path& path) {
    model::ModelMut model = model::borrow_mut(L);
    std::vector<std::filesystem::path>& held = model->held_saved_files;
    // Paths compare element by element without normalisation, so "a/b" and "a/./b" would be held
    // as two entries; a lookup must spell the path the same way.
    if (std::find(held.begin(), held.end(), path) == held.end()) held.push_back(path);
}

void UiScript::hold_saved_file(const std::filesystem::path& path) { saved::hold_saved_file(lua(), path); }

bool UiScript::saved_file_held(const std::filesystem::path& path) const {
    const model::ModelRef model = model::host_borrow(lua());
    const std::vector<std::filesystem::path>& held = model->held_saved_files;
    return std::find(held.begin(), held.end(), path) != held.end();
}

std::vector<std::string> UiScript::saved_variable_names() const { return model::host_borrow(lua())->saved_globals; }

std::string UiScript::saved_variables_bytes() {
    // A copy, taken before any global is read: a metatable lookup may call RegisterForSave, which
    // borrows the model mutably and can grow the list being walked.
    const std::vector<std::string> names = saved_variable_names();
    return saved_variables_bytes_for(names);
}

// A refused name costs only its own statement: with A = 3, the names "A" and "1x" give the text "A
// = 3\n" and a warning naming "1x (not a Lua name)".
std::string UiScript::saved_variables_bytes_for(std::span<const std::string> names) {
    saved::FileText file;
    {
        // A lookup through a metatable on the globals runs script code: the watchdog stops a loop.
        const host::LuaEntry entry(lua());
        file = saved::file_text(lua(), names);
    }
    if (!file.warning.empty()) model_mut()->record_warning(std::move(file.warning));
    // A member of a local is not moved implicitly; without the move the whole text would be
    // copied.
    return std::move(file.text);
}

}  // namespace quarnel_ui::script

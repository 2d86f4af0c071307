/*
 * Keeps the addon list's working copy: installed rows, a store of enable flags, and a table of
 * flags derived from that store. Edits go to the store and then reread rebuilds the table, so
 * check boxes, load verdicts and title colours follow from one source. The current view decides
 * whether those answers concern one character or all of them together. Opening fills this state
 * and closing empties it; writing the store out is left to the caller.
 */
#include "quarnel_app/screens/char_select/addons.hpp"

#include <algorithm>
#include <array>

#include "quarnel_app/session/char_select/roster.hpp"
#include "quarnel_app/screens/glue_strings.hpp"

namespace quarnel_app::char_select::addons {

namespace {

struct StatusText {
    std::string_view token, fallback;
};
// The tokens are verdict reasons without the "ADDON_" prefix, which status_label puts in front to
// form the glue string key.
constexpr std::array<StatusText, 5> kStatusTexts = {{
    {"DISABLED", "Disabled"},
    {"DEP_DISABLED", "Dependency disabled"},
    {"DEP_MISSING", "Dependency missing"},
    {"INTERFACE_VERSION", "Out of date"},
    {"DEP_INTERFACE_VERSION", "Dependency out of date"},
}};

// A function-local static, so any_installed and the test reset share one cached answer that is
// first created on use.
std::optional<bool>& any_installed_answer() {
    static std::optional<bool> answer;
    return answer;
}

}  // namespace

void open_for_roster(AddonsPanel& panel, const Roster& roster) {
    std::vector<std::string> names;
    names.reserve(roster.characters.size());
    // The order matters: a character's position here becomes its column in the table and the index
    // a view selects it by.
    for (const Character& c : roster.characters) names.push_back(c.name);
    panel.open_for(roster.realm ? std::string_view(roster.realm->name) : std::string_view("Realm"), names);
}

void AddonsPanel::open_for(std::string_view realm, const std::vector<std::string>& names) {
    rows = ui_script::addons::installed_rows();
    store = ui_script::addons::EnableStore::load(realm, names);
    characters = names;
    // Has to follow the three assignments above, because reread sizes the table from rows and
    // characters and fills it from the store.
    reread();
    view = AddonsView::all();
    scroll = 0;
    tooltip.reset();
    open = true;
    dirty = true;
}

void AddonsPanel::reread() {
    // One column per character, or a single one for no character when the realm has none.
    enabled.assign(std::max<size_t>(1, characters.size()), std::vector<bool>(rows.size()));
    for (size_t col = 0; col < enabled.size(); ++col) {
        // The lone column of a realm without characters asks the store with no name.
        const std::optional<std::string_view> who =
            col < characters.size() ? std::optional<std::string_view>(characters[col]) : std::nullopt;
        for (size_t a = 0; a < rows.size(); ++a)
            enabled[col][a] = store.enabled_for(rows[a].name, rows[a].default_enabled, who);
    }
    dirty = true;
}

// For all characters a row counts as enabled when at least one column has it. A row or view index
// outside the table reads as disabled.
bool AddonsPanel::effective_enabled(size_t row) const {
    if (!view.is_all()) return view.index < enabled.size() && row < enabled[view.index].size() && enabled[view.index][row];
    return std::ranges::any_of(enabled, [row](const std::vector<bool>& col) { return row < col.size() && col[row]; });
}

BoxState AddonsPanel::box_state(size_t row) const {
    if (!view.is_all()) return effective_enabled(row) ? BoxState::Checked : BoxState::Unchecked;
    // With three characters, 0 enabled gives Unchecked, 3 gives Checked, and 1 or 2 give Partly. A
    // table with a single column can therefore never be Partly.
    const size_t k = size_t(std::ranges::count_if(enabled, [row](const std::vector<bool>& col) { return row < col.size() && col[row]; }));
    if (k == 0) return BoxState::Unchecked;
    return k == enabled.size() ? BoxState::Checked : BoxState::Partly;
}

// Gate rows keep the order of rows, so one index serves both. Their enabled flag comes from the
// current view, which means verdicts can change when the view does.
std::vector<addon_gate::GateRow> AddonsPanel::gate_rows() const {
    std::vector<addon_gate::GateRow> out;
    out.reserve(rows.size());
    for (size_t a = 0; a < rows.size(); ++a)
        out.push_back({rows[a].dependencies, rows[a].name, rows[a].interface_version, effective_enabled(a),
                       rows[a].load_on_demand, false});
    return out;
}

// Builds the whole gate table for a single answer; a loop over the rows is cheaper through
// verdicts().
addon_gate::Verdict AddonsPanel::verdict(size_t row) const {
    return addon_gate::can_load(gate_rows(), row, false, check_version);
}

std::vector<addon_gate::Verdict> AddonsPanel::verdicts() const {
    const std::vector<addon_gate::GateRow> gate = gate_rows();
    std::vector<addon_gate::Verdict> out;
    out.reserve(gate.size());
    for (size_t a = 0; a < gate.size(); ++a) out.push_back(addon_gate::can_load(gate, a, false, check_version));
    return out;
}

glm::vec4 AddonsPanel::title_colour(size_t row) const {
    const addon_gate::Verdict v = verdict(row);
    if (v.loadable()) return kTitleGold;
    // Grey is for the addon's own switch only. Other reasons, DEP_DISABLED among them, come out
    // red.
    if (v.reason == "DISABLED") return kTitleGrey;
    return kTitleRed;
}

std::string AddonsPanel::view_name(const glue_strings::GlueStrings* strings) const {
    if (!view.is_all()) return view.index < characters.size() ? characters[view.index] : std::string("?");
    return strings ? strings->text("ALL", "All") : std::string("All");
}

bool AddonsPanel::any_installed() {
    std::optional<bool>& answer = any_installed_answer();
    if (!answer) answer = !ui_script::addons::installed_rows().empty();
    return *answer;
}

void reset_any_installed_for_tests() { any_installed_answer().reset(); }

// Leaves root and drag alone: the spawned nodes are removed by drive_addons_panel or
// leave_addons_panel, which hold the commands for it.
void AddonsPanel::close() {
    open = false;
    rows.clear();
    characters.clear();
    enabled.clear();
    store = {};
    view = AddonsView::all();
    chooser_open = false;
    tooltip.reset();
    dirty = true;
}

std::optional<std::string_view> AddonsPanel::edited_character() const {
    if (!view.is_all() && view.index < characters.size()) return characters[view.index];
    return std::nullopt;
}

void AddonsPanel::toggle(size_t row) {
    if (row < rows.size()) {
        bool flag;
        if (!view.is_all())
            flag = !(view.index < enabled.size() && row < enabled[view.index].size()) || !enabled[view.index][row];
        else
            flag = box_state(row) == BoxState::Unchecked;
        // With all characters in view, a Partly box counts as on, so the first click switches the
        // addon off for everyone and the next one switches it on.
        store.set(rows[row].name, edited_character(), flag);
    }
    reread();
}

void AddonsPanel::set_all(bool on) {
    const std::optional<std::string_view> who = edited_character();
    for (const ui_script::addons::InstalledAddOn& a : rows) store.set(a.name, who, on);
    // One reread after the loop is enough, as nothing in the loop looks at the table.
    reread();
}

std::string status_label(const glue_strings::GlueStrings* strings, std::string_view token) {
    const std::string key = "ADDON_" + std::string(token);
    auto known = std::ranges::find(kStatusTexts, token, &StatusText::token);
    // An unknown token becomes its own text, so a new reason still shows something. DEP_MISSING
    // looks up "ADDON_DEP_MISSING" and falls back to "Dependency missing".
    const std::string_view fallback = known != kStatusTexts.end() ? known->fallback : token;
    return strings ? strings->text(key, fallback) : std::string(fallback);
}

}  // namespace quarnel_app::char_select::addons

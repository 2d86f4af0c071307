// The state behind the character selection screen's addon list: the installed addons, the realm's
// characters and their enable flags, the derived check-box table, load verdicts, status texts and
// title colours. The panel's widgets and input live elsewhere and work through these operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/ecs/entity.hpp"
#include "quarnel_app/interface/addon_gate.hpp"
#include "quarnel_app/interface/ui_script/addons/discovery.hpp"
#include "quarnel_app/interface/ui_script/addons/enable_store.hpp"

namespace quarnel_app::glue_strings {
struct GlueStrings;
}
namespace quarnel_app::char_select {
struct Roster;
}

namespace quarnel_app::char_select::addons {

// Whose enable states the check boxes show and edit: every character, or one by index.
struct AddonsView {
    enum class Kind : uint8_t { All, Character };
    Kind kind = Kind::All;
    uint32_t index = 0;

    static AddonsView all() { return {}; }
    static AddonsView character(uint32_t i) { return {Kind::Character, i}; }
    [[nodiscard]] bool is_all() const { return kind == Kind::All; }
    bool operator==(const AddonsView&) const = default;
};

enum class BoxState : uint8_t { Unchecked = 0, Checked = 1, Partly = 2 };

enum class TooltipKind : uint8_t { Details, PartlyEnabled };

struct AddonsTooltip {
    TooltipKind kind = TooltipKind::Details;
    uint32_t row = 0;
    engine::Entity entity;
};

inline constexpr glm::vec4 kTitleGold{1.0f, 0.78f, 0.0f, 1.0f};
inline constexpr glm::vec4 kTitleGrey{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr glm::vec4 kTitleRed{1.0f, 0.1f, 0.1f, 1.0f};

// A resource; main thread only.
struct AddonsPanel {
    AddonsView view;
    std::optional<AddonsTooltip> tooltip;
    std::vector<ui_script::addons::InstalledAddOn> rows;
    std::vector<std::string> characters;
    ui_script::addons::EnableStore store;
    // One column per character (a single column for no character), one flag per row.
    std::vector<std::vector<bool>> enabled;
    // While the scroll thumb is dragged: where in the thumb it was grabbed, as a fraction of the band.
    std::optional<float> drag;
    uint32_t scroll = 0;
    std::optional<engine::Entity> root;
    float built_scale = 0.0f;
    bool open = false;
    bool chooser_open = false;
    bool check_version = true;
    bool dirty = false;

    // Scans the AddOns folder and reads the characters' enable files afresh.
    void open_for(std::string_view realm, const std::vector<std::string>& names);
    void reread();
    [[nodiscard]] bool effective_enabled(size_t row) const;
    [[nodiscard]] BoxState box_state(size_t row) const;
    [[nodiscard]] std::vector<addon_gate::GateRow> gate_rows() const;
    [[nodiscard]] addon_gate::Verdict verdict(size_t row) const;
    // Every row's verdict, the gate rows built once: for readers that show all rows.
    [[nodiscard]] std::vector<addon_gate::Verdict> verdicts() const;
    [[nodiscard]] glm::vec4 title_colour(size_t row) const;
    [[nodiscard]] std::string view_name(const glue_strings::GlueStrings* strings) const;
    // Whether any addon is installed: the first answer of the process holds for the whole run.
    [[nodiscard]] static bool any_installed();
    // Empties the panel without saving.
    void close();

    // The edits: each records through the store and rereads.
    void toggle(size_t row);
    void set_all(bool enabled);

private:
    // The character the current view edits; none for every character.
    [[nodiscard]] std::optional<std::string_view> edited_character() const;
};

// Opens the list for the roster's realm ("Realm" without one) and its characters in roster order.
void open_for_roster(AddonsPanel& panel, const Roster& roster);

// The status text of a verdict's reason token: the glue string "ADDON_<token>", else the built-in text.
std::string status_label(const glue_strings::GlueStrings* strings, std::string_view token);

// Lets the next any_installed() scan again.
void reset_any_installed_for_tests();

}  // namespace quarnel_app::char_select::addons

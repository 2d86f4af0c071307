// The game side's feeds of the tooltips and the character sheet: the player's worn slots and combat
// statistics and the reputation rows. None feeds a half-built or absent in-game interface.
//
// Files:
//   plugin     this plug-in and its systems
//   feeds      the conversions and the memos
//   items      feed_char
//   social     feed_reputation
//   skills     the skill tables, skill_rows and feed_skills
//   seat       the interpreter with its memo, and the player's object, every feed starts from
// Systems: Startup load_skill_tables; UiFeed feed_char → feed_reputation →
// feed_skills.
#pragma once

#include <optional>
#include <string>

#include "engine/app/app.hpp"
#include "quarnel_formats/skill_lines.hpp"

namespace engine {
class World;
}

namespace quarnel_app::ui_sheet {

// The worn slots and the combat statistics of the player.
void feed_char(engine::World& world);
// The reputation rows; the interface's at-war, inactive and watch changes go to the server.
void feed_reputation(engine::World& world);
// The installation's skill tables, read once at start-up; empty when the installation lacks them.
struct SkillTables {
    std::optional<quarnel_formats::skill_lines::SkillLineCatalog> catalog;
};
void load_skill_tables(engine::World& world);
// The skill panel's rows; the interface's abandon requests go to the server as unlearn commands.
void feed_skills(engine::World& world);

struct UiSheetPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_sheet::UiSheetPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_sheet

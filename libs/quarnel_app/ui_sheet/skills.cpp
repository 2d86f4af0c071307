// The skill feed: the installation's skill tables, the player's skill slots as the skill panel's
// rows, and the abandon requests as unlearn commands.
#include <cstdint>
#include <string>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/net/io/command.hpp"
#include "quarnel_app/net/io/writer.hpp"
#include "quarnel_app/net/types.hpp"
#include "quarnel_app/ui_sheet/feeds.hpp"
#include "quarnel_app/ui_sheet/plugin.hpp"
#include "quarnel_app/ui_sheet/seat.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/skill_lines.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_sheet {

namespace sheet_skills_detail {

constexpr size_t kSkillSlots = 128;

}  // namespace sheet_skills_detail

SkillsState skill_rows(const ObjectFields& player, const quarnel_formats::skill_lines::SkillLineCatalog* tables) {
    SkillsState state;
    if (!tables) return state;
    const uint8_t race = player.unit_race().value_or(0);
    const uint8_t klass = player.unit_class().value_or(0);
    for (size_t i = 0; i < sheet_skills_detail::kSkillSlots; ++i) {
        const auto slot = player.player_skill(uint8_t(i));
        if (!slot || slot->skill_id == 0) continue;
        const auto* line = tables->line(slot->skill_id);
        if (!line) continue;
        quarnel_ui::script::skills::SkillEntry row;
        row.skill_line_id = slot->skill_id;
        row.name = line->name;
        row.description = line->description;
        row.rank = slot->value;
        row.max_rank = slot->max_value;
        // The temporary bonus word is signed (a debuff lowers it); the permanent one is counted as
        // the skill values are elsewhere.
        row.modifier = int16_t(slot->temp_bonus);
        row.rank_bonus = int32_t(slot->perm_bonus);
        row.category_id = line->category;
        if (const auto* category = tables->category(line->category)) {
            row.category_name = category->name;
            row.category_order = category->sort_order;
        }
        if (const auto rule = tables->race_class(slot->skill_id, race, klass)) {
            row.min_level = rule->min_level;
            row.cost_type = rule->skill_cost_index;
        }
        row.single_rank = tables->mono_value(slot->skill_id, race, klass);
        row.abandonable = tables->abandonable(slot->skill_id, race, klass);
        state.skills.push_back(std::move(row));
    }
    return state;
}

void load_skill_tables(engine::World& world) {
    const auto* assets = world.res<quarnel_assets::WorldAssets>();
    if (!assets || !assets->chain) return;
    auto catalog = quarnel_formats::skill_lines::load_skill_line_catalog(*assets->chain);
    if (!catalog) {
        engine::log::warn("ui_sheet: the skill tables failed to load, the skill panel stays empty: {}",
                          catalog.error().to_string());
        return;
    }
    world.init_resource<SkillTables>().catalog = std::move(*catalog);
}

void feed_skills(engine::World& world) {
    const SheetSeat s = sheet_seat(world);
    if (!s.vm) return;
    // The abandon requests leave whether or not the player's object is here; without a command
    // channel they are dropped (the server keeps its own skills).
    auto* commands = world.res_mut<net::NetCommands>();
    for (const uint32_t line : s.vm->take_skill_abandons())
        if (commands) (void)commands->send(net::ClientCommand::make<net::ClientCommandKind::UnlearnSkill>(line));
    const auto* me = own_store(world);
    if (!me) return;
    const auto* tables = world.res<SkillTables>();
    SkillsState rows = skill_rows(me->fields, tables && tables->catalog ? &*tables->catalog : nullptr);
    if (s.memo->skills == rows) return;
    s.vm->set_skills(rows);
    s.memo->skills = std::move(rows);
}

}  // namespace quarnel_app::ui_sheet

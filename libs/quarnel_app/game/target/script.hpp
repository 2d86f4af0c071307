// The interface scripts' targeting calls (TargetUnit, AssistUnit, AssistByName, TargetLastEnemy,
// TargetByName, the TargetNearest… family, TargetLastTarget, ClearTarget), answered through the
// shared selection operations: the commit and assist of the name search, tab targeting, and the end
// of a selection. The script host queues them; the targeting chain's script step hands them here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/target/by_name.hpp"
#include "quarnel_app/game/target/scan.hpp"
#include "quarnel_app/game/ui_unit/tokens.hpp"

namespace quarnel_app::target::script {

// One unit request of the scripts, with its token or name (none for the last enemy).
struct UnitRequest {
    enum class Kind : uint8_t { TargetUnit, AssistUnit, AssistByName, TargetLastEnemy };
    Kind kind = Kind::TargetUnit;
    std::string text;
};

struct ScriptSelect {
    by_name::SelectCommit commit;  // the selection and the attack seam
    by_name::ByNameScan names;
    scan::TargetScan scan;  // with the tab history and the frame time
    ui_unit::UnitTokens tokens;
    engine::Res<scan::LastEnemy> last_enemy;
    using bundle = engine::Bundle<decltype(commit), decltype(names), decltype(scan), decltype(tokens),
                                  decltype(last_enemy)>;

    void clear_target();
    void target_by_name(std::string_view name, bool exact);
    void target_nearest(scan::ScanSide side, bool reverse);
    void target_last_target();
    void select(const UnitRequest& request);

private:
    // The entity a GUID maps to in the GUID index.
    [[nodiscard]] std::optional<engine::Entity> streamed(uint64_t guid) const;
};

}  // namespace quarnel_app::target::script

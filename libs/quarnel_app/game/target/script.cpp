/*
 * Carries out the scripts' targeting requests by turning a token, a name or a remembered GUID into
 * an entity and passing it to the shared selection operations. Remembered GUIDs go through
 * streamed first, since their objects may have gone; when one has, the selection stays untouched.
 * Requests that resolve to nothing change nothing.
 */
#include "quarnel_app/game/target/script.hpp"

#include "engine/core/log.hpp"
#include "quarnel_app/game/target/scan.hpp"

namespace quarnel_app::target::script {

namespace detail {
const engine::log::Target kLog{"quarnel_app::target::script"};
}

// Empty when the GUID index is absent as well as when it does not know the GUID.
std::optional<engine::Entity> ScriptSelect::streamed(uint64_t guid) const {
    return commit.index ? (*commit.index)->find(guid) : std::nullopt;
}

void ScriptSelect::clear_target() { scan::deselect(commit.selection.edit(), commit.seam, commit.engaged()); }

void ScriptSelect::target_by_name(std::string_view name, bool exact) {
    by_name::target_named(names, commit, name, exact ? by_name::Match::ExactOnly : by_name::Match::PrefixOk);
}

// Shares one TabHistory with the other callers of cycle, so a call for another side also empties
// what earlier presses had recorded.
void ScriptSelect::target_nearest(scan::ScanSide side, bool reverse) {
    const bool engaged = commit.engaged();
    scan::cycle(side, reverse, scan.time->elapsed_secs_f64(), scan, commit.selection.edit(), commit.seam, engaged);
}

void ScriptSelect::target_last_target() {
    const std::optional<uint64_t> previous = commit.selection->previous;
    // With nothing to return to, the current target is dropped, and deselect remembers it. With A
    // selected and no previous target, the first call clears A and the second selects A again if
    // it is still streamed.
    if (!previous) {
        clear_target();
        return;
    }
    if (const auto entity = streamed(*previous)) {
        commit.commit(*entity, *previous);
        return;
    }
    engine::log::info(detail::kLog, "TargetLastTarget: {:#x} is no longer streamed; no-op", *previous);
}

void ScriptSelect::select(const UnitRequest& request) {
    using Kind = UnitRequest::Kind;
    switch (request.kind) {
        case Kind::TargetUnit:
            // Tokens are resolved against the selection as it is now, before the commit changes
            // it. An unresolved token is ignored without a log line.
            if (const auto unit = tokens.resolve(request.text, *commit.selection)) commit.commit(unit->first, unit->second);
            return;
        case Kind::AssistUnit:
            if (const auto unit = tokens.resolve(request.text, *commit.selection))
                commit.assist(unit->first, "AssistUnit");
            else
                engine::log::info(detail::kLog, "assist (AssistUnit): \"{}\" names nothing; silent no-op", request.text);
            return;
        case Kind::AssistByName:
            by_name::assist_named(names, commit, request.text, "AssistByName");
            return;
        case Kind::TargetLastEnemy: {
            // Set by remember_last_enemy, so it can name an object that is no longer selected or
            // no longer present.
            const std::optional<uint64_t> guid = last_enemy->guid;
            if (!guid) {
                engine::log::info(detail::kLog, "TargetLastEnemy: nothing hostile has been targeted yet; no-op");
                return;
            }
            if (const auto entity = streamed(*guid)) commit.commit(*entity, *guid);
            else
                engine::log::info(detail::kLog, "TargetLastEnemy: {:#x} is no longer streamed; target left untouched",
                                  *guid);
            return;
        }
    }
}

}  // namespace quarnel_app::target::script

// The spell tooltip feed: the interface never computes a spell tooltip itself; it names the spells it
// may show (its subjects) and those it asked for without a view (its asks). Each frame the feed builds
// a view for every id that needs one (asked, new, or whose inputs changed) and hands it over; a view
// once sent stays valid in the interface until the feed sends a new one for the same id.
//
// `run_spell_tooltips` is one run against a `SpellTooltipPort` (the installed script host for the
// system, a recording stand-in for tests); `feed_spell_tooltips` is the system (UiFeed).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ecs/fwd.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_app/interface/ui_tooltip/spell_views.hpp"

namespace quarnel_app::ui_trainer {
struct TrainerTooltipSubjects;
}
namespace quarnel_app::ui_spellbook {
struct Talents;
}

namespace quarnel_app::ui_tooltip::spell_feed {

// The optional sources of the spell ids and their texts: without the spell table the feed does
// nothing; the trainer's lists and the talents add subjects.
struct SpellTooltipSources {
    const ui_action::Spells* spells = nullptr;
    const ui_trainer::TrainerTooltipSubjects* trainer_subjects = nullptr;
    const ui_spellbook::Talents* talents = nullptr;

    static SpellTooltipSources of(const engine::World& world);
};

// The interface side of one run, for the player's book (`pet` false) or the pet's.
class SpellTooltipPort {
public:
    virtual ~SpellTooltipPort() = default;
    // The interpreter's session number (a new number is a new or reloaded interface).
    [[nodiscard]] virtual uint64_t session() const = 0;
    // The ids asked for without a view, emptied by the call.
    virtual std::vector<uint32_t> take_asks(bool pet) = 0;
    virtual std::vector<uint32_t> subjects(bool pet) = 0;
    virtual void set_view(bool pet, uint32_t spell_id, SpellTooltipView view) = 0;
    // The interface's global string of that key; none when missing, not text or empty.
    [[nodiscard]] virtual std::optional<std::string> global_text(std::string_view key) const = 0;
};

using SpellFeedState = ui_script::VmMemo<SpellFeedMemory>;

// One run of the feed with `port` standing for the script host.
void run_spell_tooltips(engine::World& world, SpellFeedState& state, SpellTooltipPort& port);

// The system: without an installed script host it does nothing, and the asks stay queued.
void feed_spell_tooltips(engine::World& world, engine::Local<SpellFeedState> state);

}  // namespace quarnel_app::ui_tooltip::spell_feed

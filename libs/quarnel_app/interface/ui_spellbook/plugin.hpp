// The player's spellbook in the application: the skill-line catalog, the book fed into the script
// host, and casting from the book.
//
// Files:
//   plugin                       this plug-in
//   skill_lines (game floor)     the skill-line catalog resource and its start-up loader
//   learned_in_tab (game floor)  the spells learned since the book was last rebuilt
//   book                         the book's tabs, slots, change flags and tab flashes (no world access)
//   feed                         the spellbook feed and its memo
//   cast                         a spell cast asked for by the interface
//   macro_bound                  what each macro casts, for the action bars
//   talents                      the talent tables resource
// Systems, in order: Startup load_skill_lines (after AssetSet); Update feed_spellbook (UnitFeed,
// before CooldownEvents). The script calls reach `cast_spell` from the application frame.
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/app/plugin.hpp"

namespace quarnel_app::ui_spellbook {

struct UiSpellbookPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_spellbook::UiSpellbookPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_spellbook

// The pet's spellbook in the application: the pet tab of the interface's spellbook fed from the pet
// spell list, the autocast switches made from it, and the casts of its spells.
//
// Files:
//   book    the book's slots from the pet's entries and the autocast switch (no world access)
//   feed    the pet book feed and its memo
//   drain   the autocast switches the interface queued and a pet-book cast
//   plugin  this plug-in
// Systems: Update feed_pet_book (UnitFeed, before CooldownEvents); drain_pet_book after UiInput and
// the script calls (TargetUpdate). The script calls reach `cast_pet_spell` through this plug-in.
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/app/plugin.hpp"

namespace quarnel_app::ui_pet_book {

struct UiPetBookPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_pet_book::UiPetBookPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_pet_book

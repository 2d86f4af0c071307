// What each macro casts, as far as the macro's text lets it be told: no spell that could be
// recognised, a spell the spellbook lacks, or a spell the player knows. The action bars draw a
// macro button from the spell it is bound to. The macro module (ui_macro) fills the table whenever
// the macros, the interface or the action bar change.
#pragma once

#include <cstdint>
#include <map>

namespace quarnel_app::ui_spellbook {

struct MacroBinding {
    enum class Kind : uint8_t {
        NoSpell = 0,       // the macro casts no spell that could be recognised
        UnknownSpell = 1,  // a cast line names a spell the spellbook lacks
        Spell = 2,         // the bound spell
    };
    Kind kind = Kind::NoSpell;
    uint32_t spell = 0;  // for Kind::Spell
    bool operator==(const MacroBinding&) const = default;
};

struct MacroBoundSpells {
    std::map<uint32_t, MacroBinding> by_macro;  // by 1-based macro index

    [[nodiscard]] const MacroBinding* find(uint32_t macro) const {
        const auto it = by_macro.find(macro);
        return it == by_macro.end() ? nullptr : &it->second;
    }
};

}  // namespace quarnel_app::ui_spellbook

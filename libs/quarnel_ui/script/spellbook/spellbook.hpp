// The spellbook's Lua functions: the queries of both books, casting from a slot or by name, pet
// autocast toggles, spell pick-up onto the cursor, and the stops and targeting answers.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/spellbook/state.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::spellbook {

// Sets BOOKTYPE_SPELL and BOOKTYPE_PET, then the query and casting functions, in the interface's
// order; the first failure is returned.
Step install(lua_State* L);

// A slot argument and the book type it is read against.
struct SlotArgs {
    uint32_t slot = 0;      // 1 to 1024
    std::string_view book;  // book_spell or book_pet
};

// Reads (slot, bookType) at stack indices 1 and 2. The slot is a number or a decimal text (Unicode
// white space around it allowed); the book a number (the spell book) or a UTF-8 text; slot - 1
// truncated must lie in 0 to 1023. Any failure is "Invalid spell slot in <function>".
std::expected<SlotArgs, LuaError> spell_slot_args(lua_State* L, std::string_view function);

// The spell-book slot a spell text names: "Name" casts its highest rank, "Name(Rank 3)" that rank;
// passive slots are never named. Ties go to the later slot.
std::optional<SpellSlotView> resolve_spell_by_name(const SpellBookState& book, std::string_view text);

// Puts the slot's spell (or, from the pet book, its pet action of type 1 to 7) on an empty cursor
// and queues the cursor's events; false, nothing changed, otherwise.
bool pickup_spell(model::Model& model, const SlotArgs& args);

// The casting side's globals, for `install` to set in its order.
int cast_spell(lua_State* L);
int toggle_spell_autocast(lua_State* L);
int cast_spell_by_name(lua_State* L);
int pickup_spell_fn(lua_State* L);
int spell_stop_casting(lua_State* L);
int spell_is_targeting(lua_State* L);
int spell_can_target_unit(lua_State* L);
int spell_stop_targeting(lua_State* L);

}  // namespace quarnel_ui::script::spellbook

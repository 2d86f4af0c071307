// The model's construction and destruction: the one source that sees every feature's record
// whole, kept apart from the model's own source so that the model does not include every feature.
#include "quarnel_ui/script/model.hpp"

#include <type_traits>
#include <variant>

#include "quarnel_formats/characters/sections.hpp"
#include "quarnel_ui/script/action/state.hpp"
#include "quarnel_ui/script/addon_load/state.hpp"
#include "quarnel_ui/script/auction/state.hpp"
#include "quarnel_ui/script/aura/state.hpp"
#include "quarnel_ui/script/bank/state.hpp"
#include "quarnel_ui/script/battlefield_positions/state.hpp"
#include "quarnel_ui/script/battlefield_queue/state.hpp"
#include "quarnel_ui/script/battlefield_score/state.hpp"
#include "quarnel_ui/script/bind_confirm/state.hpp"
#include "quarnel_ui/script/camera_view/state.hpp"
#include "quarnel_ui/script/channel/state.hpp"
#include "quarnel_ui/script/char_stats/records.hpp"
#include "quarnel_ui/script/char_stats/state.hpp"
#include "quarnel_ui/script/chat_misc/state.hpp"
#include "quarnel_ui/script/chat_send/state.hpp"
#include "quarnel_ui/script/chat_types/chat_types.hpp"
#include "quarnel_ui/script/chat_types/state.hpp"
#include "quarnel_ui/script/chat_window/state.hpp"
#include "quarnel_ui/script/client/state.hpp"
#include "quarnel_ui/script/container/state.hpp"
#include "quarnel_ui/script/craft/state.hpp"
#include "quarnel_ui/script/cursor/neighbours.hpp"
#include "quarnel_ui/script/cursor/payload.hpp"
#include "quarnel_ui/script/cvars/state.hpp"
#include "quarnel_ui/script/death/state.hpp"
#include "quarnel_ui/script/dressup/state.hpp"
#include "quarnel_ui/script/duel/state.hpp"
#include "quarnel_ui/script/examine/state.hpp"
#include "quarnel_ui/script/follow/state.hpp"
#include "quarnel_ui/script/gm_ticket/state.hpp"
#include "quarnel_ui/script/gossip/state.hpp"
#include "quarnel_ui/script/guild/state.hpp"
#include "quarnel_ui/script/input_verbs/state.hpp"
#include "quarnel_ui/script/item_stats/state.hpp"
#include "quarnel_ui/script/item_text/state.hpp"
#include "quarnel_ui/script/keybind/state.hpp"
#include "quarnel_ui/script/loot/state.hpp"
#include "quarnel_ui/script/macros/state.hpp"
#include "quarnel_ui/script/mail/state.hpp"
#include "quarnel_ui/script/merchant/state.hpp"
#include "quarnel_ui/script/nameplate/state.hpp"
#include "quarnel_ui/script/party/state.hpp"
#include "quarnel_ui/script/pet/state.hpp"
#include "quarnel_ui/script/petition/state.hpp"
#include "quarnel_ui/script/pvp/state.hpp"
#include "quarnel_ui/script/quest/state.hpp"
#include "quarnel_ui/script/reputation/state.hpp"
#include "quarnel_ui/script/session/state.hpp"
#include "quarnel_ui/script/shapeshift/state.hpp"
#include "quarnel_ui/script/simplehtml/state.hpp"
#include "quarnel_ui/script/skills/state.hpp"
#include "quarnel_ui/script/social/state.hpp"
#include "quarnel_ui/script/sound/state.hpp"
#include "quarnel_ui/script/spellbook/state.hpp"
#include "quarnel_ui/script/stable/state.hpp"
#include "quarnel_ui/script/summon/state.hpp"
#include "quarnel_ui/script/tabard/state.hpp"
#include "quarnel_ui/script/talent/state.hpp"
#include "quarnel_ui/script/taxi/state.hpp"
#include "quarnel_ui/script/tooltip_spell/state.hpp"
#include "quarnel_ui/script/trade/state.hpp"
#include "quarnel_ui/script/tradeskill/state.hpp"
#include "quarnel_ui/script/trainer/state.hpp"
#include "quarnel_ui/script/tutorial/state.hpp"
#include "quarnel_ui/script/unit/state.hpp"
#include "quarnel_ui/script/weapon_enchant/state.hpp"
#include "quarnel_ui/script/worldmap/state.hpp"
#include "quarnel_ui/script/worldstate/state.hpp"
#include "quarnel_ui/script/worn_display/state.hpp"
#include "quarnel_ui/script/zone_text/state.hpp"

namespace quarnel_ui::script::model {

// The model's header spells a few of the features' types and sizes without their headers.
static_assert(std::tuple_size_v<std::remove_cvref_t<decltype(*std::declval<Model&>().chat_windows)>> ==
              chat_window::kChatWindows);
// The model's array length has to equal the feature's own constant. If kAuctionLists grew and the
// header's array did not, the build would stop here instead of leaving a loop over the constant to
// run past the array.
static_assert(std::tuple_size_v<decltype(Model::auction_selected)> == auction::kAuctionLists);
// is_same_v asks for the exact type, so the set's ordering counts as well as its key: a custom
// comparator on either side would fail. Both trade skill sets are held to the same key type.
static_assert(std::is_same_v<decltype(Model::trade_skill_collapsed), std::set<tradeskill::GroupKey>>);
static_assert(std::is_same_v<decltype(Model::trade_skill_hidden_subclasses), std::set<tradeskill::GroupKey>>);
// Aliases are resolved before the comparison, so the header may write the underlying type out in
// full and still pass, as long as it names the very same type.
static_assert(std::is_same_v<decltype(Model::language_table), chat_send::LanguageTable>);
static_assert(std::is_same_v<decltype(Model::gm_ticket_categories), gm_ticket::TicketCategories>);
static_assert(std::is_same_v<decltype(Model::pet_sets), std::vector<pet::PetSetBatch>>);
static_assert(std::is_same_v<decltype(Model::tabard_last_design), OptionalSlot<tabard::EmblemDesign>>);
static_assert(std::is_same_v<decltype(Model::lfg_slots), social::LfgSlots>);
static_assert(std::is_same_v<decltype(Model::rank_edit_flags), guild::RankEditFlags>);

// Members are built before this body runs, and the body dereferences exhaustion_rows and
// chat_windows untested, so their initialisers must already have given them a container. The
// constructor needs complete member types too, because it has to destroy the members already built
// if a later step throws.
Model::Model() {
    // Keys run from 1 to 5, so a lookup with 0 finds no row seeded here.
    exhaustion_rows->emplace(1, RestStateRow{"Rested", 2.0});
    exhaustion_rows->emplace(2, RestStateRow{"Normal", 1.0});
    // Rows 3 and 4 share a name and differ only in their number, 1.0 against 0.5, so a row has to
    // be told apart by its key and not by its text.
    exhaustion_rows->emplace(3, RestStateRow{"XXXTired", 1.0});
    exhaustion_rows->emplace(4, RestStateRow{"XXXTired", 0.5});
    exhaustion_rows->emplace(5, RestStateRow{"XXXExhausted", 0.25});
    // This assignment replaces the whole member, so any colour set earlier in the constructor
    // would be lost.
    chat_colors = chat_types::seed();
    // Each window gets the look for its own zero-based index. The size assertion above ties the
    // bound to kChatWindows, so stock() sees 0 up to kChatWindows - 1.
    for (size_t i = 0; i < chat_windows->size(); ++i) (*chat_windows)[i] = chat_window::ChatWindowLook::stock(i);
}

// Defaulted here and not in the header, because destroying the members needs their complete types.
// Dropping the Lua slot's unique_ptr, at collection or when install_model replaces the model, ends
// up here.
Model::~Model() = default;

}  // namespace quarnel_ui::script::model

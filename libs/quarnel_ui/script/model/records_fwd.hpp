// The features' records that the script model holds, by name only. Each is defined in its
// feature's state.hpp (a few in a neighbouring header of the feature, named beside it); a source
// that reads a record includes that header.
#pragma once

#include <cstdint>

#include "quarnel_ui/script/char_stats/fwd.hpp"    // InvSlotView
#include "quarnel_ui/script/chat_window/fwd.hpp"  // ChatWindowLook

namespace quarnel_formats::characters::sections {
// Declared in the namespace that owns it, because the same name declared inside quarnel_ui would
// be a second, unrelated type. A type alias cannot be declared ahead by its own name, so the
// struct itself has to be named.
struct GuildEmblem;  // tabard::EmblemDesign
}

namespace quarnel_ui::script {

namespace action { struct ActionSlot; struct ActionState; }
namespace addon_load { struct AddonLoadState; }
namespace aura { struct AuraState; struct TrackingState; }
namespace auction { struct AuctionState; struct AuctionCategory; struct AuctionRequests; }
namespace bank { struct BankState; }
namespace battlefield_positions { struct BattlefieldPositionsState; }
namespace battlefield_queue { struct BattlefieldQueueState; }
namespace battlefield_score { struct BattlefieldScoreState; }
namespace bind_confirm { struct PendingEquipAnswer; }
namespace camera_view { struct CameraViewRequest; }
namespace channel { struct ZoneChannelRow; }  // ChannelCommand: channel/fwd.hpp
namespace char_stats { struct CharStatsState; }  // the slot views: char_stats/fwd.hpp
namespace chat_misc { struct EmoteRequest; }
namespace chat_send { struct ChatSend; }
namespace chat_types { struct ChatTypeColor; }
namespace client { struct ClientState; }
namespace container { struct ContainerState; struct CooldownSeconds; struct ContainerWrap; }
namespace craft { struct CraftState; }
namespace cursor { struct Neighbours; }  // cursor/neighbours.hpp
namespace cvars { struct CvarState; }
namespace death { struct DeathUiState; enum class DeathAction : uint8_t; }
namespace dressup { struct DressupState; }
namespace duel { struct DuelRequest; }
namespace follow { struct FollowRequest; }
namespace gm_ticket { struct GmTicketIntent; }
namespace gossip { struct GossipMenu; }
namespace guild { struct GuildState; struct GuildRequest; }
namespace input_verbs { struct InputState; }
namespace inspect { struct InspectState; }  // examine/state.hpp
namespace item_stats { struct ItemStatsState; }
namespace item_text { struct ItemTextState; }
namespace keybind { struct KeybindState; }
namespace loot { struct LootState; struct LootRollsState; }
namespace macros { struct MacroState; struct MacroBinding; }
namespace mail {
// An incomplete type is enough for a pointer, a reference, a function declaration or a Slot or
// OptionalSlot member. Reading a field, taking the size or building a record needs the definition,
// so a source that does so with only this header fails to compile.
struct MailState; struct MailTexts; struct StationeryView; struct PackageView;
}
namespace merchant { struct RepairCosts; struct MerchantBuy; }
namespace nameplate { struct NamePlates; }
namespace party {
// Renaming a record or moving it to another namespace means changing its line here too. A stale
// line still compiles, since it merely names a type that nobody defines, and the error shows up
// only where a source needs the complete record.
struct PartyState; struct SavedInstanceInfo; struct PartyRequest; struct ReadyCheckState;
}
namespace pet { struct PetBarState; struct PetRequests; }
namespace petition { struct PetitionState; struct PetitionRequest; }
namespace pvp { struct PvpState; }
namespace quest {
// A struct needs only its name here. An enum must also repeat its underlying type when that is not
// the default, as DeathAction does above with uint8_t, and the repeated type has to match the one
// in the definition or the two declarations conflict.
struct QuestAction; struct QuestSelect; struct QuestHeaderToggle; struct QuestState; struct QuestLogState;
}
namespace reputation { struct ReputationState; struct ReputationPanel; }
namespace session { struct SessionState; }
namespace shapeshift { struct StoredShapeshiftForm; }
namespace simplehtml { struct SimpleHtmlState; }
namespace skills { struct SkillsState; struct SkillsPanel; }
namespace social { struct SocialState; struct SocialRequest; }
namespace sound { struct SoundState; }
namespace spellbook { struct SpellBookState; struct PetBookState; }
namespace stable { struct StableData; }
namespace summon { struct SummonConfirmUiState; }
namespace tabard { struct TabardHost; struct TabardIntent; }
namespace talent { struct TalentData; }
namespace taxi { struct TaxiUiState; }
namespace tooltip_spell { struct SpellTooltipState; }
namespace trade { struct TradeState; struct TradeItemPlacement; }
namespace tradeskill { struct TradeSkillState; struct TradeSkillDo; }
namespace trainer { struct TrainerState; }
namespace tutorial { struct TutorialState; }
namespace unit {
struct UnitState; struct UnitGuids; struct PlayerRecord; struct RestStateRow; struct FoldedTokenHash;
// A type used as a template argument may stay incomplete while the template is merely named, as in
// a pointer to a container. Where the container itself is instantiated, its hasher and its
// comparer must both be defined, so such a source includes their header.
struct FoldedTokenEqual;
}
namespace weapon_enchant { struct WeaponEnchantState; }
namespace worldmap { struct WorldMapState; struct ProjectorSlot; }
namespace worldstate { struct WorldStateUiState; }
namespace worn_display { struct WornDisplayState; }
namespace zone_text { struct ZoneTexts; }

}  // namespace quarnel_ui::script

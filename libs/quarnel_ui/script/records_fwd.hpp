// The features' records that the interface host's operations take and return, by name only, so a
// record's edit recompiles the sources that read it rather than every source that sees the host.
// Each is defined in its feature's state.hpp (a few in a neighbouring header of the feature, named
// beside it); a source that builds or reads a record includes that header. The records the script
// model holds are named in model/records_fwd.hpp; where an operation's type is an alias or an array
// sized by a feature's constant, the feature's fwd.hpp gives it.
#pragma once

#include <cstdint>

#include "quarnel_ui/script/channel/fwd.hpp"      // ChannelCommand
#include "quarnel_ui/script/char_stats/fwd.hpp"   // EquipmentSlots, BankBagSlots
#include "quarnel_ui/script/chat_window/fwd.hpp"  // kChatWindows
#include "quarnel_ui/script/cursor/fwd.hpp"       // CursorPayload
#include "quarnel_ui/script/model/records_fwd.hpp"
#include "quarnel_ui/script/worldmap/fwd.hpp"     // WorldLocProjector

namespace quarnel_ui::script {

namespace dressup { struct DressupIntent; }
namespace inspect { struct UnitReach; }  // examine/state.hpp
namespace merchant { struct MerchantState; }
namespace tooltip_unit { enum class TooltipTint : uint8_t; }
namespace weapon_enchant { struct WeaponEnchant; }
namespace worn_display { enum class WornDisplay : uint8_t; }

}  // namespace quarnel_ui::script

// The dialogs' server events: the pet-unlearn offer, the instance countdown, the spirit healer's
// time, the battleground queue status, the meeting stone's queue and notices, and the session's end.
//
// This namespace hides the session's `net` from the sources parsed after it: include this header
// last, and qualify the session's names as ::quarnel_app::net.
#pragma once

namespace engine {
class App;
}

namespace quarnel_app::ui_dialog_verbs::net {

// PetUnlearnConfirm on_pet_unlearn_confirm, RaidGroupOnly on_raid_group_only, AreaSpiritHealerTime
// on_area_spirit_healer_time, BattlefieldStatus on_battlefield_status, MeetingStoneSetQueue and
// MeetingStoneNotice on_meeting_stone, Disconnected on_session_end; in that order.
void register_handlers(engine::App& app);

}  // namespace quarnel_app::ui_dialog_verbs::net

// The charter's server events: the registrar's charter list, the charter shown with its signatures,
// its record, the results of signing and turning in, an offer declined, a rename, and the session's
// end.
//
// This namespace hides the session's `net` from the sources parsed after it: include this header
// last, and qualify the session's names as ::quarnel_app::net.
#pragma once

namespace engine {
class App;
}

namespace quarnel_app::ui_petition::net {

// PetitionShowList on_show_list, PetitionShowSignatures on_show_signatures, PetitionQueryResponse
// on_query_response, PetitionSignResults on_sign_results, TurnInPetitionResults on_turn_in_results,
// PetitionDeclined on_declined, PetitionRenamed on_renamed, Disconnected on_session_end; in that
// order. Inserts the closed `GuildRegistrarState` and the empty `PetitionState` when they are absent.
void register_handlers(engine::App& app);

}  // namespace quarnel_app::ui_petition::net

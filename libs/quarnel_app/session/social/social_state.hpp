// The social lists as other modules read them: the state of the friends, ignore and who lists,
// whose ignore list they consult through `is_ignored`.
#pragma once

#include "quarnel_app/session/ui_social/state.hpp"

namespace quarnel_app::social {

using SocialState = ::quarnel_app::ui_social::SocialState;

}  // namespace quarnel_app::social

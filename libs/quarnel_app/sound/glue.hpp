// The sounds of the pre-game screens: a message naming one sound kit to play once (the glue dialog
// sends "gsTitleOptionOK" with every answer). The game sounds play it; nothing else reads it.
#pragma once

#include <string>

namespace quarnel_app::sound::glue {

struct GlueSound {
    std::string kit;
    bool operator==(const GlueSound&) const = default;
};

}  // namespace quarnel_app::sound::glue

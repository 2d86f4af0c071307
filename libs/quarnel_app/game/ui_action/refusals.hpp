// Refusals decided on the client before anything is sent, under the keys the server would use, so
// the player hears and sees them at once: may an actor (the player or the pet) start an attack at
// all, and does the player carry the totems and reagents a spell needs. Beside them the small text
// helpers that turn a queued cast failure into a readable line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_app/session/ui_action/error_queues.hpp"

namespace quarnel_formats::spells {
struct SpellDisplay;
}
namespace quarnel_protocol::messages::update_object::fields {
class ObjectFields;
}
namespace quarnel_app::net {
class Objects;
}

namespace quarnel_app::ui_action {

struct Spells;
using quarnel_protocol::messages::update_object::fields::ObjectFields;

// One finished cast-failure line: the key whose catalogue row gives its kind and sound, the text
// shown, and the failure's own text that the combat log names.
struct CastFailLine {
    std::string_view key;
    std::string text;
    std::string arg_text;

    // A line that shows the text as it is, under "ERR_SPELL_FAILED_S".
    static CastFailLine passthrough(std::string text);
    bool operator==(const CastFailLine&) const = default;
};

// Cast results these checks give.
inline constexpr uint8_t kFailedReagents = 92;
inline constexpr uint8_t kFailedTotems = 120;

// The key that refuses an attack by the actor's own state, first match: dead or a ghost; charmed by
// anyone but `allowed_charmer`; stunned, pacified, fleeing, confused (in that order); mounted. None
// without the actor's fields, or when nothing blocks.
std::optional<std::string_view> attack_actor_blocked(const ObjectFields* actor, std::optional<uint64_t> allowed_charmer);
// The same, with the refusal queued on `errors`; true when refused.
bool attack_actor_refusal(const ObjectFields* actor, std::optional<uint64_t> allowed_charmer, UiErrorKeys& errors);

// The first of the spell's totems (in slot order) of which the player carries none in the bags and
// the backpack.
std::optional<uint32_t> first_missing_totem(const quarnel_formats::spells::SpellDisplay& spell,
                                            const ObjectFields& player, const net::Objects& objects);
// The first reagent (slots 1 to 8) the player carries fewer of, in the bags and the backpack, than
// the spell uses.
std::optional<uint32_t> first_short_reagent(const quarnel_formats::spells::SpellDisplay& spell,
                                            const ObjectFields& player, const net::Objects& objects);
// A missing totem refuses with 120, else a short reagent with 92; the failure is queued for the
// player on `errors` (when given). Without the spell row or the player's fields nothing is refused:
// the server decides.
bool reagent_totem_refusal(uint32_t spell_id, const quarnel_formats::spells::SpellDisplay* spell,
                           const ObjectFields* player, const net::Objects& objects, CastErrors* errors);

// A failure template whose values cannot be filled, made readable: without '%' as it is; otherwise
// every "%s" and then every "%d" removed, the words joined by single spaces and the trailing spaces,
// brackets, full stops and colons dropped.
std::string strip_tokens(std::string_view tmpl);

struct FailArgs {
    // The names of the shapeshift forms whose bits are set in `mask` (bit n is form n + 1), in
    // ascending order; forms the table lacks or whose names are empty are passed over.
    static std::vector<std::string> shapeshift_forms(const Spells& spells, uint32_t mask);
};

}  // namespace quarnel_app::ui_action

/*
 * Maps each attack-swing error to its enumerator's name, with "?" for values outside the enum,
 * such as a cast byte.
 */
#include "quarnel_protocol/messages/records.hpp"

namespace quarnel_protocol::messages {

std::string_view to_string(AttackSwingError e) {
    switch (e) {
        case AttackSwingError::NotInRange: return "NotInRange";
        case AttackSwingError::BadFacing: return "BadFacing";
        case AttackSwingError::DeadOrUnattackable: return "DeadOrUnattackable";
    }
    return "?";
}

}  // namespace quarnel_protocol::messages

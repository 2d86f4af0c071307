/*
 * Ends a selection by emptying the Selection in place first, then passing the consequences on
 * through the AttackSeam.
 */
#include "quarnel_app/target/click.hpp"

#include "quarnel_app/net/io/command.hpp"

namespace quarnel_app::target::click {

void clear(Selection& selection, creature_anim::AttackSeam& seam, bool stop_attack) {
    // With no entity held, nothing is sent or stopped, so a repeated call does nothing.
    if (!selection.entity) return;
    selection.entity.reset();
    // Takes the id out while emptying the field, since the loot call below still needs it.
    const std::optional<uint64_t> target = std::exchange(selection.target, std::nullopt);
    if (target) seam.close_loot_on(*target);
    using quarnel_app::net::ClientCommand;
    using quarnel_app::net::ClientCommandKind;
    (void)seam.net->send(ClientCommand::make<ClientCommandKind::SetSelection>(uint64_t{0}));
    // Ends the swing and a next-swing spell waiting on it.
    seam.stop(stop_attack);
}

void deselect(Selection& selection, creature_anim::AttackSeam& seam, bool stop_attack) {
    // Must precede clear, which empties target; without a target the older previous stays.
    if (selection.target) selection.previous = selection.target;
    clear(selection, seam, stop_attack);
}

}  // namespace quarnel_app::target::click

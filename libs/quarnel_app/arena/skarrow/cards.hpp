// The level-up cards: how an offer of up to three cards is drawn for the run (`hud::choices_for`),
// what taking a card does (`hud::pick`), the texts and rarity a card shows, and the card screen's
// systems, which deal the offer into the level-up panel, turn clicks and keys into a pending pick
// and animate the cards, the rays and the light sweeps in real time while the world is paused.
// Choosing is two-step: a choice starts a short pick animation, and the card applies when it ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/ecs/fwd.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/arena/skarrow/data.hpp"
#include "quarnel_app/arena/skarrow/phase.hpp"
#include "quarnel_app/arena/skarrow/run.hpp"

namespace quarnel_app::ui_action {
struct Spells;
}

namespace quarnel_app::skarrow {

// One card's content: a case and its payload (a table row, or a position in the run's owned lists).
struct Choice {
    enum class Kind : std::uint8_t { NewAbility, AbilityRank, Evolve, NewPassive, PassiveRank, Healthstone };
    Kind kind = Kind::Healthstone;
    const data::AbilityDef* ability = nullptr;  // NewAbility
    const data::PassiveDef* passive = nullptr;  // NewPassive
    std::size_t index = 0;                      // AbilityRank, Evolve: owned ability; PassiveRank: owned passive

    static Choice new_ability(const data::AbilityDef& a) { return {Kind::NewAbility, &a, nullptr, 0}; }
    static Choice ability_rank(std::size_t i) { return {Kind::AbilityRank, nullptr, nullptr, i}; }
    static Choice evolve(std::size_t i) { return {Kind::Evolve, nullptr, nullptr, i}; }
    static Choice new_passive(const data::PassiveDef& p) { return {Kind::NewPassive, nullptr, &p, 0}; }
    static Choice passive_rank(std::size_t j) { return {Kind::PassiveRank, nullptr, nullptr, j}; }
    static Choice healthstone() { return {}; }
    bool operator==(const Choice&) const = default;
};

// The current cards, at most three, in the order they were drawn and are dealt (resource). Empty:
// no cards.
struct Offer {
    std::vector<Choice> cards;
    bool operator==(const Offer&) const = default;
};

// A choice whose pick animation is playing: the card's index and the seconds since (resource).
struct PendingPick {
    struct Held {
        std::size_t index = 0;
        float seconds = 0.0f;
        bool operator==(const Held&) const = default;
    };
    std::optional<Held> pick;
};

// The card the keyboard or game pad points at (resource); 0 when the screen opens.
struct CardCursor {
    std::size_t index = 0;
};

namespace hud {

// The texts of one card.
struct CardFace {
    std::string title;
    std::string tag;
    std::string body;  // lines separated by line feeds
    glm::vec4 tag_colour{1.0f};
    std::uint32_t icon = 0;  // the served game's spell whose icon the card shows
    bool pips = false;
    std::uint8_t rank = 0;      // the owned rank before the card
    std::uint8_t max_rank = 0;  // 8 for abilities, 5 for passives
    bool operator==(const CardFace&) const = default;
};

// One entry of the pool an offer is drawn from.
struct PoolEntry {
    Choice choice;
    float weight = 0.0f;
    bool operator==(const PoolEntry&) const = default;
};

// Every card the run may be offered now with its weight, in the order the draw walks them.
[[nodiscard]] std::vector<PoolEntry> card_pool(const Run& run);

// A new offer for the run; advances the generator.
[[nodiscard]] Offer choices_for(const Run& run, Rng& rng);

// On entering LevelUp: replaces the offer with a fresh one.
void roll_offer(engine::Res<Run> run, engine::ResMut<Rng> rng, engine::ResMut<Offer> offer);

// Applies card `index` of the offer to the run, then draws the next offer while level-ups remain,
// else empties the offer and asks for Playing. An index past the offer does nothing.
void pick(std::size_t index, Run& run, Offer& offer, Rng& rng, engine::NextState<Phase>& next);

// The card's texts; `spells` names abilities whose rows carry no name (may be null).
[[nodiscard]] CardFace describe_card(const Choice& choice, const Run& run, const ui_action::Spells* spells);

engine::SystemConfigs make_roll_offer();

}  // namespace hud

namespace cards {

// A dealt card node.
struct Card {
    bool picked = false;
    float pick_time = 0.0f;
    std::uint64_t index = 0;
    glm::vec2 tilt{0.0f};
    float appear = 0.0f;  // starts at −0.09 × index, so the cards enter one after another
    float hover = 0.0f;
    std::uint8_t rarity = 0;
};

// The light sweep of the card with this index.
struct CardShine {
    std::uint64_t index = 0;
};

// What the animation makes of a card this frame: how it is drawn over its place (moved, scaled and
// turned; y down, radians clockwise), its box shadow, and whether it shows.
struct CardLook {
    engine::UiTransform transform;
    engine::ShadowStyle shadow;
    bool shown = false;
    bool operator==(const CardLook&) const = default;
};

// One frame of a card's animation.
struct CardFrame {
    float t = 0.0f;   // real seconds since start-up
    float dt = 0.0f;  // real frame time: the entrance and the pick advance by it
    bool pointer_on = false;                // the pointer hovers or presses the card
    std::optional<glm::vec2> pointer;       // its position over the card, each axis −0.5 to 0.5
    bool cursor_on = false;                 // CardCursor points at the card
    std::optional<std::size_t> pending;     // the pending choice
};
// Advances the card by one frame and returns its look.
CardLook step_card(Card& card, const CardFrame& frame);

// The rays' turn and swell at real time t.
[[nodiscard]] engine::UiTransform rays_transform(float t);
// A light sweep's left edge (px) for its card's `appear`.
[[nodiscard]] float shine_left(float appear);

// A rarity's name and colour (sRGB, opaque); rarities past 4 read as 4.
[[nodiscard]] std::string_view rarity_name(std::uint8_t rarity);
[[nodiscard]] glm::vec4 rarity_colour(std::uint8_t rarity);

// How rare a card looks, 0 (Common) to 4 (Legendary).
[[nodiscard]] std::uint8_t rarity(const Choice& choice, const Run& run);

// The ability's strength figure at rank 1 without statistics; none for kinds Shield through Summon.
[[nodiscard]] std::optional<float> spell_tier(std::string_view id);

// The screen systems, in this order in the screen chain.
engine::SystemConfigs make_deal_cards();
engine::SystemConfigs make_choose_card();
engine::SystemConfigs make_animate_cards();

}  // namespace cards

}  // namespace quarnel_app::skarrow

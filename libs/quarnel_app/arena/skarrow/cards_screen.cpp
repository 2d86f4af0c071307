// The level-up card screen: dealing the offer into the level-up panel's row, turning clicks, digit
// keys and the cursor keys into a pending pick, and animating the cards, their light sweeps and the
// rays in real time (the world is paused in LevelUp). The chosen card applies once its pick
// animation has played.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/common.hpp>
#include <glm/trigonometric.hpp>

#include "engine/assets/assets.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/window.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/arena/skarrow/cards.hpp"
#include "quarnel_app/game/skarrow/fill.hpp"
#include "quarnel_app/arena/skarrow/hud.hpp"
#include "quarnel_app/arena/skarrow/hud_text.hpp"
#include "quarnel_app/arena/skarrow/input.hpp"
#include "quarnel_app/arena/skarrow/panels.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/game/world_touch/lines.hpp"

namespace quarnel_app::skarrow::cards {

namespace screen_detail {

using engine::Val;

// Also the age a card must reach before choose_card accepts a click on it, so a longer entrance
// delays clicking too.
constexpr float kEntrance = 0.38f;  // seconds of a card's entrance
// Used twice: step_card scales the pick motion by it and animate_cards applies the card after it.
// Sharing the value makes the card take effect just as the motion ends.
constexpr float kPickTime = 0.28f;  // seconds of the pick animation
// With three cards, the last one starts 0.18 s after the first and is in place at 0.18 + 0.38 =
// 0.56 s.
constexpr float kStagger = 0.09f;   // seconds between the cards' entrances
constexpr float kLongestStep = 0.05f;  // the longest frame the cards take: a stall slows them, never skips them

// The rarity colours as the table gives them (sRGB), for the mixes the card's parts take.
constexpr std::array<glm::vec3, 5> RARITY_SRGB{{
    {1.0f, 1.0f, 1.0f},
    {0.118f, 1.0f, 0.0f},
    {0.0f, 0.439f, 0.867f},
    {0.639f, 0.208f, 0.933f},
    {1.0f, 0.502f, 0.0f},
}};
constexpr glm::vec3 GOLD{1.0f, 0.82f, 0.0f};

// Values past 4 read as 4, matching rarity_name and rarity_colour, so the mixed colours and the
// name on a card agree.
glm::vec3 rarity_srgb(std::uint8_t r) { return RARITY_SRGB[std::min<std::size_t>(r, 4)]; }

// Colours are mixed as sRGB and converted here at the end. Alpha is passed through unconverted.
glm::vec4 linear(glm::vec3 srgb, float alpha = 1.0f) {
    return {world_touch::srgb_to_linear(srgb.r), world_touch::srgb_to_linear(srgb.g), world_touch::srgb_to_linear(srgb.b), alpha};
}

// A left-to-right band: `edge` at both ends, `middle` halfway.
engine::BackgroundGradient band(glm::vec4 edge, glm::vec4 middle) {
    return {{engine::LinearGradient{std::numbers::pi_v<float> * 0.5f,
                                    {{edge, Val::percent(0), 0.5f}, {middle, Val::percent(50), 0.5f}, {edge, Val::percent(100), 0.5f}}}}};
}

engine::BoxShadow shadow(engine::ShadowStyle s) { return {{s}}; }

engine::Node sized(Val w, Val h) {
    engine::Node n;
    n.width = w;
    n.height = h;
    return n;
}

// Supplies the full width only; the centring itself comes from the text layout in spawn_text,
// which needs a node wider than the line to have room to centre it.
engine::Node centred_text() {
    engine::Node n;
    n.width = Val::percent(100);
    return n;
}

// Bundles what the spawn helpers share for one card. It holds references, so it must not outlive
// the command buffer and font string it was made from; spawn_card keeps it local.
struct Parts {
    engine::Commands& commands;
    engine::Entity card;
    const std::string& font;
};

void spawn_text(Parts& p, engine::Entity parent, std::string_view s, float size, glm::vec4 colour, engine::Node node) {
    hud::TextElement t = hud::text(p.font, s, size, colour);
    p.commands.spawn(std::move(node), std::move(t.text), std::move(t.font), std::move(t.shadow),
                     engine::TextLayout{engine::Justify::Center, true}, engine::ChildOf{parent});
}

void spawn_face(Parts& p, std::uint8_t rarity, engine::Assets<fill::FillMaterial>* fills) {
    // Without the material store the card simply has no painted face; its border, text and icon
    // are still spawned.
    if (!fills) return;
    const glm::vec3 c = rarity_srgb(rarity);
    const fill::Colour top = fill::Colour::srgb(c.r * 0.45f, c.g * 0.45f, c.b * 0.45f, 0.98f);
    // The divisor 326 equals the 330 px card height less the 2 px border at top and bottom, making
    // these lengths shares of the inner height. If spawn_card's height or border changes, they
    // need to follow.
    fill::FillMaterial m = fill::FillMaterial::vertical(top, fill::Colour::srgb(0.05f, 0.04f, 0.035f, 0.97f), 0.42f,
                                                        fill::Colour::srgb(0.02f, 0.015f, 0.01f, 0.98f), 8.0f / 326.0f);
    m = fill::FillMaterial::with_glow(m, fill::Colour::srgb(c.r, c.g, c.b, 0.45f), 0.5f, 60.0f / 326.0f, 116.0f / 326.0f,
                                      90.0f / 326.0f);
    engine::Node n;
    // Absolute placement takes the face out of the card's column, so it covers the card without
    // pushing the heading and texts down. The Pass policy below leaves the pointer to the card's
    // button.
    n.position = engine::PositionType::Absolute;
    n.left = Val::px(0);
    n.top = Val::px(0);
    n.width = Val::percent(100);
    n.height = Val::percent(100);
    p.commands.spawn(n, engine::MaterialNode<fill::FillMaterial>{fills->add(m)}, engine::FocusPolicy::Pass,
                     engine::ChildOf{p.card});
}

void spawn_heading(Parts& p, std::size_t k, std::uint8_t rarity) {
    engine::Node row;
    row.width = Val::percent(100);
    row.justify = engine::JustifyContent::SpaceBetween;
    const engine::Entity e = p.commands.spawn(row, engine::ChildOf{p.card}).id();
    // The label counts from 1 while the card index counts from 0, so card index 0 reads "1". The
    // row's SpaceBetween puts the number at the left and the rarity name at the right.
    for (auto [s, size, colour] : {std::tuple{std::to_string(k + 1), 15.0f, linear(glm::vec3(0.6f))},
                                   std::tuple{std::string(rarity_name(rarity)), 13.0f, rarity_colour(rarity)}}) {
        hud::TextElement t = hud::text(p.font, s, size, colour);
        p.commands.spawn(engine::Node{}, std::move(t.text), std::move(t.font), std::move(t.shadow), engine::ChildOf{e});
    }
}

void spawn_icon(Parts& p, std::uint32_t spell, std::uint8_t rarity) {
    engine::Node frame = sized(Val::px(74), Val::px(74));
    frame.margin.top = Val::px(6);
    frame.margin.bottom = Val::px(6);
    frame.border = engine::UiRect::all(Val::px(2));
    const engine::Entity f =
        p.commands
            .spawn(frame, engine::BorderColor::all(linear(glm::mix(rarity_srgb(rarity), GOLD, 0.4f))),
                   engine::BorderRadius::all(6), shadow({linear(rarity_srgb(rarity), 0.55f), 0, 0, 2, 14}),
                   engine::ChildOf{p.card})
            .id();
    // The image starts as a plain placeholder colour, and the SpellIcon component records which
    // spell's icon belongs there.
    engine::ImageNode placeholder;
    placeholder.colour = hud::ICON_PLACEHOLDER;
    p.commands.spawn(sized(Val::percent(100), Val::percent(100)), placeholder, hud::SpellIcon{spell}, engine::ChildOf{f});
}

void spawn_pips(Parts& p, const hud::CardFace& face, std::uint8_t rarity) {
    engine::Node row;
    row.column_gap = Val::px(4);
    const engine::Entity e = p.commands.spawn(row, engine::ChildOf{p.card}).id();
    for (std::uint8_t i = 0; i < face.max_rank; ++i) {
        // Owned ranks are gold, the rank this card would add takes the rarity colour, and the rest
        // are faint. At rank 3 of 8, pips 0 to 2 are gold, 3 is coloured and 4 to 7 are faint. An
        // evolution at rank 8 has them all gold.
        const glm::vec4 colour = i < face.rank ? linear(GOLD) : i == face.rank ? rarity_colour(rarity) : glm::vec4(1, 1, 1, 0.12f);
        p.commands.spawn(sized(Val::px(14), Val::px(6)), engine::BackgroundColor{colour}, engine::BorderRadius::all(2),
                         engine::ChildOf{e});
    }
}

// Spawns one card and its parts under the row. The index k ties together the offer entry, the Card
// and its CardShine, so it must be the card's position in the offer.
void spawn_card(engine::Commands& commands, engine::Entity row, std::size_t k, const hud::CardFace& face, std::uint8_t rarity,
                const std::string& font, engine::Assets<fill::FillMaterial>* fills) {
    engine::Node n = sized(Val::px(236), Val::px(330));
    n.padding = {Val::px(16), Val::px(16), Val::px(18), Val::px(14)};
    n.border = engine::UiRect::all(Val::px(2));
    n.direction = engine::FlexDirection::Column;
    n.align = engine::AlignItems::Center;
    n.row_gap = Val::px(6);
    Card card;
    card.index = k;
    // A negative age is the waiting time: card 2 starts at −0.18 and stays hidden until step_card
    // has brought it up to 0.
    card.appear = -kStagger * float(k);
    card.rarity = rarity;
    // The entrance's first pose: 260 px below its place, at 0.6 of its size, turned back 14°.
    const engine::UiTransform first{{0.0f, 260.0f}, glm::vec2(0.6f), glm::radians(-14.0f)};
    // The transform, shadow, visibility and interaction spawned here are required by the card
    // query in animate_cards; leaving one out would drop the card from the animation. It starts
    // hidden so that later cards do not show while they wait their turn.
    const engine::Entity e = commands
                                 .spawn(n, engine::BorderColor::all(rarity_colour(rarity)), engine::BorderRadius::all(10),
                                        shadow({rarity_colour(rarity), 0, 0, 0, 26}), first, engine::Button{},
                                        engine::Interaction::None, card, engine::Visibility::Hidden, engine::ChildOf{row})
                                 .id();
    Parts p{commands, e, font};
    // The face is spawned before the other children so that it lies behind them.
    spawn_face(p, rarity, fills);
    spawn_heading(p, k, rarity);
    spawn_icon(p, face.icon, rarity);
    spawn_text(p, e, face.title, 21, linear(glm::mix(rarity_srgb(rarity), glm::vec3(1.0f), 0.25f)), centred_text());
    spawn_text(p, e, face.tag, 14, face.tag_colour, centred_text());
    // The healthstone has no ranks and sets pips to false, so its card gets no pip row.
    if (face.pips) spawn_pips(p, face, rarity);
    engine::Node divider = sized(Val::percent(80), Val::px(1));
    divider.margin.top = Val::px(4);
    divider.margin.bottom = Val::px(4);
    // The ends use the same rarity colour at zero alpha, so the line fades out without shifting in
    // hue.
    commands.spawn(divider, band(linear(rarity_srgb(rarity), 0.0f), linear(rarity_srgb(rarity), 0.8f)), engine::ChildOf{e});
    spawn_text(p, e, face.body, 14, linear({0.92f, 0.90f, 0.84f}), centred_text());
    engine::Node sweep;
    sweep.position = engine::PositionType::Absolute;
    // The same position shine_left gives before the sweep starts, so the first animated frame
    // causes no jump. The 40 px overhang at top and bottom leaves room for the 18° turn.
    sweep.left = Val::px(-120);
    sweep.top = Val::px(-40);
    sweep.bottom = Val::px(-40);
    sweep.width = Val::px(70);
    commands.spawn(sweep, band(glm::vec4(1.0f, 1.0f, 1.0f, 0.0f), linear({1.0f, 0.97f, 0.85f}, 0.28f)),
                   engine::UiTransform{{0.0f, 0.0f}, glm::vec2(1.0f), glm::radians(18.0f)}, engine::FocusPolicy::Pass, CardShine{k},
                   engine::ChildOf{e});
}

// The pointer's position over a node, each axis −0.5 to 0.5, taken back through the transform the
// node is drawn with; none when it is outside the window.
std::optional<glm::vec2> pointer_over(std::optional<glm::dvec2> cursor, const engine::ComputedNode& node,
                                      const engine::UiGlobalTransform* drawn) {
    // A node that has not been laid out yet can have no size; stopping here avoids dividing by
    // zero below.
    if (!cursor || node.size.x <= 0 || node.size.y <= 0) return std::nullopt;
    std::optional<glm::vec2> at = glm::vec2(*cursor);
    // The card is drawn moved, scaled and turned, while its position and size describe the
    // untransformed layout. Taking the pointer back through the drawn transform puts both in the
    // same space.
    if (drawn) at = drawn->to_layout(*at);
    if (!at) return std::nullopt;
    // For a node at x = 100 and 200 wide, a pointer at x = 250 gives 150 ÷ 200 − 0.5 = 0.25. A
    // pointer beyond the node is held at the edge value, so a result does not by itself mean the
    // card is hovered.
    const glm::vec2 rel = (*at - node.position) / node.size - glm::vec2(0.5f);
    return glm::clamp(rel, glm::vec2(-0.5f), glm::vec2(0.5f));
}

float approach(float from, float to, float w) { return from + (to - from) * w; }

}  // namespace screen_detail

// --- the pure animation --------------------------------------------------------------------------

CardLook step_card(Card& card, const CardFrame& f) {
    using namespace screen_detail;
    // Exponential smoothing: w is the share of the remaining distance covered this frame. Two
    // half-length frames cover as much as one full frame, so the feel does not depend on frame
    // rate. At 60 frames a second w is about 0.21.
    const float w = 1.0f - std::exp(-14.0f * f.dt);
    card.appear += f.dt;
    bool shown = card.appear >= 0.0f;
    const float p = std::clamp(card.appear / kEntrance, 0.0f, 1.0f);
    // The curve runs from e = 0 at the start to 1 at the end and overshoots between. Halfway, a =
    // −0.5 gives e ≈ 1.09, so the card rises about 23 px past its place before settling. At e = 0
    // the pose matches the one spawn_card sets.
    const float a = p - 1.0f;
    const float e = 1.0f + 2.70158f * a * a * a + 1.70158f * a * a;

    // A pending pick switches hover off for the whole row, so raised cards settle while the pick
    // motion plays.
    const bool hot = !f.pending && (f.pointer_on || f.cursor_on);
    glm::vec2 tilt_target{0.0f};
    // The exact comparison is sound because the clamp returns precisely 1 once the entrance is
    // over. Until then a card does not react to pointer or cursor.
    if (hot && p == 1.0f) {
        card.hover = approach(card.hover, 1.0f, w);
        // With the keyboard cursor and no pointer position, the target stays zero: the card lifts
        // but does not tilt.
        if (f.pointer) tilt_target = *f.pointer;
    } else {
        card.hover = approach(card.hover, 0.0f, w);
    }
    card.tilt += (tilt_target - card.tilt) * w;

    float pick_offset = 0.0f, pick_scale = 1.0f, fade = 0.0f;
    if (f.pending) {
        // The flag makes the timer restart on the first frame of the pick and not on the ones
        // after it.
        if (!card.picked) {
            card.picked = true;
            card.pick_time = 0.0f;
        }
        card.pick_time += f.dt;
        const float q = std::clamp(card.pick_time / kPickTime, 0.0f, 1.0f);
        // The chosen card rises 30 px and grows to 1.18 of its size. The others drop 140 px with
        // growing speed, shrink to 0.85, lose their shadow and are hidden at the end.
        if (card.index == *f.pending) {
            pick_offset = -30.0f * q;
            pick_scale = 1.0f + 0.18f * q;
        } else {
            pick_offset = 140.0f * q * q;
            pick_scale = 1.0f - 0.15f * q;
            fade = q;
            if (q >= 1.0f) shown = false;
        }
    }
    // The index shifts the phase, so neighbouring cards do not bob in step. The movement is at
    // most 1.5 px and fades as hover rises.
    const float bob = std::sin(float(card.index) * 1.3f + 2.2f * f.t);
    CardLook look;
    look.shown = shown;
    // Down is positive, so hover lifts the card through a negative term. At rest, with e at 1 and
    // hover and tilt at 0, just the bob is left.
    look.transform.translation.y =
        pick_offset + 8.0f * card.tilt.y - 18.0f * card.hover + 260.0f * (1.0f - e) + 1.5f * bob * (1.0f - card.hover);
    const float s = (1.0f + 0.06f * card.hover) * (0.6f + 0.4f * e) * pick_scale;
    // Tilt is suggested by squeezing: with the pointer at the side edge, 0.5, the card is 4%
    // narrower; at the top or bottom edge it is 1% taller.
    look.transform.scale = {s * (1.0f - 0.08f * std::abs(card.tilt.x)), s * (1.0f + 0.02f * std::abs(card.tilt.y))};
    look.transform.rotation = glm::radians(7.0f * card.tilt.x - 14.0f * (1.0f - e));
    look.shadow.colour = rarity_colour(card.rarity);
    // Must follow the colour assignment, which sets alpha to 1. The shadow goes from 0.25 at rest
    // to 0.85 under full hover, and the fade takes it to 0 on cards not chosen.
    look.shadow.colour.a = (1.0f - fade) * (0.25f + 0.6f * card.hover);
    look.shadow.y_offset = 6.0f + 10.0f * card.hover;
    look.shadow.spread_radius = 2.0f + 4.0f * card.hover;
    look.shadow.blur_radius = 18.0f + 22.0f * card.hover;
    return look;
}

engine::UiTransform rays_transform(float t) {
    // The rays turn 0.12 radians a second, one turn in about 52 s, and swell by 3% either way
    // about every 3.7 s. Both depend on time alone, so no state is kept.
    return {{0.0f, 0.0f}, glm::vec2(1.0f + 0.03f * std::sin(1.7f * t)), 0.12f * t};
}

// The sweep waits until the card's age is 0.228 s, then takes half a second to go from −120 to 316
// px, past the 236 px card. At 0.478 s it is at 98 px. The clamp holds it at either end.
float shine_left(float appear) { return std::clamp((appear - 0.228f) * 2.0f, 0.0f, 1.0f) * 436.0f - 120.0f; }

// --- the systems ---------------------------------------------------------------------------------

namespace screen_detail {

// Resources that may be absent. deal_cards has a fallback for each: no painted face, the default
// font, or a null spell table.
struct Stores {
    engine::Option<engine::ResMut<engine::Assets<fill::FillMaterial>>> fills;
    engine::Option<engine::Res<hud::HudFont>> font;
    engine::Option<engine::Res<ui_action::Spells>> spells;
    using bundle = engine::Bundle<decltype(fills), decltype(font), decltype(spells)>;
};

void deal_cards(engine::Commands commands, engine::Res<Offer> offer, engine::Res<Run> run,
                engine::Query<engine::Entity, engine::Opt<const engine::Children>, engine::With<hud::OfferRow>> rows,
                Stores stores) {
    // Dealing on a change alone matters, because it replaces the card entities and would restart
    // their entrance.
    if (!offer.is_changed()) return;
    auto row = rows.single();
    if (!row) return;
    auto [e, children] = *row;
    // The old cards go before new ones are spawned, and recursively, so that their texts, icons
    // and sweeps go with them.
    if (children)
        for (engine::Entity c : children->to_vector()) {
            auto ec = commands.entity(c);
            engine::despawn_recursive(ec);
        }
    // This local string has to live through the loop, since spawn_card and its helpers take the
    // font by reference.
    const std::string font = stores.font ? (*stores.font)->font : std::string(hud::FRIZQT);
    const ui_action::Spells* spells = stores.spells ? &**stores.spells : nullptr;
    auto* fills = stores.fills ? &**stores.fills : nullptr;
    for (std::size_t k = 0; k < offer->cards.size(); ++k) {
        const Choice& c = offer->cards[k];
        spawn_card(commands, e, k, hud::describe_card(c, *run, spells), rarity(c, *run), font, fills);
    }
}

// Turns this frame's input into at most one pending pick and does not touch the run; animate_cards
// applies the pick later. A digit beats a click, and confirm counts when there is neither.
void choose_card(engine::Res<engine::State<Phase>> phase, engine::Res<input::Actions> actions, engine::Res<Offer> offer,
                 engine::ResMut<PendingPick> pending, engine::ResMut<CardCursor> cursor,
                 engine::Query<const Card&, const engine::Interaction&, engine::Changed<engine::Interaction>> pressed) {
    if (phase->get() != Phase::LevelUp) {
        // The cursor goes back to the first card while the screen is closed. Writing it just when
        // it differs avoids a needless write on each frame of play.
        if (cursor->index != 0) cursor->index = 0;
        return;
    }
    // Once a pick is pending, further input is ignored until it has been applied, so the choice
    // cannot change during its animation.
    if (pending->pick) return;
    std::optional<std::size_t> candidate;
    for (auto [card, interaction] : pressed) {
        // The query yields cards whose interaction changed, so holding the button does not count
        // again. A press during the entrance is dropped, not remembered.
        if (interaction == engine::Interaction::Pressed && card.appear >= kEntrance) {
            candidate = std::size_t(card.index);
            break;
        }
    }
    std::optional<std::size_t> key;
    // Digits are already zero-based card indices here. If several arrive in one frame the highest
    // wins: 0 and 2 together choose card 2.
    for (std::uint8_t d : actions->digits)
        if (d <= 2) key = std::max<std::size_t>(key.value_or(0), d);
    if (key) candidate = key;
    const std::size_t last = offer->cards.empty() ? 0 : offer->cards.size() - 1;
    std::size_t at = cursor->index;
    // The moves apply in order and stop at the ends instead of wrapping: with three cards, Right
    // at index 2 stays at 2.
    for (const input::MenuCommand& c : actions->menu_commands) {
        if (c.kind == input::MenuKind::Left && at > 0) --at;
        if (c.kind == input::MenuKind::Right && at < last) ++at;
    }
    // A new offer may be shorter than the last one, so a cursor left at 2 comes back to 0 when a
    // single card is dealt.
    at = std::min(at, last);
    if (cursor->index != at) cursor->index = at;
    // The cursor has already moved this frame, so a move and a confirm arriving together choose
    // the card moved to.
    const std::optional<std::size_t> choice = actions->confirm && !candidate ? std::optional(at) : candidate;
    // Rejects an index the offer does not have, such as the third digit when two cards were dealt,
    // or a confirm on an empty offer.
    if (choice && *choice < offer->cards.size()) pending->pick = PendingPick::Held{*choice, 0.0f};
}

// The Without filters keep the queries apart. Cards and rays both write UiTransform, so no entity
// may match both; a new query here that writes a shared component needs the same care.
struct CardNodes {
    engine::Query<engine::Mut<Card>, const engine::Interaction&, engine::Opt<const engine::ComputedNode>,
                  engine::Opt<const engine::UiGlobalTransform>, engine::Mut<engine::Visibility>, engine::Mut<engine::UiTransform>,
                  engine::Mut<engine::BoxShadow>, engine::Without<CardShine>, engine::Without<Rays>>
        cards;
    engine::Query<const CardShine&, engine::Mut<engine::Node>, engine::Without<Card>, engine::Without<Rays>> shines;
    engine::Query<engine::Entity, engine::Opt<engine::Mut<engine::UiTransform>>, engine::With<Rays>, engine::Without<Card>,
                  engine::Without<CardShine>>
        rays;
    engine::Query<const engine::platform::Window&> windows;
    using bundle = engine::Bundle<decltype(cards), decltype(shines), decltype(rays), decltype(windows)>;
};

// What hud::pick changes when a card finally applies; animate_cards uses it in its last step
// alone.
struct PickTarget {
    engine::ResMut<Run> run;
    engine::ResMut<Offer> offer;
    engine::ResMut<Rng> rng;
    engine::ResMut<engine::NextState<Phase>> next;
    using bundle = engine::Bundle<decltype(run), decltype(offer), decltype(rng), decltype(next)>;
};

void animate_cards(engine::Commands commands, engine::Res<engine::State<Phase>> phase, engine::Res<engine::RealTime> time,
                   engine::ResMut<PendingPick> pending, engine::Res<CardCursor> cursor, CardNodes nodes, PickTarget target) {
    // Leaving LevelUp discards an unfinished pick, so it cannot fire when the screen opens again.
    if (phase->get() != Phase::LevelUp) {
        if (pending->pick) pending->pick.reset();
        return;
    }
    const float t = time->elapsed_secs();
    // A stall of 0.4 s advances the cards by 0.05 s. The time t is left uncapped, so the rays and
    // the bob follow the real clock.
    const float dt = std::min(time->delta_secs(), kLongestStep);
    for (auto [e, transform] : nodes.rays) {
        // Rays spawned without a transform get one on their first frame here; later frames update
        // it in place.
        if (transform) (*transform).set_if_neq(rays_transform(t));
        else commands.entity(e).insert(rays_transform(t));
    }
    std::optional<glm::dvec2> pointer;
    if (auto w = nodes.windows.single()) pointer = std::get<0>(*w).cursor_physical;
    const std::optional<std::size_t> chosen = pending->pick ? std::optional(pending->pick->index) : std::nullopt;
    std::vector<std::pair<std::uint64_t, float>> appears;
    for (auto [card, interaction, computed, drawn, visibility, transform, shadow] : nodes.cards) {
        // Hovering and pressing both count as the pointer being on the card.
        CardFrame f{t, dt, interaction != engine::Interaction::None,
                    computed ? pointer_over(pointer, *computed, drawn) : std::nullopt, cursor->index == card.get().index, chosen};
        const CardLook look = step_card(card.edit(), f);
        transform.set_if_neq(look.transform);
        if (shadow.get().shadows.size() != 1 || shadow.get().shadows[0] != look.shadow) shadow.set(engine::BoxShadow{{look.shadow}});
        // Inherited rather than plainly visible, so a shown card still follows the visibility of
        // the panel that holds it.
        visibility.set_if_neq(look.shown ? engine::Visibility::Inherited : engine::Visibility::Hidden);
        // Recorded after step_card, so the sweeps below use this frame's age and keep pace with
        // their cards.
        appears.emplace_back(card.get().index, card.get().appear);
    }
    for (auto [shine, node] : nodes.shines) {
        // A sweep finds its card by index, not through the hierarchy. One without a matching card
        // is left where it is.
        const auto it = std::ranges::find(appears, shine.index, &std::pair<std::uint64_t, float>::first);
        if (it == appears.end()) continue;
        const Val left = Val::px(shine_left(it->second));
        if (node.get().left != left) node.edit().left = left;
    }
    if (!pending->pick) return;
    // Uses the same capped step, from the same frame, as each card's own pick timer, so the two
    // reach the end together. At 60 frames a second that is the 17th frame.
    pending->pick->seconds += dt;
    if (pending->pick->seconds < kPickTime) return;
    // The index is copied out first because the reset destroys it. Clearing the pending pick
    // before applying the card leaves the next offer free to take input.
    const std::size_t index = pending->pick->index;
    pending->pick.reset();
    // While levels remain this puts a new offer in place, which deal_cards notices as a change and
    // deals; otherwise it empties the offer and asks for Playing.
    hud::pick(index, *target.run, *target.offer, *target.rng, *target.next);
}

}  // namespace screen_detail

engine::SystemConfigs make_deal_cards() { return engine::system<&screen_detail::deal_cards>("skarrow::cards::deal_cards"); }
engine::SystemConfigs make_choose_card() { return engine::system<&screen_detail::choose_card>("skarrow::cards::choose_card"); }
engine::SystemConfigs make_animate_cards() { return engine::system<&screen_detail::animate_cards>("skarrow::cards::animate_cards"); }

}  // namespace quarnel_app::skarrow::cards

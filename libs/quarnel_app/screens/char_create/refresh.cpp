/*
 * Turns the current selection into what the character-creation screen shows, and keeps the
 * information panels scrolled. create_facts condenses the selection and the catalog into one
 * CreateFacts value; small functions answer from it which text, icon, tint or highlight a marked
 * node wants, and refresh_dynamic and refresh_hover write the answers to the nodes. Values are
 * compared before they are written, so an unchanged node is left alone. The scrolling systems
 * share the ScrollPosition of each panel: scroll_info and scroll_drive move it, and scroll_visuals
 * then clamps it and applies it to the layout, so it belongs after both. A panel's scroll limit is
 * not stored but measured again from the laid-out boxes at each use.
 */
#include "quarnel_app/screens/char_create/refresh.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "quarnel_app/session/npc_text/npc_text.hpp"

namespace quarnel_app::char_create {

namespace {

namespace widgets = glue::widgets;
using glue::art::GlueArt;

// Stands in when there is no catalog or no entry for the race. It becomes part of a text key, as
// in HAIR_NORMAL_STYLE, and since it differs from NONE the facial-hair row stays visible.
constexpr std::string_view kDefaultCustomization = "NORMAL";
// Logical pixels one wheel line scrolls.
constexpr float kWheelLine = 24.0f;
// Alpha of the white background behind a button with a fallback face, when it is chosen or hot and
// when it is neither.
constexpr float kFaceLit = 0.14f, kFaceIdle = 0.05f;

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char above 127 can have.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string glue_text(const glue_strings::GlueStrings* strings, std::string_view key, std::string_view fallback = {}) {
    return glue_strings::text_or(strings, key, fallback);
}

// The racial abilities: ABILITY_INFO_<token>1, 2, … up to the first missing key, one per line.
std::string abilities_text(const glue_strings::GlueStrings* strings, std::string_view token) {
    std::string out;
    if (!strings) return out;
    // The numbers must run without a gap: with keys 1, 2 and 4 present, the loop returns at 3 and
    // the fourth text is not shown.
    for (unsigned n = 1;; ++n) {
        const std::string key = "ABILITY_INFO_" + std::string(token) + std::to_string(n);
        const auto it = strings->texts.find(key);
        if (it == strings->texts.end()) return out;
        // The break goes before each line but the first, so the text has no trailing empty line.
        if (n > 1) out += '\n';
        out += it->second;
    }
}

// The pointer leads into the resource itself, so use it only within the system's run. Null means
// the resource is absent, which create_facts accepts.
const Catalog* catalog_in(const engine::Option<engine::Res<entities::CharCreate>>& c) {
    return c ? &(*c)->catalog : nullptr;
}

const glue::art::SizedImage* sheet_of(const GlueArt* art, IconSheet sheet) {
    if (!art) return nullptr;
    const glue::art::Sized* s = nullptr;
    // A new IconSheet value needs its own case here, because s would otherwise still be null when
    // it is dereferenced below.
    switch (sheet) {
        case IconSheet::Races: s = &art->races; break;
        case IconSheet::Classes: s = &art->classes; break;
        case IconSheet::Factions: s = &art->factions; break;
    }
    // The sheet itself can be missing even when the art resource exists; both cases come back as
    // null and the caller leaves the icon as it is.
    return *s ? &**s : nullptr;
}

// Writes the text as the node's runs, keeping its base colour; marks it only on a difference.
void put_text(engine::Mut<engine::Text>& node, const std::string& wanted, bool wrap) {
    const engine::Text& now = node.get();
    // The colour of the first run serves as the base for the new text; a node that has no runs yet
    // starts from white.
    const glm::vec4 base = now.spans.empty() ? glm::vec4(1.0f) : now.spans[0].colour;
    engine::Text next;
    for (widgets::MarkupRun& r : widgets::markup_spans(wanted, base, wrap)) next.spans.push_back({std::move(r.text), r.colour});
    node.set_if_neq(next);
}

void put_colour(engine::Mut<engine::ImageNode>& image, glm::vec4 colour) {
    if (image.get().colour != colour) image.edit().colour = colour;
}

engine::Display shown_if(bool on) { return on ? engine::Display::Flex : engine::Display::None; }

// A node that is shown again gets Flex whatever its display was before, so use this only on nodes
// laid out as Flex.
void set_display(engine::Mut<engine::Node>& node, bool on) {
    const engine::Display d = shown_if(on);
    if (node.get().display != d) node.edit().display = d;
}

// Race and gender actions carry the value itself, but a class action carries a slot. With classes
// {1, 2, 4} and class 4 selected, slot 2 is chosen; slot 3 yields an empty optional, which equals
// no class id.
bool chosen(const CreateAction& a, const CreateFacts& f) {
    switch (a.kind) {
        case CreateAction::Race: return a.a == f.race;
        case CreateAction::Gender: return a.a == f.gender;
        case CreateAction::Class: return f.class_in_slot(a.a) == f.class_id;
        default: return false;
    }
}

// A node without an Interaction is not hot; a pressed one is, just as a hovered one.
bool hot(const engine::Interaction* i) { return i && *i != engine::Interaction::None; }

// The limit and offset of one panel, from the layout of its node and its children.
struct PanelScroll {
    // Both values are logical pixels, whereas the boxes they are measured from are physical.
    float offset = 0, limit = 0;
};
// Children without a computed layout, and children that are themselves InfoScroll nodes, are not
// matched by LaidOut and add nothing to the height. Without children the limit comes out as 0.
PanelScroll panel_scroll(const engine::ComputedNode& node, float offset, const engine::Children* kids, const LaidOut& laid_out) {
    std::vector<engine::ComputedNode> boxes;
    if (kids)
        for (engine::Entity k : *kids)
            if (auto item = laid_out.get(k)) boxes.push_back(std::get<0>(*item));
    return {offset, max_scroll(node, content_height(node, boxes))};
}

// Empty when the target is not an InfoScroll node or has no ScrollPosition yet; callers then skip
// the control for this run.
std::optional<PanelScroll> target_scroll(const InfoNodes& panels, const LaidOut& laid_out, engine::Entity target) {
    auto item = panels.get(target);
    if (!item) return std::nullopt;
    auto& [e, node, pos, interaction, kids] = *item;
    (void)e, (void)interaction;
    return panel_scroll(node, pos.get().y, kids, laid_out);
}

// The offset is read afresh on each call, so several moves in one run add up, each kept within the
// limit. A positive delta moves towards the end of the content.
void move_panel(InfoNodes& panels, const LaidOut& laid_out, engine::Entity target, float delta) {
    auto item = panels.get(target);
    if (!item) return;
    auto& [e, node, pos, interaction, kids] = *item;
    (void)e, (void)interaction;
    const PanelScroll s = panel_scroll(node, pos.get().y, kids, laid_out);
    pos.set_if_neq(ScrollPosition{scrolled(s.offset, delta, s.limit)});
}

}  // namespace

Faction faction_of(uint8_t race) {
    switch (race) {
        case 1:
        case 3:
        case 4:
        case 7: return Faction::Alliance;
        default: return Faction::Horde;
    }
}

std::string race_token(const Catalog* catalog, uint8_t race) {
    const std::optional<std::string_view> file = catalog ? catalog->race_file(race) : std::nullopt;
    return upper(file.value_or("Human"));
}

std::string_view class_token(uint8_t class_id) {
    switch (class_id) {
        case 2: return "PALADIN";
        case 3: return "HUNTER";
        case 4: return "ROGUE";
        case 5: return "PRIEST";
        case 7: return "SHAMAN";
        case 8: return "MAGE";
        case 9: return "WARLOCK";
        case 11: return "DRUID";
        default: return "WARRIOR";
    }
}

std::string_view race_name(uint8_t race) {
    const std::string_view name = npc_text::race_name(race);
    return name.empty() ? "?" : name;
}

std::string_view class_name(uint8_t class_id) {
    const std::string_view name = npc_text::class_name(class_id);
    return name.empty() ? "?" : name;
}

// The bounds check matters because markers may name more slots than the race has classes; such a
// slot has an empty text, no icon and a hidden button.
std::optional<uint8_t> CreateFacts::class_in_slot(size_t slot) const {
    if (slot >= classes.size()) return std::nullopt;
    return classes[slot];
}

// The tokens are copied into strings, so the result does not depend on the catalog's lifetime. The
// hair token depends on the race alone, the facial-hair token on race and gender, so a change of
// gender can alter the last dial's label and visibility.
CreateFacts create_facts(const CreateSelection& s, const Catalog* catalog) {
    CreateFacts f;
    f.race = s.race, f.gender = s.gender, f.class_id = s.class_id;
    f.faction = faction_of(s.race);
    f.classes = race_classes(catalog, s.race);
    f.race_token = race_token(catalog, s.race);
    const std::optional<std::string_view> hair = catalog ? catalog->hair_customization(s.race) : std::nullopt;
    const std::optional<std::string_view> facial =
        catalog ? catalog->facial_hair_customization(s.race, s.gender) : std::nullopt;
    f.hair_token = std::string(hair.value_or(kDefaultCustomization));
    f.facial_hair_token = std::string(facial.value_or(kDefaultCustomization));
    return f;
}

// An empty optional and an empty string differ: the first leaves the node's text untouched, the
// second clears it.
std::optional<std::string> dyn_text(const DynText& m, const CreateFacts& f, const glue_strings::GlueStrings* strings) {
    const bool alliance = f.faction == Faction::Alliance;
    switch (m.kind) {
        case DynText::DialLabel:
            switch (m.sub) {
                case 0: return glue_text(strings, "CHAR_CUSTOMIZATION1_DESC", "Skin Color");
                case 1: return glue_text(strings, "CHAR_CUSTOMIZATION2_DESC", "Face");
                case 2: return glue_text(strings, "HAIR_" + f.hair_token + "_STYLE", "Hair Style");
                case 3: return glue_text(strings, "HAIR_" + f.hair_token + "_COLOR", "Hair Color");
                default: return glue_text(strings, "FACIAL_HAIR_" + f.facial_hair_token, "Facial Hair");
            }
        case DynText::Name:
            switch (m.sub) {
                case 0: return alliance ? glue_text(strings, "ALLIANCE", "Alliance") : glue_text(strings, "HORDE", "Horde");
                case 1: return std::string(race_name(f.race));
                default: return std::string(class_name(f.class_id));
            }
        case DynText::Info:
            switch (m.sub) {
                case 0: return glue_text(strings, alliance ? "FACTION_INFO_ALLIANCE" : "FACTION_INFO_HORDE");
                case 1: return glue_text(strings, "RACE_INFO_" + f.race_token);
                default: return glue_text(strings, "CLASS_" + std::string(class_token(f.class_id)));
            }
        case DynText::Abilities: return abilities_text(strings, f.race_token);
        case DynText::ClassSlot: {
            const std::optional<uint8_t> c = f.class_in_slot(m.sub);
            // An unused slot gives an empty string rather than none, so the name left by the
            // previous race is wiped.
            return c ? std::string(class_name(*c)) : std::string();
        }
        default: return std::nullopt;  // the name field, and kinds that do not exist
    }
}

std::optional<IconCell> race_cell(uint8_t race, uint8_t gender) {
    // Column and row of each race's male icon; the female icons are two rows lower.
    static constexpr std::array<std::array<uint8_t, 2>, 8> kCells{{{0, 0}, {3, 1}, {1, 0}, {3, 0}, {1, 1}, {0, 1}, {2, 0}, {2, 1}}};
    // Also guards the index below, since race 0 would otherwise read outside the array.
    if (race < 1 || race > kCells.size()) return std::nullopt;
    // For race 4 and a nonzero gender the table gives column 3, row 0, and the row becomes 2; the
    // cell is then 0.75, 0.5 to 1, 0.75.
    const float c = kCells[race - 1][0], r = float(kCells[race - 1][1] + (gender != 0 ? 2 : 0));
    return IconCell{c / 4, r / 4, (c + 1) / 4, (r + 1) / 4};
}

// The columns are not exact quarters, so the cells cannot be computed as in race_cell: on a sheet
// 256 texels wide the column edges fall at 0, 64, 127, 190 and 253.
std::optional<IconCell> class_cell(uint8_t class_id) {
    switch (class_id) {
        case 1: return IconCell{0, 0, 0.25f, 0.25f};
        case 2: return IconCell{0, 0.5f, 0.25f, 0.75f};
        case 3: return IconCell{0, 0.25f, 0.25f, 0.5f};
        case 4: return IconCell{0.49609375f, 0, 0.7421875f, 0.25f};
        case 5: return IconCell{0.49609375f, 0.25f, 0.7421875f, 0.5f};
        case 7: return IconCell{0.25f, 0.25f, 0.49609375f, 0.5f};
        case 8: return IconCell{0.25f, 0, 0.49609375f, 0.25f};
        case 9: return IconCell{0.7421875f, 0.25f, 0.98828125f, 0.5f};
        case 11: return IconCell{0.7421875f, 0, 0.98828125f, 0.25f};
        default: return std::nullopt;
    }
}

IconCell faction_cell(Faction faction) {
    return faction == Faction::Alliance ? IconCell{0, 0, 0.5f, 1} : IconCell{0.5f, 0, 1, 1};
}

std::optional<IconPick> dyn_icon(const DynIcon& m, const CreateFacts& f) {
    // Carries a missing cell through as a missing pick, so an unknown race or class leads to no
    // icon change instead of a wrong cell.
    auto on = [](IconSheet sheet, std::optional<IconCell> cell) -> std::optional<IconPick> {
        if (!cell) return std::nullopt;
        return IconPick{sheet, *cell};
    };
    switch (m.kind) {
        // The marker holds the race id, but the gender comes from the selection, so all race icons
        // switch together when the gender changes.
        case DynIcon::Race: return on(IconSheet::Races, race_cell(m.sub, f.gender));
        case DynIcon::ClassSlot: {
            const std::optional<uint8_t> c = f.class_in_slot(m.sub);
            return c ? on(IconSheet::Classes, class_cell(*c)) : std::nullopt;
        }
        case DynIcon::Chosen:
            if (m.sub == 0) return IconPick{IconSheet::Factions, faction_cell(f.faction)};
            if (m.sub == 1) return on(IconSheet::Races, race_cell(f.race, f.gender));
            return on(IconSheet::Classes, class_cell(f.class_id));
        default: return std::nullopt;
    }
}

// The cell 0.75, 0.5 to 1, 0.75 on a 256 by 256 sheet becomes texels 192, 128 to 256, 192.
engine::URect cell_texels(const IconCell& cell, glm::vec2 size) {
    return {{cell.left * size.x, cell.top * size.y}, {cell.right * size.x, cell.bottom * size.y}};
}

glm::vec4 faction_colour(DynTint::Kind kind, Faction faction, float alpha) {
    const bool alliance = faction == Faction::Alliance;
    // Every kind other than Accent falls through to the darker backdrop pair.
    if (kind == DynTint::Accent)
        return alliance ? widgets::srgb(0.09f, 0.09f, 0.19f, alpha) : widgets::srgb(0.19f, 0.05f, 0.05f, alpha);
    return alliance ? widgets::srgb(0.05f, 0.06f, 0.10f, alpha) : widgets::srgb(0.09f, 0.05f, 0.05f, alpha);
}

// Only differences between positions count, so a shift shared by all children, such as the scroll
// offset, cancels out. Children spanning 100 to 140 and 150 to 210 with insets of 10 in total give
// 210 - 100 + 10 = 120.
float content_height(const engine::ComputedNode& node, std::span<const engine::ComputedNode> children) {
    float top = 0, bottom = 0;
    bool any = false;
    for (const engine::ComputedNode& c : children) {
        if (!c.displayed) continue;
        // The first displayed child sets both edges; starting from 0 would count the space between
        // the window's origin and the panel as content.
        top = any ? std::min(top, c.position.y) : c.position.y;
        bottom = any ? std::max(bottom, c.position.y + c.size.y) : c.position.y + c.size.y;
        any = true;
    }
    // Returning the node's own height makes max_scroll 0, so an empty panel does not scroll.
    if (!any) return node.size.y;
    const float insets = node.border.top + node.padding.top + node.padding.bottom + node.border.bottom;
    return bottom - top + insets;
}

float max_scroll(const engine::ComputedNode& node, float content) {
    // Sizes are physical and the result logical: content of 700 in a node of 500 at an inverse
    // scale of 0.5 can scroll 100. Content shorter than the node gives 0, not a negative limit.
    return std::fmax(0.0f, (content - node.size.y) * node.inverse_scale_factor);
}

// With a limit of 100, an offset of 90 moved by 24 stops at 100, and 10 moved by -24 stops at 0.
// The limit must not be negative, which max_scroll ensures.
float scrolled(float offset, float delta, float limit) { return std::fmin(limit, std::fmax(0.0f, offset + delta)); }

// --- systems -------------------------------------------------------------------------------------

void refresh_dynamic(DynamicSources src, DynamicNodes nodes) {
    // The selection changes every frame while the caret blinks; a fresh screen needs its content too.
    if (!src.selection.is_changed() && src.fresh.is_empty()) return;
    // Computed once for the whole run, so texts, icons and tints agree with each other.
    const CreateFacts f = create_facts(src.selection.get(), catalog_in(src.catalog));
    const GlueArt* art = src.art ? &**src.art : nullptr;
    const glue_strings::GlueStrings* strings = src.strings ? &**src.strings : nullptr;

    for (auto [marker, image] : nodes.icons) {
        const std::optional<IconPick> pick = dyn_icon(marker, f);
        const glue::art::SizedImage* sheet = pick ? sheet_of(art, pick->sheet) : nullptr;
        // Without a pick or a sheet the node keeps its present image; for an unused class slot
        // that does not show, as its button is hidden further down.
        if (!sheet) continue;
        // Works on a copy so that the fields not set here survive and a single comparison decides
        // whether to write.
        engine::ImageNode img = image.get();
        img.image = sheet->image;
        img.rect = cell_texels(pick->cell, sheet->size);
        img.colour = widgets::kFaceWhite;
        image.set_if_neq(img);
    }
    for (auto [marker, text, layout] : nodes.texts) {
        const std::optional<std::string> wanted = dyn_text(marker, f, strings);
        // A text without a TextLayout is treated as wrapping.
        if (wanted) put_text(text, *wanted, layout ? layout->wrap : true);
    }
    for (auto [marker, image, background] : nodes.tints) {
        const auto kind = DynTint::Kind(marker.kind);
        if (kind == DynTint::Accent) {
            // An accent with an image is tinted opaquely; only one without an image falls back to
            // its background, at alpha 0.8.
            if (image) put_colour(*image, faction_colour(kind, f.faction, 1.0f));
            else if (background) background->set_if_neq({faction_colour(kind, f.faction, 0.8f)});
        } else if (kind == DynTint::Backdrop && background) {
            background->set_if_neq({faction_colour(kind, f.faction, 1.0f)});
        }
    }
    // Dial 4 is the facial-hair dial, the one dyn_text labels from the same token; NONE means
    // there is nothing to choose, so the row is taken away.
    for (auto [row, node] : nodes.rows)
        if (row.dial == 4) set_display(node, f.facial_hair_token != "NONE");
    // Slots count from 0, so a race with six classes shows the buttons of slots 0 to 5 and hides
    // those after them.
    for (auto [action, node] : nodes.class_buttons)
        if (action.kind == CreateAction::Class) set_display(node, action.a < f.classes.size());
}

void refresh_hover(engine::Res<CreateSelection> selection, engine::Option<engine::Res<entities::CharCreate>> catalog,
                   engine::Option<engine::Res<GlueArt>> art, ActionFlags flags, PlainButtons buttons, HoverLabels labels) {
    // Not gated on a changed selection as refresh_dynamic is, because hovering changes the result
    // while the selection stays the same.
    const CreateFacts f = create_facts(selection.get(), catalog_in(catalog));
    const bool race_art = art && art->races.has_value();
    const bool pending = selection->pending != 0;

    for (auto [action, lock, disabled] : flags) {
        if (lock) {
            const bool on = chosen(action, f);
            if (lock->get().v != on) lock->edit().v = on;
        }
        // Follows the pending value both ways, so Accept becomes usable again once it returns to
        // 0.
        if (disabled && action.kind == CreateAction::Accept && disabled->get().v != pending) disabled->edit().v = pending;
    }
    for (auto [action, interaction, background, fallback, kids] : buttons) {
        const bool lit = chosen(action, f) || hot(interaction);
        if (fallback && background) background->set_if_neq({glm::vec4(1.0f, 1.0f, 1.0f, lit ? kFaceLit : kFaceIdle)});
        if (!kids) continue;
        // Labels are hidden only when the race sheet exists and the button is not lit; without
        // that sheet they stay visible. Inherited lets a hidden parent still hide the label.
        for (engine::Entity k : *kids)
            if (auto label = labels.get(k))
                std::get<0>(*label).set_if_neq(lit || !race_art ? engine::Visibility::Inherited : engine::Visibility::Hidden);
    }
}

void scroll_info(engine::Commands commands, engine::MessageReader<engine::platform::MouseWheel> wheels,
                 InfoNodesWithout bare, InfoNodes panels, LaidOut laid_out) {
    // InfoNodes matches only panels that have a ScrollPosition, so wheel, arrows and thumb have no
    // effect on a new panel until this insert is applied.
    for (auto [e] : bare) commands.entity(e).insert(ScrollPosition{});
    for (const engine::platform::MouseWheel* wheel : wheels.read()) {
        // Three lines become 72 logical pixels, while amounts not given in lines are used
        // unchanged.
        const float dy = wheel->unit == engine::platform::ScrollUnit::Line ? wheel->y * kWheelLine : wheel->y;
        for (auto [e, node, pos, interaction, kids] : panels) {
            (void)e;
            if (!hot(interaction)) continue;
            const PanelScroll s = panel_scroll(node, pos.get().y, kids, laid_out);
            // The sign is turned because a positive wheel amount means up, towards offset 0. Since
            // the offset is read again for each message, several messages in one run add up.
            pos.set_if_neq(ScrollPosition{scrolled(s.offset, -dy, s.limit)});
        }
    }
}

void scroll_drive(ScrollControls controls, InfoNodes panels, LaidOut laid_out) {
    if (controls.clicks && !controls.clicks->entities.empty()) {
        // Handled before the check for mouse motion below, so a click counts even when the pointer
        // is still.
        for (auto [e, arrow] : controls.arrows)
            if (controls.clicks->hit(e)) move_panel(panels, laid_out, arrow.target, arrow.up ? -arrow.step : arrow.step);
    }
    const float dy = controls.input ? controls.input->motion.delta.y : 0.0f;
    if (dy == 0) return;
    for (auto [thumb, interaction] : controls.thumbs) {
        // A span that is zero, negative or not a number is skipped, as the next step divides by
        // it.
        if (interaction != engine::Interaction::Pressed || !(thumb.span > 0)) continue;
        const std::optional<PanelScroll> s = target_scroll(panels, laid_out, thumb.target);
        // Scales pointer motion to content: with a limit of 300 and a span of 100, moving 10 down
        // scrolls 30. A limit of 0 gives no movement.
        if (s) move_panel(panels, laid_out, thumb.target, s->limit * dy / thumb.span);
    }
}

void scroll_visuals(engine::Option<engine::Res<GlueArt>> art, InfoNodes panels, LaidOut laid_out, ScrollParts parts) {
    // The content follows the offset whatever art there is. Content that shrank below the offset
    // (another race's shorter text) pulls the offset back, so no text is left scrolled out of reach.
    for (auto [e, node, pos, interaction, kids] : panels) {
        (void)e, (void)interaction;
        const PanelScroll s = panel_scroll(node, pos.get().y, kids, laid_out);
        // Comes before the children are placed, so they already use the corrected offset in this
        // run.
        if (s.offset > s.limit) pos.set_if_neq(ScrollPosition{s.limit});
        if (!kids) continue;
        for (engine::Entity k : *kids) {
            auto item = parts.content.get(k);
            if (!item) continue;
            engine::Mut<engine::Node>& child = std::get<0>(*item);
            // Children with another position type keep their place while the rest of the content
            // scrolls.
            if (child.get().position != engine::PositionType::Relative) continue;
            const engine::Val top = engine::Val::px(-pos.get().y);
            if (child.get().top != top) child.edit().top = top;
        }
    }
    // Only the scroll-bar visuals need the art, so this return must stay below the content loop;
    // otherwise a screen without art would not scroll.
    if (!art || !art->scroll) return;
    const glue::art::ScrollArt& bar = *art->scroll;

    for (auto [arrow, interaction, image, disabled] : parts.arrows) {
        const std::optional<PanelScroll> s = target_scroll(panels, laid_out, arrow.target);
        if (!s) continue;
        // At a limit of 0 both tests fail and both arrows are disabled.
        const bool enabled = arrow.up ? s->offset > 0 : s->offset < s->limit;
        const glue::art::ScrollBtnArt& faces = arrow.up ? bar.up : bar.down;
        const bool pressed = interaction && *interaction == engine::Interaction::Pressed;
        // Disabled wins over pressed, so an arrow held down at the end of the content shows its
        // disabled face.
        const engine::Handle<engine::Image>& wanted = !enabled ? faces.disabled : pressed ? faces.down : faces.up;
        if (image.get().image != wanted) image.edit().image = wanted;
        if (disabled && disabled->get().v != !enabled) disabled->edit().v = !enabled;
    }
    for (auto [thumb, node] : parts.thumbs) {
        const std::optional<PanelScroll> s = target_scroll(panels, laid_out, thumb.target);
        if (!s) continue;
        // The test on the limit avoids dividing by zero; a panel with nothing to scroll has its
        // thumb at the top.
        const float fraction = s->limit > 0 ? std::clamp(s->offset / s->limit, 0.0f, 1.0f) : 0.0f;
        // An offset of 75 with a limit of 300 and a span of 80 puts the thumb at 20. This is the
        // inverse of the scaling in scroll_drive, so within the limits a dragged thumb moves as
        // far as the pointer; both must use the same span.
        const engine::Val top = engine::Val::px(fraction * thumb.span);
        if (node.get().top != top) node.edit().top = top;
    }
    for (auto [hides, visibility] : parts.hides) {
        const std::optional<PanelScroll> s = target_scroll(panels, laid_out, hides.target);
        // If the target panel is not found, the visibility stays as it was.
        if (s) visibility.set_if_neq(s->limit > 0 ? engine::Visibility::Inherited : engine::Visibility::Hidden);
    }
}

}  // namespace quarnel_app::char_create

/*
 * Brings the screen's rows, banner, buttons and model preview into line with the roster. Data
 * flows one way, from the roster, the connection status and the string and area tables into
 * interface nodes and the preview resource; the roster is only read. Nearly every write is
 * preceded by a comparison, so a node or resource that already holds the right value is not marked
 * changed. The text helpers accept missing tables and give fallback or empty text instead.
 */
#include "quarnel_app/screens/char_select/refresh.hpp"

#include <array>
#include <cstdint>
#include <variant>

#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/screens/glue_strings.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/session/npc_text/npc_text.hpp"
#include "quarnel_app/game/portrait/glue_booth.hpp"

namespace quarnel_app::char_select::refresh {

namespace {

using screen::SelectAction;
namespace booth = portrait::glue_booth;

constexpr uint32_t kGhostFlag = 0x2000;
// The race whose scene is the backdrop while no character is selected.
constexpr uint8_t kNoSelectionRace = 2;

// Replaces the first `token` of `text`, when there is one.
void replace_first(std::string& text, std::string_view token, std::string_view value) {
    if (const size_t at = text.find(token); at != std::string::npos) text.replace(at, token.size(), value);
}

// Writes `wanted` as the node's one span, keeping the colour the screen gave it.
void put_text(engine::Mut<engine::Text>& text, const std::string& wanted) {
    const engine::Text& now = text.get();
    if (now.spans.size() == 1 && now.spans[0].text == wanted) return;
    // A node without spans already shows nothing, so empty text is not written to it.
    if (now.spans.empty() && wanted.empty()) return;
    // A node without spans has no colour to keep and starts out opaque white.
    const glm::vec4 colour = now.spans.empty() ? glm::vec4(1.0f) : now.spans[0].colour;
    text.set(engine::Text::plain(wanted, colour));
}

std::string zone_name(const area::AreaTableRes* areas, uint32_t zone) {
    // A missing table and an unknown zone both give an empty line.
    if (!areas) return {};
    const std::optional<std::string_view> name = (*areas)->name(zone);
    return name ? std::string(*name) : std::string();
}

std::string row_line(const ListSources& sources, const Roster& roster, const screen::RowText& at) {
    // Rows past the end get empty text, which clears what a longer list left there.
    if (at.row >= roster.characters.size()) return {};
    const Character& c = roster.characters[at.row];
    switch (at.line) {
    case 0: return c.name;
    case 1: return level_line(sources.strings ? &(*sources.strings).get() : nullptr, c);
    case 2: return zone_name(sources.areas ? &(*sources.areas).get() : nullptr, c.zone);
    default: return {};
    }
}

// The world connection is gone (the session ended) and no login is waiting for an answer.
bool server_down(const ListSources& sources, const Roster& roster) {
    return sources.status && (*sources.status)->last_end.has_value() && !roster.pending.has_value();
}

}  // namespace

std::string_view class_name(uint8_t class_id) {
    const std::string_view name = npc_text::class_name(class_id);
    return name.empty() ? "?" : name;
}

std::string level_line(const glue_strings::GlueStrings* strings, const Character& c) {
    // One bit decides, whatever else `flags` holds: 0x2001 takes the ghost text, 0x0001 the plain
    // one.
    std::string line = (c.flags & kGhostFlag) != 0
                           ? glue_strings::text_or(strings, "CHARACTER_SELECT_INFO_GHOST", "Level %d %s (Ghost)")
                           : glue_strings::text_or(strings, "CHARACTER_SELECT_INFO", "Level %d %s");
    // Each value is found by its own token, so a translated string may put the class before the
    // level. The class name goes in last and is not searched for tokens. Level 12 and class "Mage"
    // turn "Level %d %s" into "Level 12 Mage".
    replace_first(line, "%d", std::to_string(c.level));
    replace_first(line, "%s", class_name(c.class_));
    return line;
}

std::string banner_text(const glue_strings::GlueStrings* strings, const Roster& roster, bool down) {
    if (!roster.realm) return {};
    const quarnel_protocol::RealmInfo& realm = *roster.realm;
    std::string suffix;
    // Realm types outside these cases get no suffix.
    switch (realm.realm_type) {
    case 1:
    case 3:
    case 5: suffix = glue_strings::text_or(strings, "PVP_PARENTHESES", "(PVP)"); break;
    case 6:
    case 7: suffix = glue_strings::text_or(strings, "RP_PARENTHESES", "(RP)"); break;
    case 8: suffix = glue_strings::text_or(strings, "RPPVP_PARENTHESES", "(RPPVP)"); break;
    default: break;
    }
    std::string text = realm.name;
    if (down) text += "\n(" + glue_strings::text_or(strings, "SERVER_DOWN", "Server down") + ")";
    text += ' ';
    text += suffix;
    // Removes the separating space when no suffix follows it. A realm "A" of type 1 reads "A
    // (PVP)", and with the server down "A", a line break, then "(Server down) (PVP)"; type 0
    // leaves "A " and is trimmed to "A".
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

booth::SelectLook select_look(const Character& c) { return booth::SelectLook::from(c); }

void refresh_list(engine::Res<Roster> roster, ListSources sources, FreshActions fresh, RowButtons rows, ListTexts texts) {
    const bool status_changed = sources.status && (*sources.status).is_changed();
    // With the roster and status unchanged and no fresh actions, nothing on the screen can be out
    // of date, so the texts are not built at all.
    if (!roster.is_changed() && !status_changed && fresh.is_empty()) return;
    const Roster& r = roster.get();
    const size_t count = r.characters.size();

    for (auto [action, visibility] : rows) {
        if (action.tag != SelectAction::Tag::Row) continue;
        // The row nodes stay and are only shown or hidden: with 3 characters, rows 0 to 2 are
        // visible and row 3 onwards is hidden.
        visibility.set_if_neq(action.row < count ? engine::Visibility::Inherited : engine::Visibility::Hidden);
    }
    for (auto [at, text] : texts.rows) put_text(text, row_line(sources, r, at));

    // Two name or banner texts mean a rebuild is under way: those are left for this frame.
    size_t names = 0, banners = 0;
    for ([[maybe_unused]] auto [text] : texts.names) ++names;
    for ([[maybe_unused]] auto [text] : texts.banners) ++banners;
    if (names == 1) {
        const Character* selected = r.selected_character();
        for (auto [text] : texts.names) put_text(text, selected ? selected->name : std::string());
    }
    if (banners == 1) {
        const std::string wanted =
            banner_text(sources.strings ? &(*sources.strings).get() : nullptr, r, server_down(sources, r));
        for (auto [text] : texts.banners) put_text(text, wanted);
    }
}

void refresh_banner_and_buttons(engine::Res<Roster> roster, ActionButtons buttons, CreateButtons creates) {
    const Roster& r = roster.get();
    const bool empty = r.characters.empty();
    // A selection past the end lights no row.
    const size_t lit_row = r.selected_character() ? r.selected.value_or(kMaxCharacters) : SIZE_MAX;
    for (auto [action, disabled, lock] : buttons) {
        const bool lit = lit_row == action.row;
        // The tag is tested too, because `lit` is worked out from `action.row` for every button,
        // including those that are not rows.
        if (action.tag == SelectAction::Tag::Row && lock && lock->get().v != lit) lock->edit().v = lit;
        const bool wants_character = action.tag == SelectAction::Tag::EnterWorld || action.tag == SelectAction::Tag::Delete;
        // Only an empty list turns these buttons off; a list without a valid selection leaves them
        // on.
        const bool off = wants_character && empty;
        if (disabled && disabled->get().v != off) disabled->edit().v = off;
    }
    // A roster without a realm hides the create button just as a full one does.
    const bool no_room = !r.realm || r.characters.size() >= kMaxCharacters;
    for (auto [action, visibility] : creates)
        if (action.tag == SelectAction::Tag::CreateNew)
            visibility.set_if_neq(no_room ? engine::Visibility::Hidden : engine::Visibility::Inherited);
}

void feed_glue_preview(engine::Local<PreviewMemo> memo, engine::Res<Roster> roster,
                       engine::ResMut<booth::GluePreview> preview) {
    const Roster& r = roster.get();
    // The turn is reset once per roster revision. The memo keeps later frames of the same revision
    // from undoing the player's own turning of the model.
    if (memo->seen_revision != r.revision) {
        memo->seen_revision = r.revision;
        if (preview.get().yaw != 0.0f) preview.edit().yaw = 0.0f;
    }
    const Character* selected = r.selected_character();
    const booth::GlueScene backdrop = booth::RaceScene{selected ? selected->race : kNoSelectionRace};
    if (preview.get().scene != backdrop) preview.edit().scene = backdrop;

    const booth::GlueLook& now = preview.get().look;
    if (!selected) {
        if (!std::holds_alternative<booth::NoLook>(now)) preview.edit().look = booth::NoLook{};
        return;
    }
    booth::SelectLook wanted = select_look(*selected);
    // Null when the preview holds no look or one of another kind; the wanted look is then written
    // without a comparison.
    const auto* shown = std::get_if<booth::SelectLook>(&now);
    if (!shown || *shown != wanted) preview.edit().look = std::move(wanted);
}

}  // namespace quarnel_app::char_select::refresh

/*
 * Macro bodies are cut into lines by macro_lines, and both halves of the code start from there.
 * rebind_macro_spells takes the first line of each body that names a spell, resolves it against
 * the spellbook, hands the encoded bindings to the interface and keeps the unencoded ones in
 * MacroBoundSpells. run_macro fires the lines back one by one and takes no part in that search.
 * Rebinding is skipped while the macro generation, the interface and the action bar are unchanged.
 */
#include "quarnel_app/interface/ui_macro/run.hpp"

#include <cstddef>
#include <string>
#include <utility>
#include <variant>

#include "engine/core/log.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/interface/ui_chat/commands.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/spellbook/spellbook.hpp"
#include "quarnel_ui/script/spellbook/state.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/toc.hpp"

namespace quarnel_app::ui_macro {

namespace run {

namespace run_detail {

using Kind = BoundSpell::Kind;
// The parenthesis is part of the match, and case counts: a call written with a space before the
// parenthesis is not found.
constexpr std::string_view kCastCall = "CastSpellByName(";

// Where a line's spell text came from decides what a spell the book lacks binds as.
enum class Source : uint8_t { CastCommand, CastCall };
// The text is a view into the macro body, so a Named must not outlive the string behind it.
struct Named {
    std::string_view text;
    Source source;
};

bool is_cast_command(const ui_chat::commands::SlashCommands& slash, std::string_view word) {
    const auto command = slash.lookup(word);
    const auto* host = command ? std::get_if<ui_chat::commands::HostCommand>(&*command) : nullptr;
    return host != nullptr && *host == ui_chat::commands::HostCommand::Cast;
}

// The quoted text after the first CastSpellByName( of the line; none when unquoted or empty.
std::optional<std::string_view> cast_call_text(std::string_view line) {
    // The text ends at the next quote, not at a parenthesis, so CastSpellByName("Frostbolt(Rank
    // 2)") gives Frostbolt(Rank 2) with its rank. Only the first call on the line is looked at.
    const std::size_t at = line.find(kCastCall);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = line.substr(at + kCastCall.size());
    while (const std::size_t n = quarnel_ui::toc::white_space_at(rest, 0)) rest.remove_prefix(n);
    if (!rest.starts_with('"')) return std::nullopt;
    rest.remove_prefix(1);
    const std::size_t close = rest.find('"');
    if (close == std::string_view::npos || close == 0) return std::nullopt;
    return rest.substr(0, close);
}

// The spell a line names, if it names one.
std::optional<Named> named_spell(const ui_chat::commands::SlashCommands& slash, std::string_view line) {
    if (line.starts_with('/')) {
        const std::string_view after = line.substr(1);
        const std::size_t space = after.find(' ');
        // Without a space the count is npos and the word is the whole rest of the line; a bare
        // cast command then has empty text and names no spell.
        const std::string_view word = after.substr(0, space);
        if (is_cast_command(slash, word)) {
            const std::string_view text =
                space == std::string_view::npos ? std::string_view() : quarnel_ui::toc::trim(after.substr(space + 1));
            if (text.empty()) return std::nullopt;
            return Named{text, Source::CastCommand};
        }
    }
    // Plain lines and slash commands other than cast arrive here, which is how a call inside a
    // script command is found. A cast command has already returned, so its text is never searched
    // for a call.
    if (const auto text = cast_call_text(line)) return Named{*text, Source::CastCall};
    return std::nullopt;
}

}  // namespace run_detail

quarnel_ui::script::macros::MacroBinding binding_of(const BoundSpell& bound) {
    switch (bound.kind) {
        case BoundSpell::Kind::NoSpell: return {0, 0};
        case BoundSpell::Kind::UnknownSpell: return {kUnresolvedSpell, 0};
        case BoundSpell::Kind::Spell: return {bound.spell, 0};
    }
    return {0, 0};
}

// The pieces are views into the body, so the caller must keep that string alive while using them.
std::vector<std::string_view> macro_lines(std::string_view body) {
    std::vector<std::string_view> lines;
    while (true) {
        // Cutting at either character makes "a\r\nb" give "a", an empty piece and "b"; the empty
        // one is dropped, so the style of line ending does not matter.
        const std::size_t end = body.find_first_of("\r\n");
        const std::string_view piece = quarnel_ui::toc::trim(body.substr(0, end));
        if (!piece.empty()) lines.push_back(piece);
        if (end == std::string_view::npos) break;
        body.remove_prefix(end + 1);
    }
    return lines;
}

BoundSpell bound_spell(const ui_chat::commands::SlashCommands& slash, std::string_view body,
                       const quarnel_ui::script::spellbook::SpellBookState& book) {
    using namespace run_detail;
    for (const std::string_view line : macro_lines(body)) {
        const std::optional<Named> named = named_spell(slash, line);
        if (!named) continue;
        if (const auto slot = quarnel_ui::script::spellbook::resolve_spell_by_name(book, named->text))
            return BoundSpell{Kind::Spell, slot->spell_id};
        // The first line naming a spell settles the binding even when the book lacks that spell.
        // With two cast lines of which only the second is known, the result is UnknownSpell; an
        // unknown name in a CastSpellByName call binds as no spell.
        return named->source == Source::CastCommand ? BoundSpell{Kind::UnknownSpell, 0} : BoundSpell{};
    }
    return BoundSpell{};
}

}  // namespace run

bool run_macro(quarnel_ui::script::UiScript& host, uint32_t index) {
    auto [account, character] = host.macros();
    // This state owns its strings, and both macro and the line views point into it. It has to live
    // until the last event is fired, so that a handler changing the macro lists cannot invalidate
    // the text being walked.
    const quarnel_ui::script::macros::MacroState state{std::move(account), std::move(character)};
    const quarnel_ui::script::macros::MacroView* macro = state.find(index);
    if (macro == nullptr) return false;
    const std::vector<std::string_view> lines = run::macro_lines(macro->body);
    if (lines.empty()) return false;
    engine::log::debug("ui_macro: running macro {} ({} line(s))", index, lines.size());
    for (const std::string_view line : lines)
        host.fire_event("EXECUTE_CHAT_LINE", {quarnel_ui::script::types::ScriptValue(line)});
    // True says that the lines were handed over, not that any command in them succeeded.
    return true;
}

void rebind_macro_spells(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                         engine::Option<engine::Res<ui_action::PlayerActions>> actions,
                         engine::Option<engine::Res<ui_chat::commands::SlashCommands>> slash,
                         engine::ResMut<MacroBoundSpells> bound, engine::Local<RebindMemo> memo) {
    if (!host || !slash) return;
    quarnel_ui::script::UiScript& vm = (*host).bypass_change_detection();
    // The memo belongs to the interface, so a new one starts with no generation. An empty optional
    // equals no number, which makes its first pass bind even if the two counters happen to agree.
    std::optional<uint64_t>& last = memo->get(vm);
    const uint64_t generation = vm.macros_generation();
    const bool bar_moved = actions && (*actions).is_changed();
    if (last == generation && !bar_moved) return;
    last = generation;

    auto [account, character] = vm.macros();
    const quarnel_ui::script::macros::MacroState state{std::move(account), std::move(character)};
    auto [tabs, slots] = vm.spellbook();
    const quarnel_ui::script::spellbook::SpellBookState book{std::move(tabs), std::move(slots)};
    std::map<uint32_t, run::BoundSpell> fresh;
    // Indexes start at 1 and run through both lists, 1 to 36 with 18 per list. An index without a
    // macro gets no entry.
    for (uint32_t index = 1; index <= 2 * quarnel_ui::script::macros::MacroState::kPerList; ++index)
        if (const auto* macro = state.find(index))
            fresh.emplace(index, run::bound_spell((*slash).get(), macro->body, book));

    std::map<uint32_t, quarnel_ui::script::macros::MacroBinding> bindings;
    for (const auto& [index, spell] : fresh) bindings.emplace(index, run::binding_of(spell));
    vm.set_macro_bindings(std::move(bindings));

    // The interface has received its bindings by now in any case, since a replaced one needs them
    // even when the result is the same. Only the resource is left unedited when nothing differs.
    if (fresh == bound.get().by_macro) return;
    size_t spells = 0;
    for (const auto& [index, spell] : fresh) spells += spell.kind == run::BoundSpell::Kind::Spell;
    engine::log::debug("ui_macro: {} macro(s), {} bound to a spell", fresh.size(), spells);
    bound.edit().by_macro = std::move(fresh);
}

}  // namespace quarnel_app::ui_macro

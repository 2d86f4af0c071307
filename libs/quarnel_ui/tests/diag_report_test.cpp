// Warnings and load failures recorded through the Lua state reach the log of the state's model.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>

#include "quarnel_ui/script/diagnostics.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/step.hpp"

namespace {

using namespace quarnel_ui::script;
using diagnostics::Diagnostic;
using diagnostics::DiagnosticKind;

struct DiagStateCloser {
    void operator()(lua_State* L) const { lua_close(L); }
};

TEST(DiagReport, RecordsIntoTheModelsLogOnly) {
    std::unique_ptr<lua_State, DiagStateCloser> state(luaL_newstate());
    lua_State* L = state.get();
    ASSERT_TRUE(protect(L, [](lua_State* s) { model::install_model(s, std::make_unique<model::Model>()); }));

    diagnostics::record_load_failure(L, "Interface\\AddOns\\X\\X.toc");
    diagnostics::record_warning(L, "Interface\\AddOns\\X\\X.toc");
    diagnostics::record_warning(L, "Interface\\AddOns\\X\\X.toc");
    model::borrow_mut(L)->record_script_error("boom");

    const model::ModelRef held = model::borrow(L);
    const std::vector<Diagnostic> rows(held->diagnostics.rows().begin(), held->diagnostics.rows().end());
    const std::vector<Diagnostic> want = {
        {DiagnosticKind::LoadFailure, "Interface\\AddOns\\X\\X.toc", 1, 1},
        {DiagnosticKind::Warning, "Interface\\AddOns\\X\\X.toc", 2, 2},
        {DiagnosticKind::ScriptError, "boom", 3, 1},
    };
    EXPECT_EQ(rows, want);
    // The game side's warning list is the model's own record; these calls write the log alone.
    EXPECT_TRUE(held->warnings.empty());
}

}  // namespace

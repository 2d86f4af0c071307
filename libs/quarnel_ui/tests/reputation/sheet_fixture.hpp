// A full host for the character-sheet panels' tests, with a Lua helper J(...) that joins every
// result by "," through tostring, nils and trailing nils included, and Nth(k, ...), the k-th value.
#pragma once

#include <string>

#include "../eval_host_fixture.hpp"

namespace quarnel_ui::script::testing {

struct PanelSheetHost : EvalHost {
    PanelSheetHost() {
        EXPECT_TRUE(host.run("function J(...) local t = {} for i = 1, arg.n do t[i] = tostring(arg[i]) end "
                             "return table.concat(t, ',') end "
                             "function Nth(k, ...) return arg[k] end"));
    }
    // The results of the expression list, joined.
    std::string all(const std::string& expression) { return eval("J(" + expression + ")"); }
};

}  // namespace quarnel_ui::script::testing

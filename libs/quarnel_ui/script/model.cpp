#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::model {

Model::Model() {
    exhaustion_rows.emplace(1, RestStateRow{"Rested", 2.0f});
    exhaustion_rows.emplace(2, RestStateRow{"Normal", 1.0f});
    exhaustion_rows.emplace(3, RestStateRow{"XXXTired", 1.0f});
    exhaustion_rows.emplace(4, RestStateRow{"XXXTired", 0.5f});
    exhaustion_rows.emplace(5, RestStateRow{"XXXExhausted", 0.25f});
}

Model::~Model() = default;

}  // namespace quarnel_ui::script::model

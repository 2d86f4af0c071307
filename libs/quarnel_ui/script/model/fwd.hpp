// Declarations of the script model's types, for headers that only pass the model around.
#pragma once

struct lua_State;

namespace quarnel_ui::script::model {

class Model;
class ModelMut;
class ModelRef;

}  // namespace quarnel_ui::script::model

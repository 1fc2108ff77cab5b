#pragma once
// The controls a player could press now, as scripts see them: `tap NAME` presses only these, and
// `call controls` lists them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rl {

class Engine;
class GameObject;

// Why a player could not press the control on `obj` now ("it is inactive", "it is scaled to zero
// by 'dialog'", "it is in a transparent group", ...), or nullopt when they could. An object without
// a control gives "it is not a control".
std::optional<std::string> WhyNotPressable(const GameObject& obj);

// Every live object named `name` that carries a control, pressable or not, in creation order.
std::vector<GameObject*> ControlsNamed(const Engine& engine, std::string_view name);

// The one control named `name` that a player could press now. Otherwise nullptr, and `why` says
// what is wrong: no such control, none pressable (and why not), or more than one pressable.
GameObject* PressableControl(const Engine& engine, std::string_view name, std::string& why);

// The names of every control a player could press now, in creation order, each name once.
std::vector<std::string> PressableControlNames(const Engine& engine);

}  // namespace rl

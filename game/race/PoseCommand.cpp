/*
 * Registers a console command whose handler rebuilds the object's name from its arguments, looks
 * the object up and emits its pose on the trace. The returned text carries refusals only; a
 * successful call returns an empty optional.
 */
#include "game/race/PoseCommand.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/core/gameobject.h"
#include "platform/core/trace.h"

namespace redline {

void RegisterPoseCommand() {
    rl::Console::Register(
        "pose", "pose NAME", [](const std::vector<std::string>& args) -> std::optional<std::string> {
            if (args.empty()) return "pose takes one object name";
            // A name with blanks ("Main Camera") arrives in words.
            std::string name = args[0];
            for (std::size_t i = 1; i < args.size(); ++i) name += " " + args[i];
            rl::GameObject* obj = rl::GameObject::Find(name);
            if (!obj) return "no active object \"" + name + "\"";
            // Both readings are in world space, so a child object's pose includes what its parents
            // add.
            const rl::Vec3 p = obj->transform().position();
            const rl::Vec3 r = obj->transform().eulerAngles();
            rl::Trace::Emit(
                "pose",
                {{"obj", name}, {"x", p.x}, {"y", p.y}, {"z", p.z}, {"rx", r.x}, {"ry", r.y}, {"rz", r.z}});
            return std::nullopt;
        });
}

}  // namespace redline

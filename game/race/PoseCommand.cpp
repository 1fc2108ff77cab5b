#include "game/race/PoseCommand.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/app/console.h"
#include "platform/core/gameobject.h"
#include "platform/core/trace.h"

namespace redline {

void RegisterPoseCommand() {
    rl::Console::Register("pose", "pose NAME",
                          [](const std::vector<std::string>& args) -> std::optional<std::string> {
                              if (args.size() != 1) return "pose takes one object name";
                              rl::GameObject* obj = rl::GameObject::Find(args[0]);
                              if (!obj) return "no active object \"" + args[0] + "\"";
                              const rl::Vec3 p = obj->transform().position();
                              const rl::Vec3 r = obj->transform().eulerAngles();
                              rl::Trace::Emit("pose", {{"obj", args[0]},
                                                       {"x", p.x},
                                                       {"y", p.y},
                                                       {"z", p.z},
                                                       {"rx", r.x},
                                                       {"ry", r.y},
                                                       {"rz", r.z}});
                              return std::nullopt;
                          });
}

}  // namespace redline

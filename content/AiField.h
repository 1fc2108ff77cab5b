#pragma once
// The AI opponents' content: the AI car templates ("AiCar1" .. "AiCar4", each a car body with
// its fixed gear and gear torques), their lanes, start positions and progress bars, and the name
// pool. How many race in each level is the levels' data (Levels.json).
namespace rl {
class GameObject;
}

namespace redline {

class GameManager;

inline constexpr int kAiTemplateCount = 4;

// Registers the AI car templates (after the car templates they are built from).
void RegisterAiTemplates();
// Adds the AI field to the race controller; the bars go on the HUD `hud`.
void BuildAiField(rl::GameObject* hud, GameManager& gm);

}  // namespace redline

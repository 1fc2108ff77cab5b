#pragma once
// The race's result pages and their effects: the boost page with its meter, the level-complete
// page with the rank rows, score, reward and its two buttons, the save-me page, the level-failed
// page, the pause page, the explosion and the colour effect of the camera.
namespace rl {
class GameObject;
}

namespace redline {

class GameManager;

// Registers the "Explosion" template.
void RegisterRacePageTemplates();
// Builds the pages on the race canvas `root` and the pause control on the HUD `hud`.
void BuildRacePages(rl::GameObject* root, rl::GameObject* hud, GameManager& gm);
// The time at the finish line against the best (low in the middle, over the boost page), and the
// shift report that stands beside the level-complete and failed pages.
void BuildSkillPanels(rl::GameObject* root, GameManager& gm);

}  // namespace redline

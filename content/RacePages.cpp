/*
 * Builds the race's result pages, panels and explosion in code and stores pointers to them in the
 * GameManager's fields. The helpers at the top make the common pieces (page, control, bar), and
 * one function per page puts them together, sets the texts that change to empty and leaves the
 * page switched off. Button presses go back through Call to the GameManager or through a lookup of
 * the live Menu, and do nothing once the target is gone. RegisterRacePageTemplates has to run
 * before BuildRacePages, which instantiates the "Explosion" template.
 */
#include "content/RacePages.h"

#include <string>

#include "content/Palette.h"
#include "content/SceneParts.h"
#include "game/garage/Menu.h"
#include "game/race/CheckBost.h"
#include "game/race/GameManager.h"
#include "game/race/SpeedChart.h"
#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/ui_pictures.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace redline {
namespace {

using parts::Ui;

namespace pic = rl::ui_pictures;
using rl::Color;
using namespace palette;
using rl::GameObject;
using rl::Vec2;

constexpr Vec2 kCentre{0.5f, 0.5f};

// The pages lay their pieces out from their parent's centre.
rl::Image* Img(GameObject* parent, const std::string& name, Vec2 size, Vec2 pos, Color color,
               const char* picture) {
    return parts::Img(parent, name, kCentre, size, pos, color, picture);
}

rl::Text* Txt(GameObject* parent, const std::string& name, Vec2 size, Vec2 pos, int px,
              const std::string& text, rl::TextAlign align = rl::TextAlign::MiddleCenter) {
    return parts::Txt(parent, name, kCentre, size, pos, px, text, align);
}

// A full-screen page, dimmed behind a panel; made switched off.
GameObject* Page(GameObject* root, const std::string& name, Vec2 panel, const std::string& title,
                 Color titleColor) {
    // The zero size does not last: Stretch on the next line makes the page fill its parent.
    GameObject* page = Ui(root, name, kCentre, {0, 0}, {});
    page->GetComponent<rl::RectTransform>()->Stretch();
    auto* dim = page->AddComponent<rl::Image>();
    dim->color = kShade;  // takes the presses that miss the page's controls
    Img(page, name + "Panel", panel, {}, kPanel, pic::kPanel);
    // The title's centre lies 50 below the panel's top edge: for a panel 560 high, at y = 280 - 50
    // = 230.
    Txt(page, name + "Title", {panel.x, 70}, {0, panel.y / 2 - 50}, 44, title)->color = titleColor;
    page->SetActive(false);
    return page;
}

// A control named after its operation: a coloured pill with a caption.
GameObject* Control(GameObject* parent, const std::string& name, const std::string& caption, Vec2 size,
                    Vec2 pos, Color color, std::function<void()> action) {
    GameObject* g = Ui(parent, name, kCentre, size, pos);
    auto* face = g->AddComponent<rl::Image>();
    face->color = color;
    face->picture = rl::Picture::Named(pic::kPill);
    g->AddComponent<rl::Button>()->AddListener(std::move(action));
    Txt(g, name + "Caption", size, {}, 26, caption);
    return g;
}

// The page's pieces move together by (dx, dy): the page's own background stays where it is.
void MovePieces(GameObject* page, float dx, float dy) {
    // Moves direct children only; what hangs below them, such as the texts in a rank row, goes
    // along with its parent. Call it after the last piece is added, as a later one would stay
    // unmoved.
    rl::Transform& t = page->transform();
    for (int i = 0; i < t.childCount(); ++i)
        if (auto* rt = t.GetChild(i)->gameObject().GetComponent<rl::RectTransform>())
            rt->anchoredPosition = {rt->anchoredPosition.x + dx, rt->anchoredPosition.y + dy};
}

// The result pages stand left of the middle, the shift report right of it.
constexpr float kResultX = -250;
// Keeps the report clear of the result pages: at 365 and 470 wide it spans 130 to 600, while the
// level-complete panel, 700 wide at -250, spans -600 to 100. Widening either one uses up the gap
// of 30.
constexpr float kReportX = 365;

// The button keeps a Ref and asks it at each press, so a press after the GameManager is gone does
// nothing instead of following a dead pointer.
std::function<void()> Call(GameManager& gm, void (GameManager::*op)()) {
    rl::Ref<GameManager> ref(&gm);
    return [ref, op] {
        if (GameManager* g = ref.get()) (g->*op)();
    };
}

// A slider used as a display: it is not interactable and its back takes no presses, so its value
// changes only through code.
rl::Slider* Bar(GameObject* parent, const std::string& name, Vec2 size, Vec2 pos, Color fillColor) {
    GameObject* bar = Ui(parent, name, kCentre, size, pos);
    auto* back = bar->AddComponent<rl::Image>();
    back->color = {0.02f, 0.03f, 0.06f, 0.9f};
    back->picture = rl::Picture::Named(pic::kPill);
    back->raycastTarget = false;
    // The fill area is 4 smaller than the bar on each side: a bar of 520 x 44 gets an area of 512
    // x 36, and the dark back shows as a rim.
    GameObject* area = Ui(bar, "FillArea", kCentre, {size.x - 8, size.y - 8}, {});
    rl::Image* fill = Img(area, "Fill", {0, 0}, {}, fillColor, pic::kPill);
    fill->gameObject().GetComponent<rl::RectTransform>()->Place({0, 0}, {0, 0});
    fill->gameObject().GetComponent<rl::RectTransform>()->Stretch();
    auto* slider = bar->AddComponent<rl::Slider>();
    slider->interactable = false;
    slider->SetVisuals(fill->gameObject().GetComponent<rl::RectTransform>(), nullptr);
    slider->SetMinValue(0);
    slider->SetMaxValue(1);
    // Set once the range is in place, and without notice, so that the set-up does not count as a
    // change of the meter.
    slider->SetValueWithoutNotify(0);
    return slider;
}

void BoostPage(GameObject* root, GameManager& gm) {
    GameObject* page = Page(root, "bostpage", {620, 260}, "TAP TAP TAP!", kGold);
    // Taps anywhere fill the meter: the page itself takes no presses.
    page->GetComponent<rl::Image>()->color = {0, 0, 0, 0.15f};
    page->GetComponent<rl::Image>()->raycastTarget = false;
    Txt(page, "BostHint", {560, 40}, {0, 20}, 24, "Fill the meter for a bigger boost");
    rl::Slider* meter = Bar(page, "setbost", {520, 44}, {0, -50}, kHudFill);
    // `setbost` points to the CheckBost component, which sits on the same object as the slider,
    // not to the slider itself.
    gm.setbost = meter->gameObject().AddComponent<CheckBost>();
    // The panel stands in the upper part of the screen, so the car running into the reward zones
    // stays in view under it.
    rl::Transform& t = page->transform();
    // Lifts the pieces once all of them exist: the panel, 260 high, then spans y = 40 to 300 above
    // the middle, and its title moves from 80 to 250.
    for (int i = 0; i < t.childCount(); ++i)
        if (auto* rt = t.GetChild(i)->gameObject().GetComponent<rl::RectTransform>())
            rt->anchoredPosition.y += 170;
    gm.bostpage = page;
}

void LevelCompletePage(GameObject* root, GameManager& gm) {
    GameObject* page = Page(root, "levelcompletpage", {700, 560}, "LEVEL COMPLETE", kGold);
    // With the null entry in front, `ranknames[r]` belongs to rank r, and code that walks the list
    // has to skip entry 0. `assign` also drops whatever the list held before.
    gm.ranknames.assign(1, nullptr);  // row 0 is never used
    gm.textTimetaken.assign(1, nullptr);
    for (int r = 1; r <= 3; ++r) {
        // Ranks 1 to 3 stand at y = 150, 94 and 38; rows 48 high leave 8 between them.
        const float y = 150 - 56.0f * static_cast<float>(r - 1);
        GameObject* row = Ui(page, "RankRow" + std::to_string(r), kCentre, {560, 48}, {0, y});
        auto* band = row->AddComponent<rl::Image>();
        band->color = r == 1 ? Color{0.35f, 0.28f, 0.05f, 0.9f} : Color{0.1f, 0.13f, 0.2f, 0.9f};
        band->picture = rl::Picture::Named(pic::kRounded);
        band->raycastTarget = false;
        // Name and time share the row without touching: the name spans x = -260 to 100, the time
        // 110 to 270, inside a row of -280 to 280.
        gm.ranknames.push_back(Txt(row, "ranknames" + std::to_string(r), {360, 48}, {-80, 0}, 28, "",
                                   rl::TextAlign::MiddleLeft));
        gm.textTimetaken.push_back(Txt(row, "textTimetaken" + std::to_string(r), {160, 48}, {190, 0}, 28, "",
                                       rl::TextAlign::MiddleRight));
        // Each row starts switched off by itself, so showing the page is not enough to show a
        // rank. The GameManager is given the row's two texts, not the row.
        row->SetActive(false);
    }
    Txt(page, "ScoreLabel", {200, 40}, {-150, -40}, 26, "SCORE");
    gm.scorevaltext = Txt(page, "scorevaltext", {200, 50}, {-150, -85}, 36, "");
    Txt(page, "RewardLabel", {200, 40}, {150, -40}, 26, "REWARD");
    gm.rewardvaltext = Txt(page, "rewardvaltext", {240, 50}, {150, -85}, 36, "");
    gm.rewardvaltext->color = kGold;
    GameObject* claim = Control(page, "Claim2x", "2X REWARD", {270, 70}, {-150, -200}, kGreen,
                                Call(gm, &GameManager::Claim2x));
    GameObject* next = Control(page, "NextButton", "NEXT", {270, 70}, {150, -200}, kBlue,
                               Call(gm, &GameManager::NextButton));
    claim->SetActive(false);
    next->SetActive(false);
    // The order is next first, claim second, the reverse of how they were made; code that reads
    // the list by index relies on it.
    gm.nextandclaimbtn = {next, claim};
    gm.levelcompletpage = page;
    // Comes last so that the rows, labels and buttons shift together with the panel.
    MovePieces(page, kResultX, 0);
}

void SaveMePage(GameObject* root, GameManager& gm) {
    GameObject* page = Page(root, "saveme", {620, 500}, "SAVE ME?", kGold);
    GameObject* barBack = Ui(page, "SaveMeBar", kCentre, {500, 36}, {0, 100});
    auto* back = barBack->AddComponent<rl::Image>();
    back->color = {0.02f, 0.03f, 0.06f, 0.9f};
    back->picture = rl::Picture::Named(pic::kPill);
    back->raycastTarget = false;
    rl::Image* fill = Img(barBack, "savemefillbar", {492, 28}, {}, kRed, pic::kPill);
    // Unlike the boost meter this is a single filled image: its fill amount, not a slider, decides
    // how much of the width is drawn.
    fill->type = rl::ImageType::Filled;
    fill->fillMethod = rl::FillMethod::Horizontal;
    gm.savemefillbar = fill;
    gm.savemecountertext = Txt(page, "savemecountertext", {200, 90}, {0, 20}, 72, "");
    Control(page, "ButtonSaveMe", "WATCH VIDEO TO CONTINUE", {480, 76}, {0, -95}, kGreen,
            Call(gm, &GameManager::ButtonSaveMe));
    Control(page, "NoThanks", "NO THANKS", {260, 60}, {0, -185}, {0.3f, 0.33f, 0.4f, 1},
            Call(gm, &GameManager::NoThanks));
    // This page is not moved to the left as the complete and failed pages are; it stays centred.
    gm.saveme = page;
}

void LevelFailPage(GameObject* root, GameManager& gm) {
    GameObject* page = Page(root, "levelfailpage", {620, 380}, "LEVEL FAILED", kRed);
    gm.faildbytext = Txt(page, "faildbytext", {560, 60}, {0, 30}, 34, "");
    Control(page, "Retry", "RETRY", {280, 76}, {0, -100}, kBlue, Call(gm, &GameManager::Retry));
    gm.levelfailpage = page;
    // The panel, 620 wide, then spans -560 to 60, clear of the shift report's left edge at 130.
    MovePieces(page, kResultX, 0);
}

// The pause page belongs to the garage's menu, which pauses and resumes; the restart is the race's.
void PausePage(GameObject* root, GameObject* hud, GameManager& gm) {
    GameObject* page = Page(root, "pausepage", {560, 380}, "PAUSED", kGold);
    // The Menu is looked up at each press instead of being captured here, so one that appears or
    // is replaced after the page was built still gets the press. `op` is captured by value because
    // the inner lambda outlives this call.
    auto menu = [](void (Menu::*op)()) {
        return [op] {
            if (Menu* m = Menu::instance.alive()) (m->*op)();
        };
    };
    Control(page, "BackButton", "RESUME", {320, 76}, {0, 20}, kGreen, menu(&Menu::BackButton));
    Control(page, "RetryOnPause", "RESTART", {320, 76}, {0, -90}, kBlue,
            Call(gm, &GameManager::RetryOnPause));
    // The control hangs on the HUD and not on the page, as the page is switched off while the race
    // runs.
    GameObject* pause =
        Control(hud, "OnPause", "II", {64, 64}, {0, 0}, {0.05f, 0.07f, 0.12f, 0.8f}, menu(&Menu::OnPause));
    // Control lays pieces out from the centre, so it is placed anew: anchored to the top left
    // corner, 60 to the right and 112 down.
    pause->GetComponent<rl::RectTransform>()->Place({0, 1}, {64, 64}, {60, -112});
    gm.pausepage = page;
    // The Menu gets its own pointer to the page. Without a live Menu only the GameManager knows
    // it.
    if (Menu* m = Menu::instance.alive()) m->pausepage = page;
}

// A bare panel instead of a Page: no dimming layer, and its back takes no presses, so it does not
// block what lies behind it.
void FinishPanel(GameObject* root, GameManager& gm) {
    // Wide enough for the longest lines on one line each: "NEW BEST  (was 100.00 s)", "+12.34 s".
    GameObject* panel = Ui(root, "finishpanel", {0.5f, 0}, {580, 118}, {0, 112});
    auto* back = panel->AddComponent<rl::Image>();
    back->color = {0.05f, 0.07f, 0.12f, 0.92f};
    back->picture = rl::Picture::Named(pic::kRounded);
    back->raycastTarget = false;
    gm.finishtime = Txt(panel, "finishtime", {560, 56}, {0, 24}, 46, "");
    gm.finishtime->color = kGold;
    // The two texts of the lower line meet at x = 110: the best time spans -280 to 110, the
    // difference 110 to 280. Widening one means narrowing the other.
    gm.besttime = Txt(panel, "besttime", {390, 40}, {-85, -30}, 24, "", rl::TextAlign::MiddleLeft);
    gm.bestdiff = Txt(panel, "bestdiff", {170, 40}, {195, -30}, 28, "", rl::TextAlign::MiddleRight);
    panel->SetActive(false);
    gm.finishpanel = panel;
}

void ShiftReportPanel(GameObject* root, GameManager& gm) {
    GameObject* panel = Ui(root, "shiftreport", kCentre, {470, 560}, {kReportX, 0});
    auto* back = panel->AddComponent<rl::Image>();
    back->color = kPanel;
    back->picture = rl::Picture::Named(pic::kPanel);
    back->raycastTarget = false;
    Txt(panel, "ShiftReportTitle", {440, 50}, {0, 240}, 32, "SHIFT REPORT")->color = kGold;
    // The rows run from y = 192 down to 6 in steps of 31, which leaves room for the total at -40.
    // `reportrows[i]` is row i as long as the list is empty on entry.
    for (int i = 0; i < 7; ++i)
        gm.reportrows.push_back(Txt(panel, "reportrow" + std::to_string(i), {400, 30},
                                    {0, 192 - 31.0f * static_cast<float>(i)}, 22, "",
                                    rl::TextAlign::MiddleLeft));
    gm.reporttotal = Txt(panel, "reporttotal", {400, 34}, {0, -40}, 26, "", rl::TextAlign::MiddleLeft);
    gm.reporttime = Txt(panel, "reporttime", {400, 30}, {0, -74}, 22, "", rl::TextAlign::MiddleLeft);
    // The chart spans y = -226 to -114, below the time line, which ends at -89, and above the
    // panel's edge at -280.
    GameObject* chart = Ui(panel, "speedchart", kCentre, {360, 112}, {30, -170});
    gm.speedchart = chart->AddComponent<SpeedChart>();
    panel->SetActive(false);
    gm.shiftreport = panel;
}

// Three overlapping balls, each further right, higher, smaller and more transparent than the last:
// sizes 3.2, 2.6 and 2.0 at heights 0.8, 1.1 and 1.4. The root carries no mesh of its own, so
// moving or switching it acts on the whole effect.
GameObject* BuildExplosion() {
    GameObject* fx = GameObject::Create("Explosion");
    const Color fire[3] = {{1, 0.85f, 0.3f, 1}, {1, 0.5f, 0.1f, 0.9f}, {0.9f, 0.2f, 0.05f, 0.7f}};
    for (int i = 0; i < 3; ++i) {
        GameObject* ball = GameObject::Create("Fireball", &fx->transform());
        ball->transform().localPosition = {0.4f * static_cast<float>(i - 1),
                                           0.8f + 0.3f * static_cast<float>(i), 0};
        auto* m = ball->AddComponent<rl::MeshRenderer>();
        m->shape = rl::MeshRenderer::Shape::Sphere;
        m->color = fire[i];
        m->size = rl::Vec3::one() * (3.2f - 0.6f * static_cast<float>(i));
        // Full emission keeps the fire bright whatever the scene's light.
        m->emissive = 1;
    }
    return fx;
}

}  // namespace

// Both panels are children of `root` and not of a page, so switching a page on or off does not
// touch them.
void BuildSkillPanels(GameObject* root, GameManager& gm) {
    FinishPanel(root, gm);
    ShiftReportPanel(root, gm);
}

void RegisterRacePageTemplates() {
    rl::Engine::RegisterTemplate("Explosion", BuildExplosion);
}

void BuildRacePages(GameObject* root, GameObject* hud, GameManager& gm) {
    BoostPage(root, gm);
    LevelCompletePage(root, gm);
    SaveMePage(root, gm);
    LevelFailPage(root, gm);
    PausePage(root, hud, gm);
    // Made ahead and switched off at once, so that the crash itself has nothing to build. The
    // template must be registered by now.
    GameObject* explosion = rl::Engine::Current()->Instantiate("Explosion");
    explosion->SetActive(false);
    gm.explogeneffect = explosion;
    // A bare object without parent or shape; what the GameManager gets from it is its transform.
    gm.lastpos = GameObject::Create("lastpos");
}

}  // namespace redline

// The race controller's profile name and rate prompt: the name page offered once per installation,
// the typed name checked and saved, the saved name on the car, in the rank rows and on the start
// screen; the review asked for after level 3, and the game's own five-star dialog when the
// platform's review cannot show.
#include "game/garage/ProfileName.h"
#include "game/race/GameManager.h"
#include "game/race/RearWheelDrive.h"
#include "game/shell/GameData.h"
#include "game/shell/ImageColor.h"
#include "game/shell/PageTween.h"
#include "hub/JAllCalls.h"
#include "platform/sdk/services/analytics.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"

namespace redline {
namespace {

void Show(const rl::Ref<rl::GameObject>& obj, bool on) {
    if (rl::GameObject* g = obj.get()) g->SetActive(on);
}

}  // namespace

void GameManager::ShowNameopoup() {
    if (GameData::IsNameSet()) {
        Setname();
        return;
    }
    if (PageTween* page = namenpage.get()) page->TweenPage();
    GameData::SetNmeprofile("true");
}

void GameManager::ChangeName() {
    if (PageTween* page = namenpage.get()) page->TweenPage();
}

void GameManager::ClouseProfile() {
    if (PageTween* page = namenpage.get()) page->DeTweenPage();
}

void GameManager::savename() {
    rl::InputField* field = profilename.get();
    const std::string t = field ? field->text() : std::string();
    reg = ForbiddenPattern();
    const std::string note = NameNote(t, reg);
    if (note.empty()) {
        GameData::SetYourname(t);
        // Only that a name was set: the name itself never leaves the device.
        rl::sdk::analytics::Analytics::LogEvent("name_set");
        if (PageTween* page = namenpage.get()) page->DeTweenPage();
        if (rl::Text* n = nameerrortext.get()) n->SetText("");
        Setname();
        return;
    }
    if (rl::Text* n = nameerrortext.get()) n->SetText(note);
}

void GameManager::Setname() {
    const std::string name = GameData::GetYourname();
    const int units = Utf16Length(name).value_or(0);
    RearWheelDrive* car = playerCar.get();
    // A stored name that the name page would refuse (edited by hand, or saved before the page
    // knew better: invisible, reversed, far too long) is no name.
    if (GameData::IsNameSet() && units > 4 && NameNote(name).empty()) {
        username = name;
        if (car) car->SetName(username);
        if (rl::Text* t = textyourname.get()) t->SetText(username);
        return;
    }
    if (car) car->SetName("You");
}

// ---- rate prompt

void GameManager::ShoweRate() {
    rl::JAllCalls::LoadRatePopUp();
}

void GameManager::ErrorLoadingRate() {
    Show(ratepopup, true);
    GameData::SetNeverRate();
}

void GameManager::OnRate(int val) {
    if (val >= 0)
        for (int i = 0; i <= val && static_cast<std::size_t>(i) < ratestars.size(); ++i)
            if (rl::Image* star = ratestars[static_cast<std::size_t>(i)].get())
                SetImageColor(*star, rl::Color::white());
    if (val > 3) {
        rl::JAllCalls::DirectRateLink();
        GameData::SetIsRated();
    }
    Invoke("Clouserate", 0.5);
}

void GameManager::Clouserate() {
    OnBckClick();
    Show(ratepopup, false);
    showRate = false;
}

}  // namespace redline

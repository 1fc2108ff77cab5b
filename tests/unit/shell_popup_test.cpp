/*
 * Drives the message dialog through its layouts, texts, button actions and its opening and
 * closing. SetMessage takes a layout and a message: the layout picks the visible buttons, the
 * message supplies the texts and the action hung on a button, and the dialog grows to full scale.
 * Closing brings it back to 0, so the tests read the scale to tell open from closed. The store
 * action goes through the static storeController, which the tests that set it clear at their end.
 */
#include "game/shell/PopUpManager.h"
#include "platform/core/gameobject.h"
#include "platform/core/time.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "tests/unit/shell_world.h"

using namespace redline;
using rl::GameObject;
using rl::PlayerPrefs;
using rl::Vec3;

namespace {

// Counts its "OnStore" calls: a garage controller as the dialog sees it.
class FakeMenu : public rl::Component {
public:
    FakeMenu() {
        // The handler is registered under the name OnStore, so it can be called without knowing
        // this class.
        Method("OnStore", [this] { ++stores; });
    }
    int stores = 0;
};

struct PopUpTest : shelltest::ShellWorld {
    void SetUp() override {
        ShellWorld::SetUp();
        GameObject* root = GameObject::Create("PopUp");
        // Scale 0 in x and y is the closed state; z stays at 1, which is why a closed dialog is
        // compared with {0, 0, 1}. The widgets below are assigned before the frame that ends this
        // set-up.
        root->transform().localScale = {0, 0, 1};
        popUp = root->AddComponent<PopUpManager>();
        auto text = [&](const char* name) {
            return GameObject::Create(name, &root->transform())->AddComponent<rl::Text>();
        };
        popUp->titleTxt = text("titleTxt");
        popUp->destTTxt = text("destTTxt");
        popUp->destMTxt = text("destMTxt");
        popUp->destBTxt = text("destBTxt");
        auto button = [&](const char* name, GameObject* parent) {
            return GameObject::Create(name, &parent->transform())->AddComponent<rl::Button>();
        };
        popUp->okGroup = GameObject::Create("okGroup", &root->transform());
        popUp->yesNoGroup = GameObject::Create("yesNoGroup", &root->transform());
        popUp->okBtn = button("okBtn", popUp->okGroup.get());
        popUp->yesBtn = button("yesBtn", popUp->yesNoGroup.get());
        popUp->noBtn = button("noBtn", popUp->yesNoGroup.get());
        popUp->retryBtn = button("retryBtn", root);
        Frames(1);
    }
    Vec3 Scale() const { return popUp->transform().localScale; }
    bool Shown(const rl::Ref<GameObject>& g) const { return g->activeSelf(); }
    // The retry button belongs to no group, so its own object is checked, while the other layouts
    // are read from their groups.
    bool Shown(const rl::Ref<rl::Button>& b) const { return b->gameObject().activeSelf(); }

    PopUpManager* popUp = nullptr;
};

TEST_F(PopUpTest, ShortageFillsItsTextsAndGrowsIn045sOnTheSineCurve) {
    EXPECT_EQ(PopUpManager::instance.get(), popUp);
    popUp->SetMessage(TypeOfButton::yesNo, TypeOfMessage::insufficentCoins);
    EXPECT_EQ(popUp->titleTxt->text(), "OOPS!");
    EXPECT_EQ(popUp->destTTxt->text(), "INSUFFICIENT COINS!");
    EXPECT_EQ(popUp->destMTxt->text(), "You have insufficient Coins");
    EXPECT_EQ(popUp->destBTxt->text(), "Would you like to get some Coins for free or purchase ?");
    // On the sine curve the scale is sin(pi/2 * 0.15/0.45) = sin(pi/6) = 0.5; linear growth would
    // give 0.33. The next 0.3 s complete the 0.45 s.
    Seconds(0.15);  // a third of the way: sin(pi/6)
    EXPECT_NEAR(Scale().x, 0.5f, 1e-3);
    EXPECT_NEAR(Scale().y, 0.5f, 1e-3);
    Seconds(0.3);
    EXPECT_EQ(Scale(), (Vec3{1, 1, 1}));

    popUp->SetMessage(TypeOfButton::retry, TypeOfMessage::pleaseWait);
    EXPECT_EQ(popUp->destMTxt->text(), "If Video don\u2019t load please click retry\n");
    EXPECT_EQ(popUp->destBTxt->text(), "") << "an empty cell clears the line";
}

TEST_F(PopUpTest, EachLayoutShowsOnlyItsButtons) {
    struct Case {
        TypeOfButton layout;
        bool ok, yesNo, retry;
    };
    // In this order each layout follows a different one, retry then yes/no included.
    for (Case c : {Case{TypeOfButton::retry, false, false, true},
                   {TypeOfButton::yesNo, false, true, false},
                   {TypeOfButton::ok, true, false, false},
                   {TypeOfButton::retry, false, false, true}}) {
        // The message is the same in all four cases, so a difference comes from the layout.
        popUp->SetMessage(c.layout, TypeOfMessage::GetCoins_Succ);
        EXPECT_EQ(Shown(popUp->okGroup), c.ok) << NameOf(c.layout);
        EXPECT_EQ(Shown(popUp->yesNoGroup), c.yesNo) << NameOf(c.layout);
        EXPECT_EQ(Shown(popUp->retryBtn), c.retry) << NameOf(c.layout);
    }
}

TEST_F(PopUpTest, OnlyTheLastMessagesActionStaysAttached) {
    auto menu = GameObject::Create("Menu")->AddComponent<FakeMenu>();
    PopUpManager::storeController = menu;
    rl::Button* yes = popUp->yesBtn.get();
    int layoutClicks = 0;
    yes->AddListener([&] { ++layoutClicks; });  // the layout's own listener stays

    popUp->SetMessage(TypeOfButton::yesNo, TypeOfMessage::insufficentCoins);
    popUp->SetMessage(TypeOfButton::yesNo, TypeOfMessage::GetCoins_Succ);
    // The two are the test's own listener and the second message's action; a third would mean the
    // first message's action was still attached.
    EXPECT_EQ(yes->listenerCount(), 2u);
    Seconds(0.5);
    yes->OnPointerClick();
    EXPECT_EQ(menu->stores, 0) << "the shortage's store action went with the second message";
    EXPECT_EQ(layoutClicks, 1);
    Seconds(0.5);
    EXPECT_EQ(Scale(), (Vec3{0, 0, 1})) << "closed";

    // A message whose action is none leaves the dialog open.
    popUp->SetMessage(TypeOfButton::yesNo, TypeOfMessage::playerIsUnlock_Succ);
    Seconds(0.5);
    yes->OnPointerClick();
    Seconds(0.5);
    EXPECT_EQ(Scale(), (Vec3{1, 1, 1}));

    // pleaseWait's action sits on the retry button, and the yes button keeps none of its own.
    popUp->SetMessage(TypeOfButton::retry, TypeOfMessage::pleaseWait);
    // The one left is the test's own listener: the new message took the old action off this button
    // even though it puts its own on another.
    EXPECT_EQ(yes->listenerCount(), 1u);
    EXPECT_EQ(popUp->retryBtn->listenerCount(), 1u);
    PopUpManager::storeController.reset();
}

TEST_F(PopUpTest, TheStoreActionOpensTheGaragesStoreWhenThereIsOneAndCloses) {
    for (bool garage : {false, true}) {
        // Without a garage the reference is empty and the action still closes the dialog; with
        // one, OnStore runs as well.
        FakeMenu* menu = garage ? GameObject::Create("Menu")->AddComponent<FakeMenu>() : nullptr;
        PopUpManager::storeController = menu;
        popUp->SetMessage(TypeOfButton::yesNo, TypeOfMessage::insufficentGems);
        Seconds(0.5);
        popUp->yesBtn->OnPointerClick();
        Seconds(0.5);
        EXPECT_EQ(Scale(), (Vec3{0, 0, 1})) << garage;
        if (menu) {
            EXPECT_EQ(menu->stores, 1);
        }
    }
    PopUpManager::storeController.reset();
}

TEST_F(PopUpTest, ClosingWhilePausedHidesAtOnce) {
    popUp->SetMessage(TypeOfButton::ok, TypeOfMessage::GetGems_Succ);
    Seconds(0.5);
    rl::Time::SetTimeScale(0);
    // At time scale 0 a shrink on the game clock would never get anywhere, so closing has to set
    // the scale at once. Reopening after the pause must then end at 1.
    popUp->OnClosePopUP();
    Frames(1);
    EXPECT_EQ(Scale().x, 0);
    EXPECT_EQ(Scale().y, 0);
    rl::Time::SetTimeScale(1);
    popUp->SetMessage(TypeOfButton::ok, TypeOfMessage::GetGems_Succ);
    Seconds(0.5);
    EXPECT_EQ(Scale().x, 1) << "the held shrink does not come back when the game runs on";
}

TEST_F(PopUpTest, ClosingPlaysTheBackClickOnlyWhenSoundIsOn) {
    struct Case {
        const char* sound;  // nullptr: missing
        size_t clicks;
    };
    // The missing case has to come first, because the loop never removes the key once a case has
    // stored it. The comparison is exact: "on" counts as off.
    for (Case c : {Case{nullptr, 0}, {"Off", 0}, {"on", 0}, {"On", 1}}) {
        if (c.sound) PlayerPrefs::SetString("Sound", c.sound);
        trace.Clear();
        popUp->OnClosePopUP();
        EXPECT_EQ(Events("sound", {{"name", "BackClick"}}).size(), c.clicks)
            << (c.sound ? c.sound : "missing");
    }
}

TEST(PopUpNames, EveryEnumeratorReadsBackFromItsName) {
    // The loop takes youtubsubsSucc as the last enumerator and the values as running from 0
    // without gaps; one added after it is not covered until this bound moves.
    for (int i = 0; i <= static_cast<int>(TypeOfMessage::youtubsubsSucc); ++i) {
        auto tm = static_cast<TypeOfMessage>(i);
        EXPECT_EQ(TypeOfMessageFromName(NameOf(tm)), tm);
    }
    for (auto tB : {TypeOfButton::ok, TypeOfButton::yesNo, TypeOfButton::retry})
        EXPECT_EQ(TypeOfButtonFromName(NameOf(tB)), tB);
    EXPECT_FALSE(TypeOfMessageFromName("insufficientCoins")) << "the names keep their spelling";
    EXPECT_FALSE(TypeOfButtonFromName("YesNo"));
}

}  // namespace

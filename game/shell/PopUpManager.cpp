/*
 * Drives a modal dialog that is scaled in and out instead of being switched on and off. A message
 * from the fixed table and a question supplied by a caller take the same path: the panel returns
 * to the middle, one button layout is shown, the texts are filled in, the answers are attached and
 * the dialog grows. The confirming press then leads to the store, to closing, or to the caller's
 * own function. Listener ids carry over between calls, which is how the next message or question
 * finds what to remove. Scene references may be empty, and the step for that element is then
 * skipped.
 */
#include "game/shell/PopUpManager.h"

#include <array>
#include <string>

#include "game/shell/SoundEffects.h"
#include "platform/core/gameobject.h"
#include "platform/core/time.h"
#include "platform/store/store.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace redline {
namespace {

using A = PopUpManager::Action;
constexpr std::string_view kAwesome = "AWESOME", kCongrats = "CONGRATULATIONS!", kOops = "OOPS!";
constexpr std::string_view kShare = "Would you like to share about this with friends";

// In the order of TypeOfMessage.
const std::array<PopUpManager::Message, 10> kMessages{{
    {kAwesome, kCongrats, "You just unlock a new Level", kShare, A::None, false},
    {kAwesome, kCongrats, "You just unlock a new Cars", kShare, A::None, false},
    {kOops, "INSUFFICIENT COINS!", "You have insufficient Coins",
     "Would you like to get some Coins for free or purchase ?", A::Store, false},
    {kAwesome, kCongrats, "You just reward some Coins", "Would you like to get some more free Coins ?",
     A::Close, false},
    {kAwesome, kCongrats, "You just reward some Gems", "Would you like to get some more free GEMS ?",
     A::Close, false},
    {"LOADING", "PLEASE WAIT!", "If Video don\u2019t load please click retry\n", "", A::None, true},
    {kOops, "INSUFFICIENT GEMS!", "You have insufficient Gems",
     "Would you like to get some Gems for free or purchase ?", A::Store, false},
    {kAwesome, kCongrats, "You just reward 250 coins for first time login", "", A::Close, false},
    {kAwesome, kCongrats, "You just reward 250 coins for first time login", "", A::Close, false},
    {kAwesome, kCongrats, "You just rewarded some 1,000 coins for subscribing our channel", "", A::Close,
     false},
}};

// Indexed by the enumerator's value, so a new layout needs its name at the same position as in
// TypeOfButton.
constexpr std::array<std::string_view, 4> kButtonNames{"ok", "yesNo", "retry", "quit"};
// Same order as TypeOfMessage and kMessages, because one value indexes both tables: 2 is
// "insufficentCoins" here and the row about insufficient coins there.
constexpr std::array<std::string_view, 10> kMessageNames{
    "levelisUnlock_Succ", "playerIsUnlock_Succ", "insufficentCoins",  "GetCoins_Succ",   "GetGems_Succ",
    "pleaseWait",         "insufficentGems",     "facebookloginSucc", "googleloginsucc", "youtubsubsSucc"};

// Exact, case-sensitive search. The index of the match becomes the enumerator, so "retry" at index
// 2 gives TypeOfButton::retry.
template <class E, std::size_t N>
std::optional<E> FromName(const std::array<std::string_view, N>& names, std::string_view name) {
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == name) return static_cast<E>(i);
    return std::nullopt;
}

void Show(rl::GameObject* g, bool on) {
    if (g) g->SetActive(on);
}

rl::GameObject* ObjectOf(const rl::Ref<rl::Button>& b) {
    rl::Button* button = b.get();
    return button ? &button->gameObject() : nullptr;
}

void SetText(const rl::Ref<rl::Text>& t, std::string_view text) {
    if (rl::Text* label = t.get()) label->SetText(std::string(text));
}

}  // namespace

std::optional<TypeOfButton> TypeOfButtonFromName(std::string_view name) {
    return FromName<TypeOfButton>(kButtonNames, name);
}
std::optional<TypeOfMessage> TypeOfMessageFromName(std::string_view name) {
    return FromName<TypeOfMessage>(kMessageNames, name);
}
// at() throws std::out_of_range for a value cast from outside the enumeration instead of reading
// past the table.
std::string_view NameOf(TypeOfButton tB) {
    return kButtonNames.at(static_cast<std::size_t>(tB));
}
std::string_view NameOf(TypeOfMessage tm) {
    return kMessageNames.at(static_cast<std::size_t>(tm));
}

const PopUpManager::Message& PopUpManager::MessageOf(TypeOfMessage tm) {
    return kMessages.at(static_cast<std::size_t>(tm));
}

PopUpManager::PopUpManager() {
    // Callers that go by name, as OnStore does with CallMethod, depend on these strings, so they
    // must outlast any renaming of the methods.
    Method("OnClosePopUP", &PopUpManager::OnClosePopUP);
    Method("OnStore", &PopUpManager::OnStore);
    Method("OnWatchToGetCoins", &PopUpManager::OnWatchToGetCoins);
    Method("OnWatchToGetGmes", &PopUpManager::OnWatchToGetGmes);
}

void PopUpManager::Awake() {
    instance = this;
}

// SetAside(false) comes first because an earlier caller may have left the panel at the side. A
// caller that wants it there calls SetAside(true) after this.
void PopUpManager::SetMessage(TypeOfButton tB, TypeOfMessage tm) {
    SetAside(false);
    ShowLayout(tB);
    const Message& m = MessageOf(tm);
    Fill(m.title, m.top, m.middle, m.bottom);
    Attach(m);
    Grow();
}

void PopUpManager::Fill(std::string_view title, std::string_view top, std::string_view middle,
                        std::string_view bottom) {
    SetText(titleTxt, title);
    SetText(destTTxt, top);
    SetText(destMTxt, middle);
    SetText(destBTxt, bottom);
}

// shown_ turns true before the growth has run. The tween goes to 1 from whatever the scale is now,
// so a fully grown dialog keeps its size while its contents change.
void PopUpManager::Grow() {
    shown_ = true;
    rl::Tween::ScaleTo(&gameObject(),
                       {{"x", 1}, {"y", 1}, {"time", kTweenTime}, {"delay", 0}, {"easetype", "easeOutSine"}});
}

// The listener put on the yes button runs onYes and nothing else, so onYes has to close the dialog
// itself unless the button's layout listener does.
void PopUpManager::Ask(TypeOfButton tB, const Question& q, std::function<void()> onYes,
                       std::function<void()> onNo) {
    SetAside(false);
    ShowLayout(tB);
    Fill(q.title, q.top, q.middle, q.bottom);
    // No answer of an earlier message or question stays attached.
    Attach(Message{{}, {}, {}, {}, Action::None, false});
    // The quit layout has its own pair of buttons, so the answers go to quitYes and quitNo there,
    // and to yesBtn and noBtn otherwise.
    const bool quit = tB == TypeOfButton::quit;
    if (rl::Button* yes = (quit ? quitYes : yesBtn).get())
        (quit ? quitYesAction_ : yesAction_) = yes->AddListener(onYes ? std::move(onYes) : [] {});
    if (onNo)
        if (rl::Button* no = (quit ? quitNo : noBtn).get()) noAction_ = no->AddListener(std::move(onNo));
    Grow();
}

// Works on the panel, while Grow and OnClosePopUP scale this component's own object. Without a
// panel or its RectTransform, neither position nor scale changes.
void PopUpManager::SetAside(bool aside) {
    rl::GameObject* p = panel.get();
    auto* rect = p ? p->GetComponent<rl::RectTransform>() : nullptr;
    if (!rect) return;
    rect->anchoredPosition = {aside ? kAsideX : 0.0f, 0};
    p->transform().localScale = aside ? rl::Vec3{kAsideScale, kAsideScale, 1} : rl::Vec3::one();
}

// Every layout goes off before one goes on, so refilling an open dialog leaves no buttons of the
// previous layout behind.
void PopUpManager::ShowLayout(TypeOfButton tB) {
    Show(okGroup.get(), false);
    Show(yesNoGroup.get(), false);
    Show(ObjectOf(retryBtn), false);
    Show(quitGroup.get(), false);
    switch (tB) {
        case TypeOfButton::quit:
            Show(quitGroup.get(), true);
            break;
        case TypeOfButton::ok:
            Show(okGroup.get(), true);
            break;
        case TypeOfButton::yesNo:
            Show(yesNoGroup.get(), true);
            break;
        case TypeOfButton::retry:
            Show(ObjectOf(retryBtn), true);
            break;
    }
}

void PopUpManager::Attach(const Message& m) {
    // Only what an earlier call attached goes; the layout's own listeners stay.
    if (rl::Button* b = yesBtn.get()) b->RemoveListener(yesAction_);
    if (rl::Button* b = retryBtn.get()) b->RemoveListener(retryAction_);
    if (rl::Button* b = quitYes.get()) b->RemoveListener(quitYesAction_);
    // noAction_ does not record which of the two buttons it was added to, so both are asked to
    // remove it.
    for (rl::Button* b : {noBtn.get(), quitNo.get()})
        if (b) b->RemoveListener(noAction_);
    yesAction_ = retryAction_ = quitYesAction_ = noAction_ = 0;

    // The listeners check alive() at the moment of the press, so a press that comes after this
    // component is gone does nothing.
    rl::Ref<PopUpManager> self(this);
    rl::Button::Listener action = [] {};
    if (m.action == Action::Store)
        action = [self] {
            if (PopUpManager* p = self.alive()) p->OnStore();
        };
    else if (m.action == Action::Close)
        action = [self] {
            if (PopUpManager* p = self.alive()) p->OnClosePopUP();
        };
    rl::Button* target = (m.onRetry ? retryBtn : yesBtn).get();
    if (!target) return;
    (m.onRetry ? retryAction_ : yesAction_) = target->AddListener(std::move(action));
}

void PopUpManager::OnClosePopUP() {
    shown_ = false;
    // A tween does not advance while the game time stands still.
    if (rl::Time::timeScale() == 0) {
        // Set directly, the dialog disappears at once in a paused game; with the tween alone it
        // would stay on screen until time runs again.
        rl::Vec3& scale = gameObject().transform().localScale;
        scale.x = scale.y = 0;
    }
    rl::Tween::ScaleTo(&gameObject(),
                       {{"x", 0}, {"y", 0}, {"time", kTweenTime}, {"delay", 0}, {"easetype", "easeOutSine"}});
    // The effect plays regardless of the sound choice, so the choice is checked here: anything but
    // exactly "On" skips it.
    if (rl::PlayerPrefs::GetString("Sound") == "On") PlaySoundEffect("BackClick");
}

void PopUpManager::OnStore() {
    if (rl::Component* menu = storeController.alive()) menu->CallMethod("OnStore");
    OnClosePopUP();
}

void PopUpManager::OnWatchToGetCoins() {
    OnClosePopUP();
}

void PopUpManager::OnWatchToGetGmes() {
    OnClosePopUP();
}

}  // namespace redline

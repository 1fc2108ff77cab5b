#pragma once
// The game scene's modal message dialog: a title and three lines from a fixed table, one of three
// button layouts, and the action of its confirming button. It is never switched off: it grows in
// (scale 1) when a message is set and shrinks out (scale 0 on x and y) when closed.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace rl {
class Button;
class GameObject;
class Text;
}  // namespace rl

namespace redline {

// The button layouts: only the OK group, only the yes/no group, only the retry button, or only the
// quit group (QuitYes, QuitNo).
enum class TypeOfButton { ok, yesNo, retry, quit };

enum class TypeOfMessage {
    levelisUnlock_Succ,
    playerIsUnlock_Succ,
    insufficentCoins,
    GetCoins_Succ,
    GetGems_Succ,
    pleaseWait,
    insufficentGems,
    facebookloginSucc,
    googleloginsucc,
    youtubsubsSucc,
};

// The enumerators' own names, both ways (console commands, scripts).
std::optional<TypeOfButton> TypeOfButtonFromName(std::string_view name);
std::optional<TypeOfMessage> TypeOfMessageFromName(std::string_view name);
std::string_view NameOf(TypeOfButton tB);
std::string_view NameOf(TypeOfMessage tm);

class PopUpManager : public rl::Component {
public:
    // What pressing the confirming button does.
    enum class Action {
        None,   // nothing: the dialog stays open
        Store,  // OnStore
        Close,  // OnClosePopUP
    };
    struct Message {
        std::string_view title, top, middle, bottom;
        Action action;
        bool onRetry;  // the action goes to the retry button instead of the yes button
    };
    static const Message& MessageOf(TypeOfMessage tm);

    static constexpr double kTweenTime = 0.45;
    static constexpr float kAsideX = 330;        // canvas units right of the middle
    static constexpr float kAsideScale = 0.68f;  // of the panel's own size

    static inline rl::Ref<PopUpManager> instance;
    // The garage's controller publishes itself here while it lives; OnStore calls its operation
    // "OnStore" by name. Empty without a garage in the scene.
    static inline rl::Ref<rl::Component> storeController;

    rl::Ref<rl::Text> titleTxt, destTTxt, destMTxt, destBTxt;
    rl::Ref<rl::GameObject> okGroup;     // holds okBtn
    rl::Ref<rl::GameObject> yesNoGroup;  // holds yesBtn and noBtn
    rl::Ref<rl::Button> okBtn, yesBtn, noBtn, retryBtn;
    rl::Ref<rl::GameObject> quitGroup;  // holds quitYes and quitNo
    rl::Ref<rl::Button> quitYes, quitNo;
    rl::Ref<rl::GameObject> panel;  // the dialog's panel, laid out aside by SetAside

    // A question of the game's own, beside the message table: the four texts given, the layout tB
    // (yesNo or quit), `onYes` on its yes answer and `onNo` after its no answer closed the dialog.
    // Shown and replaced in place like a message.
    struct Question {
        std::string title, top, middle, bottom;
    };
    void Ask(TypeOfButton tB, const Question& q, std::function<void()> onYes,
             std::function<void()> onNo = {});
    // The dialog's panel in the middle (false) or, smaller, in the right half of the screen (true),
    // leaving the left half to a page shown beside it.
    void SetAside(bool aside);
    // Shown: set by a message or a question, until closed.
    bool shown() const { return shown_; }

    PopUpManager();
    void Awake() override;

    // Shows the dialog with layout tB and message tm; a dialog already shown is refilled in place.
    void SetMessage(TypeOfButton tB, TypeOfMessage tm);
    void OnClosePopUP();
    // Opens the garage's store page when there is a garage, then closes the dialog.
    void OnStore();
    void OnWatchToGetCoins();
    void OnWatchToGetGmes();

private:
    void ShowLayout(TypeOfButton tB);
    void Attach(const Message& m);

    void Fill(std::string_view title, std::string_view top, std::string_view middle, std::string_view bottom);
    void Grow();

    int yesAction_ = 0;
    int retryAction_ = 0;
    int quitYesAction_ = 0;
    int noAction_ = 0;  // an Ask's own step after the no answer (on noBtn or quitNo)
    bool shown_ = false;
};

}  // namespace redline

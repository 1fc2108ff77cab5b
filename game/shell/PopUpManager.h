#pragma once
// The game scene's modal message dialog: a title and three lines from a fixed table, one of three
// button layouts, and the action of its confirming button. It is never switched off: it grows in
// (scale 1) when a message is set and shrinks out (scale 0 on x and y) when closed.
#include <optional>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace rl {
class Button;
class GameObject;
class Text;
}  // namespace rl

namespace redline {

// The button layouts: only the OK group, only the yes/no group, or only the retry button.
enum class TypeOfButton { ok, yesNo, retry };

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

    static inline rl::Ref<PopUpManager> instance;
    // The garage's controller publishes itself here while it lives; OnStore calls its operation
    // "OnStore" by name. Empty without a garage in the scene.
    static inline rl::Ref<rl::Component> storeController;

    rl::Ref<rl::Text> titleTxt, destTTxt, destMTxt, destBTxt;
    rl::Ref<rl::GameObject> okGroup;     // holds okBtn
    rl::Ref<rl::GameObject> yesNoGroup;  // holds yesBtn and noBtn
    rl::Ref<rl::Button> okBtn, yesBtn, noBtn, retryBtn;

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

    int yesAction_ = 0;
    int retryAction_ = 0;
};

}  // namespace redline

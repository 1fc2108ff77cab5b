#pragma once
// The mediation debugger: an overlay over the running game that shows why an ad did or did not show
// — the configuration, consent, every network's state and loads, the last requests with the chain
// each walked and the reason when nothing showed, the rewarded videos with their callbacks and
// rewards — and test mode, which sends every request to one network alone (marked TEST on the
// screen while it is on). F4 opens and closes it, Esc closes it (the game sees neither key then),
// the mouse wheel scrolls it; EXPORT writes mediation-report.json into the profile folder.
//
// The overlay is built at its first opening; while it is closed it costs the frame nothing but a
// check in Update. Its texts are not traced (they follow the clock); `debugger` {op: open | close |
// test | export, ...} is.
//
// Controls: DebuggerExport, DebuggerTestGoogle, DebuggerTestUnity, DebuggerTestFacebook (each turns
// test mode on for its network, or off again), DebuggerClose.
#include <string>
#include <vector>

#include "platform/core/component.h"

namespace rl {

class GameObject;
class Image;
class Text;

class MediationDebugger : public Component {
public:
    static inline Ref<MediationDebugger> instance;
    static constexpr int kLines = 28;  // lines shown at once
    bool openAtStart = false;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;

    bool isOpen() const { return open_; }
    void Open();
    void Close();
    void Toggle();
    // Moves the lines by `lines` (positive: further down the list).
    void Scroll(int lines);
    // Test mode for a network ("Google", "Unity", "Facebook", any case), or off for "" / "off".
    bool SetTest(const std::string& network);
    // Writes the report; its path, or empty (the reason is logged).
    std::string Export();
    // The lines on the screen now.
    std::vector<std::string> VisibleLines() const;

private:
    void Build();
    void Refresh();
    void ShowMark();

    bool open_ = false;
    int scroll_ = 0;
    std::size_t total_ = 0;  // lines of the whole list
    double refreshedAt_ = -1;
    std::uint64_t version_ = 0;
    std::string status_;  // the footer's last message (the report's path)
    Ref<GameObject> overlay_;
    Ref<GameObject> mark_;  // "TEST ADS" while test mode is on
    Ref<Text> markText_;
    Ref<Text> footer_;
    std::vector<Ref<Text>> lines_;
    std::vector<Ref<Image>> testButtons_;
};

// `call debugger open | close | toggle | export | test NETWORK | test off | scroll LINES | lines`
// (lines: traces `debugger` {op: "lines", lines} with the lines on the screen).
void RegisterDebuggerCommand();

}  // namespace rl

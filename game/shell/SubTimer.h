#pragma once
// A countdown to an end time kept in the store (a time stamp under `prefString`), so a wait runs on
// while the game is closed. It shows the remaining time in text labels through a format text with
// positional fields ({0}, {1}, ...), each filled from a named text source; the countdown registers
// its own remaining-time source under `dicKeyType`. When a refresh finds the end reached, the
// components of the same object get "GainSomethingByTime" by name.
//
// The end is written in the device's culture, and the culture's name beside it (`prefString` +
// "Culture"); it is read in that culture, else in the device's, else in any other the game knows,
// so a change of the device's language between starts keeps the wait. No wait is longer than one
// period: an end further ahead (a clock set back) is brought back to one period from now, and an
// end that no culture reads (a damaged save) starts a new period; both are written back.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/datetime.h"
#include "platform/core/object.h"

namespace rl {
class Text;
class TextMesh;
}  // namespace rl

namespace redline {

class SubTimer : public rl::Component {
public:
    // A text source: gives the text of one field.
    using lootWord = std::function<std::string()>;

    std::string prefString;  // store key of the end time
    int hoursToGo = 0, minuteToGo = 30, secondsToGo = 0;
    bool shouldContinuToNextTime = false;  // on reaching the end, start the next period at once
    float updateDelay = 0;                 // seconds between refreshes; 0 or less: never refresh
    double lastTime = 0;                   // real time of the last refresh
    std::string text;                      // the labels' format text
    std::vector<std::string> keys;         // the source of each positional field, by name
    std::string dicKeyType;                // the name of this countdown's remaining-time source
    std::map<std::string, lootWord> lootWords;
    std::string emptyText;       // a field without a source; the remaining-time text at the end
    bool useTextSystem = false;  // false: the remaining-time source gives "" while it runs
    bool initialized = false;
    std::vector<rl::Ref<rl::TextMesh>> timeText;
    std::vector<rl::Ref<rl::Text>> timeTextMesh;
    rl::Ref<rl::Text> timeTextGui, timeTextUI;

    SubTimer();
    // Creates the end time when the store has none, and registers the remaining-time source.
    void Start() override;
    void Update() override;

    // A new period from now.
    void StartNextTime();
    // The end one second from now.
    void FinishTime();
    // Fills the format text from the sources and sets it on every label.
    void RefreshLabels();
    // The remaining-time source: at or past the end it reports the end and gives emptyText.
    std::string RemainingText();
    // Seconds to the end (0 or less once it is reached), after the mends above.
    double SecondsLeft();

    // The remaining-time label of a countdown that runs: "N Days" from one whole day up, else the
    // minutes and seconds of the remaining time as "mm:ss" (hours are not shown).
    static std::string FormatRemaining(double seconds);
    // C#-style composite formatting of text arguments: "{0}", "{1}", "{{" and "}}". A field
    // without an argument, or a broken brace, makes the text unusable: nullopt.
    static std::optional<std::string> Format(const std::string& format, const std::vector<std::string>& args);

private:
    void WriteEnd(double secondsFromNow);
    double PeriodSeconds() const;
    std::string CultureKey() const { return prefString + "Culture"; }

    std::optional<std::string> badFormat_;  // the unusable format text already logged
};

}  // namespace redline

/*
 * Draws an in-game panel with the mediation report, and buttons that pick a test network, write
 * the report out and close the panel. The panel is built at the first Open and afterwards switched
 * on and off, while Refresh rewrites a fixed set of text rows from a scrolled window over the
 * report's lines. Keys, buttons and the console command run the same methods, which redraw through
 * Refresh while the panel is open. The placement controller holds the chosen test network; a mark
 * on a canvas of its own shows it even while the panel is closed.
 */
#include "hub/MediationDebugger.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "ads/JAdController.h"
#include "ads/MediationLog.h"
#include "ads/MediationReport.h"
#include "platform/console/console.h"
#include "platform/core/gameobject.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "platform/render/ui_pictures.h"
#include "platform/store/store.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace rl {
namespace {

// The index is shared with testButtons_, and Refresh compares these spellings exactly with the
// controller's testNetwork(), so order and case both matter.
constexpr std::array<const char*, 3> kNetworks{"Google", "Unity", "Facebook"};

// The layout, in canvas units of the 1280x720 reference screen.
// Kept small: on a software renderer a frame pays for every pixel of text drawn.
constexpr float kPad = 12, kHeader = 42, kRow = 16, kIndent = 16, kFooter = 26;
// The height follows the row count: 42 for the header, 16 a row and 26 for the footer, so ten rows
// would make 228.
constexpr Vec2 kPanel{780, kHeader + kRow* MediationDebugger::kLines + kFooter};
constexpr int kFont = 12;
constexpr double kRefreshSeconds = 0.5;  // the ages and clocks on the lines move on this often

const Color kBack{0.035f, 0.045f, 0.065f, 1};  // opaque: the renderer fills it without shading a pixel
const Color kButton{0.2f, 0.24f, 0.3f, 1};
const Color kButtonOn{0.86f, 0.26f, 0.18f, 1};
const Color kTitle{1, 1, 1, 1};

Color ToneColor(ReportLine::Tone tone) {
    switch (tone) {
        case ReportLine::Tone::Heading:
            return {0.55f, 0.8f, 1, 1};
        case ReportLine::Tone::Good:
            return {0.56f, 0.93f, 0.6f, 1};
        case ReportLine::Tone::Bad:
            return {1, 0.6f, 0.48f, 1};
        case ReportLine::Tone::Quiet:
            return {0.63f, 0.66f, 0.72f, 1};
        case ReportLine::Tone::Plain:
            break;
    }
    // Plain breaks out of the switch to this colour, and so would a value that has no case.
    return {0.9f, 0.92f, 0.95f, 1};
}

// `size` with its corner (or middle) at `anchor` of the parent, moved by `pos`.
GameObject* Node(GameObject* parent, const std::string& name, Vec2 anchor, Vec2 size, Vec2 pos) {
    GameObject* g = GameObject::Create(name, parent ? &parent->transform() : nullptr);
    auto* rt = g->AddComponent<RectTransform>();
    rt->Place(anchor, size, pos);
    // With the pivot on the anchor, pos is the gap between the parent's corner and the same corner
    // of the element: anchor {1, 1} with pos {-12, -8} sits 12 in from the right edge and 8 below
    // the top.
    rt->pivot = anchor;
    return g;
}

Text* Label(GameObject* parent, const std::string& name, Vec2 anchor, Vec2 size, Vec2 pos, int px, bool bold,
            TextAlign align, const std::string& text) {
    auto* t = Node(parent, name, anchor, size, pos)->AddComponent<Text>();
    t->fontSize = px;
    t->bold = bold;
    t->alignment = align;
    // A caption lies over its button and must not catch the pointer in its place.
    t->raycastTarget = false;
    t->traced = false;
    t->shadow = false;  // on the dark panel
    t->SetText(text);
    return t;
}

// A button named after what it does, with its caption.
Image* Pill(GameObject* parent, const std::string& name, float width, Vec2 pos, const std::string& caption,
            std::function<void()> click) {
    GameObject* g = Node(parent, name, {1, 1}, {width, 28}, pos);
    auto* img = g->AddComponent<Image>();
    img->color = kButton;  // opaque and plain, as the panel
    g->AddComponent<Button>()->AddListener(std::move(click));
    Text* t =
        Label(g, name + "Text", {0.5f, 0.5f}, {width, 28}, {}, 12, true, TextAlign::MiddleCenter, caption);
    t->color = kTitle;
    return img;
}

// A line cut to what the panel holds, at a character's boundary.
constexpr int kMaxChars = 128;
// Counts characters, not bytes: a byte of the form 10xxxxxx continues a UTF-8 character and is
// skipped, so the cut falls before a lead byte. With chars 2, "añb" reaches count 3 at the b and
// becomes "añ…". The ellipsis comes on top, so a cut line holds chars + 1 characters; a text of
// exactly chars stays whole.
std::string Fit(const std::string& text, int chars) {
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (++count > chars) return text.substr(0, i) + "\u2026";
    }
    return text;
}

}  // namespace

void MediationDebugger::Awake() {
    instance = this;
    // F4 opens and closes the overlay wherever the game is; Esc closes it. Neither reaches the game
    // while the overlay takes it (Esc would pause a race).
    Ref<MediationDebugger> self(this);
    // The handler holds a Ref instead of a bare this, so once the component is gone it answers
    // false and the key goes on to the game. Esc is taken only while the overlay is open.
    Input::SetKeyTaker([self](Key key) {
        MediationDebugger* d = self.alive();
        if (!d) return false;
        if (key == Key::F4) {
            d->Toggle();
            return true;
        }
        if (key == Key::Escape && d->isOpen()) {
            d->Close();
            return true;
        }
        return false;
    });
    // A test network may already be set in the controller; without one this builds nothing.
    ShowMark();
}

void MediationDebugger::Start() {
    if (openAtStart) Open();
}

void MediationDebugger::OnDestroy() {
    Input::SetKeyTaker(nullptr);
    if (instance.get() == this) instance = nullptr;
}

// Runs once; later calls return at the guard, so the rows and buttons are reused at each opening.
// Everything hangs under this component's own object.
void MediationDebugger::Build() {
    if (overlay_) return;
    GameObject* root = GameObject::Create("MediationDebuggerOverlay", &gameObject().transform());
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = 30000;  // in front of the game, the promotion pages and a test ad
    canvas->fitReference = true;   // the whole panel in view on a window of any shape
    root->AddComponent<RectTransform>()->Stretch();
    overlay_ = root;

    GameObject* panel = Node(root, "debuggerPanel", {0, 1}, kPanel, {16, -15});
    // An opaque plain rectangle: on a software renderer a shape's edge, or a blend, is worked out for
    // every pixel it covers.
    auto* back = panel->AddComponent<Image>();
    back->color = kBack;
    Text* title = Label(panel, "debuggerTitle", {0, 1}, {260, kHeader}, {kPad, -1}, 15, true,
                        TextAlign::MiddleLeft, "MEDIATION DEBUGGER");
    title->color = kTitle;

    Ref<MediationDebugger> self(this);
    // The right edge of the next button, measured from the panel's right side. Buttons are laid
    // from right to left: CLOSE at -12 is 70 wide, so the next one starts at -12 - 78 = -90, and
    // the Facebook button of 116 moves it on to -214.
    float x = -kPad;
    auto pill = [&](const std::string& name, float width, const std::string& caption,
                    std::function<void()> fn) {
        Image* img = Pill(panel, name, width, {x, -8}, caption, std::move(fn));
        x -= width + 8;
        return img;
    };
    pill("DebuggerClose", 70, "CLOSE", [self] {
        if (self) self->Close();
    });
    // Sized beforehand because the loop fills it from index 2 down; going backwards makes the
    // buttons read in the order of kNetworks from left to right.
    testButtons_.assign(3, {});
    for (int i = 2; i >= 0; --i) {
        const std::string network = kNetworks[static_cast<std::size_t>(i)];
        std::string caption = network;
        std::transform(caption.begin(), caption.end(), caption.begin(),
                       [](unsigned char c) { return std::toupper(c); });
        testButtons_[static_cast<std::size_t>(i)] = pill(
            "DebuggerTest" + network, network == "Facebook" ? 116 : 100, "TEST " + caption, [self, network] {
                MediationDebugger* d = self.alive();
                JAdController* c = JAdController::instance.alive();
                // The network is compared at the moment of the click, so pressing the button of
                // the network under test switches the test off.
                if (d && c) d->SetTest(c->testNetwork() == network ? "" : network);
            });
    }
    pill("DebuggerExport", 80, "EXPORT", [self] {
        if (self) self->Export();
    });

    lines_.clear();
    for (int i = 0; i < kLines; ++i) {
        // Row i hangs 42 + 16 * i below the panel's top, so row 3 starts at 90. Rows are created
        // empty, and Refresh changes their text, colour, weight and indent without adding any.
        Text* t =
            Label(panel, "debuggerLine" + std::to_string(i), {0, 1}, {kPanel.x - 2 * kPad, kRow},
                  {kPad, -kHeader - kRow * static_cast<float>(i)}, kFont, false, TextAlign::MiddleLeft, "");
        lines_.emplace_back(t);
    }
    footer_ = Label(panel, "debuggerFooter", {0, 0}, {kPanel.x - 2 * kPad, kFooter - 6}, {kPad, 4}, 11, false,
                    TextAlign::MiddleLeft, "");
    footer_->color = ToneColor(ReportLine::Tone::Quiet);
}

// Brings the mark in line with the controller's test network and with open_, so it has to run
// after either changes. The mark's objects are made at the first test network; until then the
// early return leaves the scene without them.
void MediationDebugger::ShowMark() {
    const JAdController* c = JAdController::instance.alive();
    const std::string test = c ? c->testNetwork() : std::string();
    if (!mark_ && test.empty()) return;
    if (!mark_) {
        // Its own canvas: the mark stays while the overlay is closed.
        GameObject* root = GameObject::Create("TestAdsMark", &gameObject().transform());
        auto* canvas = root->AddComponent<Canvas>();
        // One above the overlay's 30000, so the panel cannot cover the mark.
        canvas->sortingOrder = 30001;
        canvas->fitReference = true;
        root->AddComponent<RectTransform>()->Stretch();
        GameObject* tag = Node(root, "testAdsTag", {0.5f, 1}, {190, 26}, {0, -4});
        auto* img = tag->AddComponent<Image>();
        img->color = kButtonOn;
        // Clicks pass through the tag to whatever lies beneath it.
        img->raycastTarget = false;
        img->picture = Picture::Named(ui_pictures::kRounded);
        markText_ =
            Label(tag, "testAdsText", {0.5f, 0.5f}, {190, 26}, {}, 12, true, TextAlign::MiddleCenter, "");
        markText_->color = kTitle;
        mark_ = root;
    }
    if (markText_) markText_->SetText("TEST ADS \u00b7 " + test);
    // At the top of the screen; beside the overlay's panel while it is open.
    if (Text* t = markText_.alive())
        if (auto* rt = t->gameObject().transform().parent()->gameObject().GetComponent<RectTransform>()) {
            // While the panel is open the tag hangs from the top left at 16 + 780 + 12 = 808, just
            // right of the panel, and ends at 998 of the 1280 reference width. Closed, it returns
            // to the top centre.
            rt->anchorMin = rt->anchorMax = rt->pivot = open_ ? Vec2{0, 1} : Vec2{0.5f, 1};
            rt->anchoredPosition = open_ ? Vec2{16 + kPanel.x + 12, -4} : Vec2{0, -4};
        }
    if (mark_->activeSelf() != !test.empty()) mark_->SetActive(!test.empty());
}

void MediationDebugger::Open() {
    if (open_) return;
    // Must come before Refresh, which indexes lines_ by row and would run past an empty vector.
    // Elsewhere Refresh is called only while open_ is set, which keeps the same rule.
    Build();
    // Set before ShowMark, which reads it to choose the mark's place.
    open_ = true;
    overlay_->SetActive(true);
    ShowMark();
    Refresh();
    Trace::Emit("debugger", {{"op", "open"}});
}

void MediationDebugger::Close() {
    if (!open_) return;
    open_ = false;
    if (overlay_) overlay_->SetActive(false);
    ShowMark();
    Trace::Emit("debugger", {{"op", "close"}});
}

void MediationDebugger::Toggle() {
    if (open_)
        Close();
    else
        Open();
}

void MediationDebugger::Scroll(int lines) {
    // Measured against the line count of the last Refresh, so the last page stays full: a report
    // 12 lines longer than the rows scrolls from 0 to 12, and a shorter one not at all. A move
    // made while closed is kept for the next opening.
    const int most = std::max(0, static_cast<int>(total_) - kLines);
    const int next = std::clamp(scroll_ + lines, 0, most);
    if (next == scroll_) return;
    scroll_ = next;
    if (open_) Refresh();
}

bool MediationDebugger::SetTest(const std::string& network) {
    JAdController* c = JAdController::instance.alive();
    if (!c) return false;
    // Both "off" and an empty name end the test. The result is false when there is no controller
    // or it refuses the name, and then nothing is traced or redrawn.
    if (!c->SetTestNetwork(network == "off" ? "" : network)) return false;
    // The network is read back from the controller instead of echoing the argument, so the trace
    // shows the spelling the controller holds.
    if (c->testNetwork().empty())
        Trace::Emit("debugger", {{"op", "test"}, {"network", nullptr}});
    else
        Trace::Emit("debugger", {{"op", "test"}, {"network", c->testNetwork()}});
    ShowMark();
    if (open_) Refresh();
    return true;
}

std::string MediationDebugger::Export() {
    const Store* store = Store::Current();
    // The report goes into the folder of the store's file; with no store, or one without a path,
    // the folder is passed on empty.
    const std::string dir =
        store && !store->Path().empty() ? store->Path().parent_path().string() : std::string();
    const ReportWritten w = WriteMediationReport(dir);
    if (!w.error.empty()) {
        Debug::LogError("mediation report not written: " + w.error);
        // Kept in the footer, through closing and reopening, until the next export replaces it.
        status_ = "report not written: " + w.error;
        Trace::Emit("debugger", {{"op", "export"}, {"path", nullptr}});
    } else {
        Debug::Log("mediation report: " + w.path);
        status_ = "report written: " + w.path;
        Trace::Emit("debugger", {{"op", "export"}, {"path", w.path}});
    }
    if (open_) Refresh();
    return w.path;
}

void MediationDebugger::Update() {
    if (!open_) return;
    // Turning the wheel up gives a positive value and moves towards the report's start. A step
    // counts as at least 1, so 0.1 still moves 3 lines, 2 moves 6, and 1.5 gives 4.5, which the
    // cast cuts to 4.
    if (const float wheel = Input::GetAxis("Mouse ScrollWheel"); wheel != 0)
        Scroll(static_cast<int>(wheel > 0 ? -3 * std::max(1.0f, wheel) : 3 * std::max(1.0f, -wheel)));
    const double now = Time::realtimeSinceStartup();
    // A new log version redraws at once; the time limit covers the ages and clocks, which move on
    // without a log entry.
    if (MediationLog::Current().version() != version_ || now - refreshedAt_ >= kRefreshSeconds) Refresh();
}

void MediationDebugger::Refresh() {
    refreshedAt_ = Time::realtimeSinceStartup();
    // Read before the report is built, so an entry logged in between still differs from version_
    // and makes the next Update redraw.
    version_ = MediationLog::Current().version();
    const std::vector<ReportLine> all = MediationReportLines();
    total_ = all.size();
    // The report may have shrunk since the last redraw: at scroll 12, a report now 5 lines longer
    // than the rows pulls the window back to 5.
    scroll_ = std::clamp(scroll_, 0, std::max(0, static_cast<int>(total_) - kLines));
    for (int i = 0; i < kLines; ++i) {
        Text* t = lines_[static_cast<std::size_t>(i)].alive();
        if (!t) continue;
        const std::size_t at = static_cast<std::size_t>(scroll_ + i);
        // Rows past the report's end must be blanked, or they would keep the text of an earlier,
        // longer report and VisibleLines would return it.
        if (at >= all.size()) {
            t->SetText("");
            continue;
        }
        const ReportLine& line = all[at];
        // Each indent level moves the row 16 units right and gives up 4 characters to stay inside
        // the panel: at indent 2 the text starts at 44 and holds 120.
        t->SetText(Fit(line.text, kMaxChars - 4 * line.indent));
        t->color = ToneColor(line.tone);
        t->bold = line.tone == ReportLine::Tone::Heading;
        if (auto* rt = t->gameObject().GetComponent<RectTransform>())
            rt->anchoredPosition.x = kPad + kIndent * static_cast<float>(line.indent);
    }
    const JAdController* c = JAdController::instance.alive();
    const std::string test = c ? c->testNetwork() : std::string();
    // At most one button lights up; with no controller or no test network, test is empty and all
    // keep the plain colour.
    for (std::size_t i = 0; i < testButtons_.size(); ++i)
        if (Image* img = testButtons_[i].alive()) img->color = test == kNetworks[i] ? kButtonOn : kButton;
    if (Text* f = footer_.alive()) {
        const std::size_t last = std::min(total_, static_cast<std::size_t>(scroll_ + kLines));
        std::string text = "lines " + std::to_string(total_ ? scroll_ + 1 : 0) + "\u2013" +
                           std::to_string(last) + " of " + std::to_string(total_) +
                           " \u00b7 wheel scrolls \u00b7 F4 or Esc closes";
        if (!status_.empty()) text += " \u00b7 " + status_;
        f->SetText(text);
    }
}

// Gives the rows as drawn, so long lines come back cut by Fit, and blank rows are left out.
std::vector<std::string> MediationDebugger::VisibleLines() const {
    std::vector<std::string> out;
    if (!open_) return out;
    for (const auto& ref : lines_)
        if (const Text* t = ref.alive(); t && !t->text().empty()) out.push_back(t->text());
    return out;
}

// ---- the console command

void RegisterDebuggerCommand() {
    using Args = std::vector<std::string>;
    Console::Register(
        "debugger", "debugger open|close|toggle|export|test NETWORK|test off|scroll LINES|lines",
        [](const Args& args) -> std::optional<std::string> {
            // Looked up on each run, as the command may outlive the component. Arguments are
            // checked even without a debugger; a valid command then returns nullopt and opens or
            // changes nothing.
            MediationDebugger* d = MediationDebugger::instance.alive();
            const std::string op = args.empty() ? "" : args[0];
            const bool one = args.size() == 1, two = args.size() == 2;
            if (one && op == "open") {
                if (d) d->Open();
            } else if (one && op == "close") {
                if (d) d->Close();
            } else if (one && op == "toggle") {
                if (d) d->Toggle();
            } else if (one && op == "export") {
                if (d) d->Export();
            } else if (two && op == "test") {
                // Checked here because SetTest's result is dropped below, so a misspelt name would
                // otherwise pass without a message.
                if (args[1] != "off" && JAdController::NetworkName(args[1]).empty())
                    return "test takes google, unity, facebook or off, not \"" + args[1] + "\"";
                if (d) d->SetTest(args[1]);
            } else if (two && op == "scroll") {
                int n = 0;
                auto [p, ec] = std::from_chars(args[1].data(), args[1].data() + args[1].size(), n);
                // The whole argument must be the number: "3x" stops at the x and is refused, and
                // so is "+3", since from_chars takes no plus sign. "-3" is valid and scrolls
                // towards the start.
                if (ec != std::errc() || p != args[1].data() + args[1].size())
                    return "scroll takes a whole number of lines, not \"" + args[1] + "\"";
                if (d) d->Scroll(n);
            } else if (one && op == "lines") {
                // An absent or closed debugger traces an empty list, not an error.
                Trace::Emit("debugger",
                            {{"op", "lines"}, {"lines", d ? d->VisibleLines() : std::vector<std::string>{}}});
            } else {
                return std::string(
                    "takes open, close, toggle, export, test NETWORK|off, scroll LINES or lines");
            }
            return std::nullopt;
        });
}

}  // namespace rl

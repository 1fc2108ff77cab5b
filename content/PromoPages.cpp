#include "content/PromoPages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "content/Palette.h"
#include "content/SceneParts.h"
#include "hub/JAdsHandler.h"
#include "hub/JRandomAnimator.h"
#include "platform/core/gameobject.h"
#include "platform/render/camera.h"
#include "platform/render/ui_pictures.h"
#include "platform/tween/animator.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"
#include "promo/BigAd2017.h"
#include "promo/JMoreGameList.h"
#include "promo/SmallAd2017.h"

namespace redline {
namespace {

using parts::Ui;
using rl::Color;
using namespace palette;
using rl::GameObject;
using rl::JAdsHandler;
using rl::Vec2;
namespace pic = rl::ui_pictures;

constexpr Vec2 kCentre{0.5f, 0.5f};

// Anchors to the parent's centre, so a position is an offset from there with y pointing up. A
// panel 560 high has its top edge at y = 280.
rl::Image* Img(GameObject* parent, const std::string& name, Vec2 size, Vec2 pos, Color color,
               const char* picture = nullptr) {
    return parts::Img(parent, name, kCentre, size, pos, color, picture);
}

// The text is centred both ways in its box. A label given its face's size and no offset therefore
// sits in the middle of that face.
rl::Text* Txt(GameObject* parent, const std::string& name, Vec2 size, Vec2 pos, int px,
              const std::string& text, Color color = kBody, bool bold = true) {
    rl::Text* t = parts::Txt(parent, name, kCentre, size, pos, px, text, rl::TextAlign::MiddleCenter, bold);
    t->color = color;
    return t;
}

// A control named after the hub operation it runs.
rl::Button* Control(GameObject* g, rl::Ref<JAdsHandler> hub, void (JAdsHandler::*op)()) {
    // Callers pass both kinds of object: a Pill already carries a Button, a CloseButton face does
    // not. Looking first keeps the listener on the one Button instead of adding a second.
    auto* b = g->GetComponent<rl::Button>();
    if (!b) b = g->AddComponent<rl::Button>();
    // The hub is looked up through the Ref at each press, so the button may outlive the hub
    // without calling into a dead object.
    b->AddListener([hub, op] {
        if (JAdsHandler* h = hub.alive()) (h->*op)();
    });
    return b;
}

// The caption's pixel size follows the height, cut to a whole number: 64 high gives 26.88, so 26.
// The returned Button has no listener yet; the caller adds one or leaves it for later wiring.
rl::Button* Pill(GameObject* parent, const std::string& name, Vec2 size, Vec2 pos, Color color,
                 const std::string& caption) {
    rl::Image* face = Img(parent, name, size, pos, color, pic::kPill);
    face->raycastTarget = true;
    Txt(&face->gameObject(), name + "Label", size, {}, static_cast<int>(size.y * 0.42f), caption);
    return face->gameObject().AddComponent<rl::Button>();
}

// The round close button in a panel's corner.
GameObject* CloseButton(GameObject* panel, const std::string& name, Vec2 panelSize) {
    // The centre lies 20 in from both edges, so the 64-wide disc overhangs the corner by 12. On a
    // 1120 x 520 panel it sits at (540, 240) and reaches x = 572, past the edge at 560. No Button
    // is added here; the caller must do that.
    rl::Image* face =
        Img(panel, name, {64, 64}, {panelSize.x / 2 - 20, panelSize.y / 2 - 20}, kSlate, pic::kCircle);
    face->raycastTarget = true;
    Txt(&face->gameObject(), name + "Label", {64, 64}, {}, 30, "X");
    return &face->gameObject();
}

// A picture on a dark frame; the picture's own button waits for its link.
rl::Image* PictureSlot(GameObject* parent, const std::string& name, Vec2 size, Vec2 pos,
                       std::shared_ptr<const rl::Picture> placeholder = nullptr, Vec2 anchor = kCentre) {
    parts::Img(parent, name + "Frame", anchor, {size.x + 8, size.y + 8}, pos, kFrame, pic::kRounded);
    rl::Image* image =
        parts::Img(parent, name, anchor, size, pos, placeholder ? Color::white() : kNoPicture, nullptr);
    image->picture = std::move(placeholder);
    image->raycastTarget = true;
    auto* button = image->gameObject().AddComponent<rl::Button>();
    button->interactable = false;
    button->colors.disabled = button->colors.normal;  // a picture never looks greyed out
    return image;
}

// A full-screen page, dimmed behind a panel; made switched off.
GameObject* Page(GameObject* canvas, const std::string& name, Vec2 panel, const std::string& title,
                 GameObject** panelOut, Color shade = kShade) {
    GameObject* page = Ui(canvas, name, kCentre, {0, 0}, {});
    page->GetComponent<rl::RectTransform>()->Stretch();
    page->AddComponent<rl::Image>()->color = shade;  // takes the presses that miss the page's controls
    rl::Image* p = Img(page, name + "Panel", panel, {}, kDialog, pic::kPanel);
    if (!title.empty())
        // As wide as the corner's round button (a close or an "i", 64 px at most) leaves it.
        Txt(&p->gameObject(), name + "Title", {panel.x - 124, 64}, {0, panel.y / 2 - 50}, 40, title, kTitle);
    *panelOut = &p->gameObject();
    page->SetActive(false);
    return page;
}

// The picture an icon slot shows until its icon arrives: a dark tile with a lit ring.
std::shared_ptr<const rl::Picture> Placeholder() {
    // Makes a 128 x 128 picture with four bytes per pixel, 65536 bytes in all.
    constexpr int kSide = 128;
    auto p = std::make_shared<rl::Picture>();
    p->w = p->h = kSide;
    p->rgba.resize(static_cast<std::size_t>(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // Samples at the pixel's centre and scales to -0.5..0.5, so the tile's middle is the
            // origin and the two halves mirror each other.
            const float fx = (static_cast<float>(x) + 0.5f) / kSide - 0.5f;
            const float fy = (static_cast<float>(y) + 0.5f) / kSide - 0.5f;
            const float r = std::sqrt(fx * fx + fy * fy);
            // Distances are fractions of the side: the ring has a radius of about 36 pixels and is
            // about 9 pixels wide, with hard edges.
            const float ring = std::fabs(r - 0.28f) < 0.035f ? 1.0f : 0.0f;
            // Fades from about 0.28 in the first row to 0.16 in the last. The brightest channel
            // stays below 0.28 + 0.55 = 0.83, or 211 of 255, so the casts to a byte below cannot
            // overflow.
            const float shade = 0.16f + 0.12f * (0.5f - fy);
            auto* px = &p->rgba[(static_cast<std::size_t>(y) * kSide + static_cast<std::size_t>(x)) * 4];
            px[0] = static_cast<std::uint8_t>(255 * (shade + ring * 0.55f));
            px[1] = static_cast<std::uint8_t>(255 * (shade + ring * 0.45f));
            px[2] = static_cast<std::uint8_t>(255 * (shade + 0.08f + ring * 0.2f));
            px[3] = 255;
        }
    return p;
}

// The card a slot shows once its picture cannot be had: a slate tile with the outline of a
// picture (a hill under a sun) in the middle, the way a missing picture is drawn.
std::shared_ptr<const rl::Picture> PlaceholderCard() {
    constexpr int kSide = 128;
    auto p = std::make_shared<rl::Picture>();
    p->w = p->h = kSide;
    p->name = "placeholder";
    p->rgba.resize(static_cast<std::size_t>(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const float fx = (static_cast<float>(x) + 0.5f) / kSide,
                        fy = (static_cast<float>(y) + 0.5f) / kSide;
            // The glyph's frame: a rounded box from 0.28 to 0.72 across and 0.32 to 0.68 down.
            const bool inBox = fx > 0.28f && fx < 0.72f && fy > 0.32f && fy < 0.68f;
            const bool edge = inBox && (fx < 0.31f || fx > 0.69f || fy < 0.35f || fy > 0.65f);
            const float sx = fx - 0.60f, sy = fy - 0.43f;
            const bool sun = inBox && sx * sx + sy * sy < 0.0025f;
            const bool hill = inBox && fy > 0.65f - 0.55f * (0.5f - std::fabs(fx - 0.45f)) && fy < 0.65f;
            float v = 0.20f + 0.06f * (0.5f - fy);  // the tile, lighter at the top
            if (edge || sun || hill) v = 0.52f;
            auto* px = &p->rgba[(static_cast<std::size_t>(y) * kSide + static_cast<std::size_t>(x)) * 4];
            px[0] = static_cast<std::uint8_t>(255 * v);
            px[1] = static_cast<std::uint8_t>(255 * (v + 0.01f));
            px[2] = static_cast<std::uint8_t>(255 * (v + 0.05f));
            px[3] = 255;
        }
    return p;
}

// A slot's parts (frame, picture and, on the second exit page, its download button) under one
// object that passes its parent's rectangle through, so a slot no game fills is put away whole.
GameObject* SlotGroup(GameObject* parent, const std::string& name) {
    return GameObject::Create(name, &parent->transform());
}

// The first exit page goes with the game's quit question: its panel takes the left half of the
// screen, the question the right; the page's screen takes no presses and adds no shade (the
// question's own shade dims the game and keeps its presses).
void ExitPage(GameObject* canvas, JAdsHandler& hub, rl::JMoreGameList& catalogue) {
    const Vec2 size{600, 470};
    GameObject* panel = nullptr;
    GameObject* page = Page(canvas, "exitPage", size, "LEAVING ALREADY?", &panel, {0, 0, 0, 0});
    page->GetComponent<rl::Image>()->raycastTarget = false;
    panel->GetComponent<rl::RectTransform>()->anchoredPosition = {-325, 0};
    hub.exitPage = page;
    catalogue.exitSprite = PictureSlot(panel, "exitSprite", {520, 260}, {0, 5});
    // The information strip over the picture, toggled by the "i" button.
    rl::Image* strip = Img(panel, "exitInfoPanel", {520, 56}, {0, -97}, {0, 0, 0, 0.7f});
    rl::Text* info = Txt(panel, "exitInfoText", {500, 56}, {0, -97}, 20,
                         "Tap the picture to get this game free", kBody, false);
    hub.exitPageInfoContent = {&strip->gameObject(), &info->gameObject()};
    strip->gameObject().SetActive(false);
    info->gameObject().SetActive(false);
    rl::Image* i = Img(panel, "OnShowInfoExitPage", {48, 48}, {262, 185}, kBlue, pic::kCircle);
    i->raycastTarget = true;
    Txt(&i->gameObject(), "OnShowInfoExitPageLabel", {48, 48}, {}, 26, "i");
    Control(&i->gameObject(), &hub, &JAdsHandler::OnShowInfoExitPage);
    Control(&Pill(panel, "HideAll", {280, 60}, {0, -183}, kGreen, "KEEP PLAYING")->gameObject(), &hub,
            &JAdsHandler::HideAll);
}

std::array<rl::Ref<GameObject>, 4> ExitPage2(GameObject* canvas, JAdsHandler& hub,
                                             rl::JMoreGameList& catalogue) {
    const Vec2 size{1120, 520};
    GameObject* panel = nullptr;
    hub.exitpage2 = Page(canvas, "exitpage2", size, "MORE GAMES FOR YOU", &panel);
    std::array<rl::Ref<GameObject>, 4> slots;
    for (int i = 0; i < 4; ++i) {
        const float x = -405.0f + 270.0f * static_cast<float>(i);
        const std::string n = std::to_string(i);
        GameObject* slot = SlotGroup(panel, "exitSlot" + n);
        slots[static_cast<std::size_t>(i)] = slot;
        catalogue.exitPics[static_cast<std::size_t>(i)] =
            PictureSlot(slot, "exitPics" + n, {220, 220}, {x, 40});
        rl::Image* download = Img(slot, "downloadPics" + n, {220, 60}, {x, -140}, kGreen, pic::kPill);
        download->raycastTarget = true;
        Txt(&download->gameObject(), "downloadPics" + n + "Label", {220, 60}, {}, 24, "DOWNLOAD");
        auto* b = download->gameObject().AddComponent<rl::Button>();
        b->interactable = false;
        b->colors.disabled = b->colors.normal;
        // The download buttons pulse in about half of the runs.
        auto* pulse = download->gameObject().AddComponent<rl::Animator>();
        pulse->startIn = true;
        pulse->pulseScale = 0.08f;
        pulse->pulsePeriod = 1.2f;
        pulse->SetEnabled(false);
        download->gameObject().AddComponent<rl::JRandomAnimator>();
        catalogue.downloadPics[static_cast<std::size_t>(i)] = download;
    }
    Control(CloseButton(panel, "HideAll", size), &hub, &JAdsHandler::HideAll);
    return slots;
}

// The picture is 16:9 (603 x 16 / 9 = 1072) and nearly fills the panel. The close button overlaps
// its corner, so it has to be made after the picture.
void BigAdPage(GameObject* canvas, JAdsHandler& hub, rl::BigAd2017& big) {
    const Vec2 size{1120, 660};
    GameObject* panel = nullptr;
    hub.bigAd = Page(canvas, "bigAd", size, "", &panel, {0, 0, 0, 0.82f});
    big.bigAdPic = PictureSlot(panel, "bigAdPic", {1072, 603}, {0, 0});
    Control(CloseButton(panel, "OnCloseBigAd", size), &hub, &JAdsHandler::OnCloseBigAd);
}

void SmallAdPage(GameObject* canvas, JAdsHandler& hub, rl::SmallAd2017& banner) {
    // A strip at the bottom edge; the rest of the screen stays the game's.
    GameObject* page = Ui(canvas, "smallAd", {0.5f, 0}, {620, 120}, {0, 80});
    Img(page, "smallAdPanel", {620, 120}, {}, kDialog, pic::kPanel);
    banner.adPic = PictureSlot(page, "adPic", {96, 96}, {-250, 0});
    Txt(page, "smallAdText", {380, 40}, {10, 18}, 26, "TRY OUR OTHER GAMES", kTitle);
    Txt(page, "smallAdHint", {380, 34}, {10, -20}, 20, "Tap the icon to get it free", kMuted, false);
    Control(CloseButton(page, "CloseSmallAd", {620, 120}), &hub, &JAdsHandler::OnCloseSmallAd);
    page->SetActive(false);
    hub.smallAd = page;
}

// Builds two pages, one with a picture and one with a plain note. The hub holds them in separate
// fields.
void NewsPages(GameObject* canvas, JAdsHandler& hub, rl::BigAd2017& big) {
    const Vec2 size{960, 640};
    GameObject* panel = nullptr;
    hub.newsAdsAvailable = Page(canvas, "newsAdsAvailable", size, "NEWS", &panel);
    big.newsAdPic = PictureSlot(panel, "newsAdPic", {800, 450}, {0, 10});
    rl::Button* check = Pill(panel, "checkNowNewsButton", {280, 66}, {0, -268}, kGreen, "CHECK NOW");
    // The button stays locked until it is given a link. Its pointer is kept in
    // `checkNowNewsButton` so that it can be unlocked later.
    check->interactable = false;
    check->colors.disabled = check->colors.normal;
    big.checkNowNewsButton = check;
    Control(CloseButton(panel, "OnCloseNewsAds", size), &hub, &JAdsHandler::OnCloseNewsAds);

    const Vec2 small{620, 300};
    // `panel` is reused and from here on points into the second page. Anything meant for the first
    // page must be added above this call.
    hub.newsAdsUnAvailable = Page(canvas, "newsAdsUnAvailable", small, "NEWS", &panel);
    Txt(panel, "newsAdsUnAvailableText", {560, 60}, {0, -10}, 28, "No news right now. Check back soon!",
        kBody, false);
    // Both news pages have a control with this name, so a search by name across the canvas could
    // find either one.
    Control(CloseButton(panel, "OnCloseNewsAds", small), &hub, &JAdsHandler::OnCloseNewsAds);
}

void FreeCreditPage(GameObject* canvas, JAdsHandler& hub) {
    const Vec2 size{900, 560};
    GameObject* panel = nullptr;
    hub.freeCreditPage = Page(canvas, "freeCreditPage", size, "FREE COINS", &panel);
    // An empty area of 820 x 420, spanning y = -240 to 180. It clears the title, whose box starts
    // at 198, and leaves 40 at the bottom. The pointer is not stored, so whoever fills it has to
    // find it through the page.
    Ui(panel, "freeCreditContent", kCentre, {size.x - 80, size.y - 140}, {0, -30});
    Control(CloseButton(panel, "HideAll", size), &hub, &JAdsHandler::HideAll);
}

// The more-games page's icon row, which the catalogue's size trims.
struct IconRow {
    rl::Ref<rl::RectTransform> row;
    rl::Ref<rl::ScrollView> scroll;
    std::vector<rl::Ref<GameObject>> slots;
    std::vector<rl::Ref<GameObject>> arrows;
};

constexpr float kIcon = 170, kGap = 26;
constexpr float kIconView = 4 * kIcon + 3 * kGap + 2 * kGap;  // four icons in view

float RowWidth(std::size_t icons) {
    return static_cast<float>(icons) * kIcon + static_cast<float>(icons + 1) * kGap;
}

IconRow MoreGamesPage(GameObject* canvas, JAdsHandler& hub, rl::JMoreGameList& catalogue) {
    GameObject* shade = Ui(canvas, "moreGameShade", kCentre, {0, 0}, {});
    shade->GetComponent<rl::RectTransform>()->Stretch();
    shade->AddComponent<rl::Image>()->color = kShade;
    const Vec2 size{1180, 620};
    rl::Image* panelImage = parts::Img(canvas, "rectMoreGame", kCentre, size, {}, kDialog, pic::kPanel);
    panelImage->raycastTarget = true;
    GameObject* panel = &panelImage->gameObject();
    hub.rectMoreGame = panel->GetComponent<rl::RectTransform>();
    // The page shrinks rather than leave the screen or run under the network banner.
    hub.rectMoreGame->fitInParent = true;
    Txt(panel, "moreGameTitle", {600, 64}, {-250, 260}, 40, "MORE GAMES", kTitle);
    Control(&Pill(panel, "OpenAppStore", {260, 56}, {330, 260}, kBlue, "ALL OUR GAMES")->gameObject(), &hub,
            &JAdsHandler::OpenAppStore);
    // Its close button sits inside the corner, so the page holds it whole when it fits the screen.
    Control(CloseButton(panel, "HideMoreGame", size - Vec2{40, 40}), &hub, &JAdsHandler::HideMoreGame);
    catalogue.featureSprite = PictureSlot(panel, "featureSprite", {560, 274}, {0, 70});

    // Eight icon slots in a row that scrolls sideways under a mask.
    const Vec2 view{kIconView, 200};
    GameObject* list = Ui(panel, "moreGameScroll", kCentre, view, {0, -180});
    list->AddComponent<rl::Image>()->color = {0, 0, 0, 0.25f};
    list->AddComponent<rl::RectMask>();
    auto* scroll = list->AddComponent<rl::ScrollView>();
    GameObject* row = Ui(list, "moreGameRow", {0, 0.5f}, {RowWidth(kMoreGameSlots), view.y}, {});
    row->GetComponent<rl::RectTransform>()->pivot = {0, 0.5f};
    scroll->content = row->GetComponent<rl::RectTransform>();
    IconRow out{row->GetComponent<rl::RectTransform>(), scroll, {}, {}};
    const auto placeholder = Placeholder();
    rl::Image::Prepare(placeholder);
    for (int i = 0; i < kMoreGameSlots; ++i) {
        const float x = kGap + kIcon / 2 + static_cast<float>(i) * (kIcon + kGap);
        GameObject* slot = SlotGroup(row, "moreGameSlot" + std::to_string(i));
        out.slots.emplace_back(slot);
        catalogue.moreGameIcons.emplace_back(PictureSlot(slot, "moreGameIcons" + std::to_string(i),
                                                         {kIcon, kIcon}, {x, 0}, placeholder, {0, 0.5f}));
    }
    rl::Ref<rl::ScrollView> scrollRef(scroll);
    for (auto [name, caption, x, step] : {std::tuple{"moreGamePrev", "<", -view.x / 2 - 40, -1},
                                          std::tuple{"moreGameNext", ">", view.x / 2 + 40, 1}}) {
        rl::Image* arrow = Img(panel, name, {56, 56}, {x, -180}, kSlate, pic::kCircle);
        arrow->raycastTarget = true;
        Txt(&arrow->gameObject(), std::string(name) + "Label", {56, 56}, {}, 30, caption);
        arrow->gameObject().AddComponent<rl::Button>()->AddListener([scrollRef, step] {
            if (rl::ScrollView* s = scrollRef.alive()) s->Page(step);
        });
        out.arrows.emplace_back(&arrow->gameObject());
    }
    hub.moreGameContent = {shade, panel};
    shade->SetActive(false);
    panel->SetActive(false);
    return out;
}

// Once the catalogue's size is known (once a run): the slots no game fills are put away, the icon
// row is as long as its icons (centred when they all fit, without its arrows), and the second exit
// page shows only the games it has, in the middle of its row.
void TrimToCatalogue(const IconRow& icons, const std::array<rl::Ref<GameObject>, 4>& exitSlots,
                     std::size_t games) {
    for (std::size_t i = 0; i < icons.slots.size(); ++i)
        if (GameObject* g = icons.slots[i].alive()) g->SetActive(i < games);
    // The second exit page's games stand in the middle of its row (slots are 270 units apart).
    const float shift = 135.0f * static_cast<float>(exitSlots.size() - std::min(games, exitSlots.size()));
    for (std::size_t i = 0; i < exitSlots.size(); ++i) {
        GameObject* g = exitSlots[i].alive();
        if (!g) continue;
        g->SetActive(i < games);
        for (rl::Transform* part : g->transform().children())
            if (auto* rt = part->gameObject().GetComponent<rl::RectTransform>())
                rt->anchoredPosition.x += shift;
    }
    const std::size_t shown = std::min(games, icons.slots.size());
    if (rl::RectTransform* row = icons.row.alive()) row->sizeDelta.x = RowWidth(shown);
    if (rl::ScrollView* scroll = icons.scroll.alive()) scroll->Scroll(0);
    for (const auto& a : icons.arrows)
        if (GameObject* g = a.alive()) g->SetActive(RowWidth(shown) > kIconView);
}

}  // namespace

void BuildPromoPages(GameObject* framework) {
    auto* hub = framework->GetComponent<JAdsHandler>();
    auto* catalogue = framework->GetComponent<rl::JMoreGameList>();
    auto* big = framework->GetComponent<rl::BigAd2017>();
    auto* banner = framework->GetComponent<rl::SmallAd2017>();
    if (!hub || !catalogue || !big || !banner) return;

    GameObject* cam = GameObject::Create("camera_Ads", &framework->transform());
    cam->AddComponent<rl::Camera>();
    cam->SetActive(false);
    hub->camera_Ads = cam;

    GameObject* canvas = GameObject::Create("canvas_Ads", &framework->transform());
    auto* c = canvas->AddComponent<rl::Canvas>();
    c->sortingOrder = 100;  // in front of every scene's canvas
    c->fitReference = true;
    canvas->AddComponent<rl::RectTransform>()->Stretch();
    c->SetEnabled(false);
    hub->canvas_Ads = c;

    // The template whose copies the promotion components make for their picture requests.
    GameObject* holder = GameObject::Create("GuiTextuerHolder", &canvas->transform());
    catalogue->GuiTextuerHolder = holder;
    big->GuiTextuerHolder = holder;

    ExitPage(canvas, *hub, *catalogue);
    const auto exitSlots = ExitPage2(canvas, *hub, *catalogue);
    const IconRow icons = MoreGamesPage(canvas, *hub, *catalogue);
    catalogue->failedPicture = PlaceholderCard();
    rl::Image::Prepare(catalogue->failedPicture);
    catalogue->onCatalogueSize = [icons, exitSlots](std::size_t games) {
        TrimToCatalogue(icons, exitSlots, games);
    };
    NewsPages(canvas, *hub, *big);
    BigAdPage(canvas, *hub, *big);
    FreeCreditPage(canvas, *hub);
    SmallAdPage(canvas, *hub, *banner);
}

}  // namespace redline

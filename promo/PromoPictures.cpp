/*
 * Builds picture addresses, downloads and decodes the pictures, and puts pictures and store links
 * on page images. A fetch is polled once a frame: Done moves it from request to decode, then Take
 * collects the result and traces it. The two loading routines drive a fetch this way and hand the
 * outcome to SetPromoPicture, which ignores a missing image or picture, so a failed download
 * leaves the page as it was.
 */
#include "promo/PromoPictures.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/core/gameobject.h"
#include "platform/core/trace.h"
#include "platform/net/url.h"
#include "platform/net/url_opener.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/picture_decoder.h"
#include "platform/ui/rect_transform.h"

namespace rl {

PictureUrl MakePictureUrl(std::string_view base, std::initializer_list<std::string_view> parts,
                          std::string_view suffix) {
    PictureUrl out{std::string(base), {}};
    for (std::string_view part : parts) out.url += PercentEncode(part);
    out.url += suffix;
    // The origins are compared on the finished address because a base without a closing slash lets
    // a part run into the host or port: a base ending in port 80 followed by the part 80 reads as
    // port 8080.
    const auto home = OriginOf(base);
    if (!home)
        out.error = "no image server";
    else if (OriginOf(out.url) != home)
        out.error = "leaves the image server";
    return out;
}

PictureFit DrawnBox(std::initializer_list<const Image*> images) {
    const Vec2 screen = Canvas::LargestScreen();
    PictureFit box;
    for (const Image* image : images) {
        if (!image) continue;
        const Rect r = RectTransform::FrameOf(image->gameObject(), screen).ScreenRect();
        // Width and height grow separately, so images of 200 by 50 and 100 by 120 give a box of
        // 200 by 120; fractions round up, 100.2 to 101.
        box.w = std::max(box.w, static_cast<int>(std::ceil(r.w)));
        box.h = std::max(box.h, static_cast<int>(std::ceil(r.h)));
    }
    return box;
}

PictureFetch::PictureFetch(PictureUrl url, PictureFit fit) : url_(std::move(url)), fit_(fit) {
    // A refused address makes no request; an empty handle reads as done.
    if (url_.ok()) request_ = Http::GetBytes(url_.url);
}

PictureFetch& PictureFetch::operator=(PictureFetch&& o) noexcept {
    if (this != &o) {
        // The old request is cancelled before its handle is overwritten, as the destructor does;
        // LoadTextureSpecial uses this assignment to swap in its second address.
        request_.Cancel();
        url_ = std::move(o.url_);
        fit_ = o.fit_;
        request_ = std::move(o.request_);
        decode_ = std::move(o.decode_);
        error_ = std::move(o.error_);
    }
    return *this;
}

bool PictureFetch::Done() {
    // A decode put off (no thread to be had) runs when its result is taken.
    if (decode_.valid()) return decode_.wait_for(std::chrono::seconds(0)) != std::future_status::timeout;
    if (!request_.Done()) return false;
    const HttpResponse& r = request_.Response();
    if (!url_.ok() || !r.error.empty() || !r.ok) return true;
    // The body goes to the decoder; the request is not needed any more.
    decode_ = DecodePictureAsync(r.body, url_.url, fit_);
    // r refers into the request, so the request is cleared only after the last use of r. The
    // answer is still false: a later call sees the decode finish.
    request_ = {};
    return false;
}

PictureFetch::~PictureFetch() {
    request_.Cancel();
}

std::shared_ptr<const Picture> PictureFetch::Take() {
    std::shared_ptr<const Picture> picture;
    if (!decode_.valid()) Done();  // a finished body still to decode is decoded now
    if (decode_.valid()) {
        // Waits if the decode is unfinished, and leaves the future without a result, so a second
        // Take could not return the picture.
        DecodedPicture d = decode_.get();
        picture = std::move(d.picture);
        error_ = std::move(d.error);
    } else if (!url_.ok()) {
        error_ = url_.error;
    } else if (const HttpResponse& r = request_.Response(); !r.error.empty()) {
        error_ = r.error;
    } else {
        error_ = "HTTP " + std::to_string(r.status);
    }
    request_ = {};
    if (picture)
        Trace::Emit("download", {{"url", url_.url},
                                 {"ok", true},
                                 {"error", nullptr},
                                 {"w", static_cast<std::int64_t>(picture->w)},
                                 {"h", static_cast<std::int64_t>(picture->h)}});
    else
        Trace::Emit("download", {{"url", url_.url}, {"ok", false}, {"error", error_}});
    return picture;
}

Routine LoadTexture(Ref<Image> image, PictureUrl link, std::optional<PictureFit> fit) {
    // An image already gone is skipped by DrawnBox, which leaves the default box; the size is
    // measured once, before the wait.
    PictureFetch fetch(std::move(link), fit ? *fit : DrawnBox({image.alive()}));
    while (!fetch.Done()) co_await NextFrame{};
    // The image is looked up again after the wait, since it may have been destroyed meanwhile.
    SetPromoPicture(image.alive(), fetch.Take());
}

Routine LoadTextureSpecial(Ref<Image> image, PictureUrl link, PictureUrl link2,
                           std::optional<PictureFit> fit) {
    // Locals that live across a wait stay at the routine's top level (GCC 12 mishandles
    // block-scoped ones in coroutines).
    const PictureFit box = fit ? *fit : DrawnBox({image.alive()});
    PictureFetch fetch(std::move(link), box);
    std::shared_ptr<const Picture> picture;
    while (!fetch.Done()) co_await NextFrame{};
    picture = fetch.Take();
    // The second address is requested only after the first gave no picture, and it keeps the same
    // box.
    if (!picture) {
        fetch = PictureFetch(std::move(link2), box);
        while (!fetch.Done()) co_await NextFrame{};
        picture = fetch.Take();
    }
    SetPromoPicture(image.alive(), std::move(picture));
}

void CopyHolder(const Ref<GameObject>& holder, Transform* parent) {
    if (const GameObject* h = holder.alive()) GameObject::Create(h->name + "(Clone)", parent);
}

void SetPromoPicture(Image* image, std::shared_ptr<const Picture> picture) {
    if (!image || !picture) return;
    // A downloaded picture by its address, shipped art by its name, else the image's set-up picture.
    const std::string src = !picture->origin.empty() ? picture->origin
                            : !picture->name.empty() ? picture->name
                                                     : "setup";
    // The window uploads it now, a little each frame, rather than when its page first shows.
    Image::Prepare(picture);
    // src was worked out above because this move empties the pointer.
    image->picture = std::move(picture);
    image->color = Color::white();
    Trace::Emit("image", {{"obj", image->gameObject().name}, {"src", src}});
}

void OpenPromoUrl(std::string_view link) {
    UrlOpener::Open(link);
}

void AddTapAction(Button* button, std::string link, bool only) {
    if (!button) return;
    // Without this, listeners add up: two calls with different links leave a button that opens
    // both on one tap.
    if (only) button->RemoveAllListeners();
    button->AddListener([link = std::move(link)] { OpenPromoUrl(link); });
    button->SetInteractable(true);
}

void AddTapAction(Image* image, std::string link, bool only) {
    if (image) AddTapAction(image->gameObject().GetComponent<Button>(), std::move(link), only);
}

}  // namespace rl

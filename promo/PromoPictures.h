#pragma once
// What the promotion components share: picture addresses on the maker's image server, picture
// downloads, and setting pictures and store links on the pages' images.
//
// Traced: `download` {url, ok, error, w, h} at the end of every picture download (error null when
// ok; w and h, when ok, the size the picture is kept at);
// `image` {obj, src} when a picture is set on an image (src: the picture's address, the name of a
// picture the game makes, such as "placeholder", or "setup" for the picture an image was set up
// with); `interactable` {obj, on} when a picture's button is wired.
#include <future>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/net/http.h"
#include "platform/ui/picture.h"
#include "platform/ui/picture_decoder.h"

namespace rl {

class Button;
class GameObject;
class Image;
class Transform;

// A picture's address: the image base followed directly by the parts taken from the configuration,
// each percent-encoded, and a fixed suffix. `error` is set (and `url` shows what was built) when
// the base is not an address or the result would lead to another scheme, host or port than the
// base's: a configuration cannot point a download elsewhere.
struct PictureUrl {
    std::string url;
    std::string error;
    bool ok() const { return error.empty(); }
};
PictureUrl MakePictureUrl(std::string_view base, std::initializer_list<std::string_view> parts,
                          std::string_view suffix);

// The box a picture set on these images is drawn in at the most: the largest of their rectangles
// on the largest screen of the run (Canvas::LargestScreen), in pixels.
PictureFit DrawnBox(std::initializer_list<const Image*> images);

// One picture download: a GET of the bytes, then the decoding (fitted to `fit`) on a worker thread. It fails
// on a refused address, a transport error, a status other than 2xx, a body over the client's size limit, or
// bytes that do not decode. Dropping it unfinished cancels the request.
class PictureFetch {
public:
    PictureFetch() = default;
    explicit PictureFetch(PictureUrl url, PictureFit fit = {});
    PictureFetch(PictureFetch&&) noexcept = default;
    PictureFetch& operator=(PictureFetch&& o) noexcept;
    PictureFetch(const PictureFetch&) = delete;
    PictureFetch& operator=(const PictureFetch&) = delete;
    ~PictureFetch();

    // Moves the download along; true once the picture is decoded or the download has failed.
    bool Done();
    // Once Done: the decoded picture, or empty; traced as `download`. Call once.
    std::shared_ptr<const Picture> Take();
    const std::string& error() const { return error_; }

private:
    PictureUrl url_;
    PictureFit fit_;
    HttpRequest request_;
    std::future<DecodedPicture> decode_;
    std::string error_;
};

// Waiting routines that download one picture into the image (`LoadTexture`), or try a second
// address when the first fails (`LoadTextureSpecial`). On a failure the image keeps what it had.
// The picture is kept no larger than `fit` (by default the image's own DrawnBox).
Routine LoadTexture(Ref<Image> image, PictureUrl link, std::optional<PictureFit> fit = {});
Routine LoadTextureSpecial(Ref<Image> image, PictureUrl link, PictureUrl link2,
                           std::optional<PictureFit> fit = {});

// A copy of a promotion component's picture-holder template, made for every picture request as
// the components have always done; nothing uses the copies. No parent: the scene's top level.
void CopyHolder(const Ref<GameObject>& holder, Transform* parent);

// Sets the picture on the image (shown as it is: the image's tint goes back to white) and traces
// `image`. An empty picture changes nothing.
void SetPromoPicture(Image* image, std::shared_ptr<const Picture> picture);

// Adds (or, with `only`, makes the only one) a tap action on the button that opens the
// link with the URL opener, and makes the button interactable.
void AddTapAction(Button* button, std::string link, bool only = false);
// The button on the image's object.
void AddTapAction(Image* image, std::string link, bool only = false);

// Opens the link with the platform's URL opener.
void OpenPromoUrl(std::string_view link);

}  // namespace rl

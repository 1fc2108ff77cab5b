// The game's routes, open and read-only, as every configuration server answers them:
//   POST /config (form field appid)   the current version's text, with its strong ETag; 404 for an
//                                     unknown app id; 304 when If-None-Match names that ETag
//   GET /NAME                         DIR/images/NAME, the name matched exactly (as the dev server)
#include "tools/console/ConsoleApp.h"
#include "tools/serve/ServeFiles.h"

namespace rl::console {

namespace {

// Whether an If-None-Match value names `etag` (weak comparison, as conditional GETs use; "*" names
// any current version).
bool Matches(std::string_view header, std::string_view etag) {
    while (!header.empty()) {
        const auto comma = header.find(',');
        std::string_view tag = header.substr(0, comma);
        while (!tag.empty() && (tag.front() == ' ' || tag.front() == '\t')) tag.remove_prefix(1);
        while (!tag.empty() && (tag.back() == ' ' || tag.back() == '\t')) tag.remove_suffix(1);
        if (tag.starts_with("W/")) tag.remove_prefix(2);
        if (tag == "*" || tag == etag) return true;
        if (comma == std::string_view::npos) break;
        header.remove_prefix(comma + 1);
    }
    return false;
}

}  // namespace

void RegisterGameRoutes(ConsoleApp& app) {
    auto& s = app.http();
    s.Post(serve::kConfigPath, [&app](const httplib::Request& req, httplib::Response& res) {
        const auto served = app.versions().Current(serve::AppIdOf(req));
        if (!served) return serve::NotFound(res);
        res.set_header("ETag", served->etag);
        res.set_header("Cache-Control", "no-cache");
        if (req.has_header("If-None-Match") && Matches(req.get_header_value("If-None-Match"), served->etag)) {
            res.status = 304;
            return;
        }
        res.set_content(served->text, "text/plain");
    });
    // Every other GET is a picture: the raw path decides, so an encoded "/" or ".." cannot slip by.
    s.Get(R"(/.*)", [&app](const httplib::Request& req, httplib::Response& res) {
        serve::ServePicture(app.images(), serve::RawPath(req).substr(1), res);
    });
}

}  // namespace rl::console

#pragma once
// What the maker's servers share (the development server and the console): the game's routes as a
// configuration server answers them. The configuration is a POST with the one form field "appid";
// a picture is a GET of its file name directly under the image base, matched byte for byte against
// the files of a folder.
#include <httplib.h>

#include <filesystem>
#include <string>

namespace rl::serve {

// The path that answers the game's configuration POST.
inline constexpr const char* kConfigPath = "/config";

// The file's bytes; false when it cannot be read.
bool ReadFile(const std::filesystem::path& p, std::string& out);
// The content type a picture or text file is sent with, by its name's extension.
std::string ContentType(const std::filesystem::path& p);
// The request's path as it came over the wire, before any percent-decoding, without its query.
std::string RawPath(const httplib::Request& req);
// A form field of a url-encoded or multipart body (or of the query); empty when absent.
std::string FormValue(const httplib::Request& req, const std::string& key);
// The game's app id of a configuration POST.
inline std::string AppIdOf(const httplib::Request& req) {
    return FormValue(req, "appid");
}
// Whether `name` is a plain file name a picture may have: not empty, no "/", "..", "%" and no
// leading ".", so that no encoded or relative path reaches the disk.
bool IsPlainName(const std::string& name);
// A 404 with a short text body.
void NotFound(httplib::Response& res);
// The picture `name` (as sent, undecoded) from `dir`: only a plain name that one of the folder's
// files has exactly; 404 otherwise.
void ServePicture(const std::filesystem::path& dir, const std::string& name, httplib::Response& res);

}  // namespace rl::serve

/*
 * Picks values out of HTTP requests and answers picture requests from a folder. ServePicture
 * checks the undecoded name, looks for it among the folder's entries and reads the match whole
 * into memory before sending it. A name refused, not found or unreadable ends in the same 404.
 */
#include "tools/serve/ServeFiles.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace rl::serve {

namespace fs = std::filesystem;

bool ReadFile(const fs::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    // An empty file still counts as read: `out` becomes empty and the result is true.
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

std::string ContentType(const fs::path& p) {
    const std::string ext = p.extension().string();
    // The comparison is case-sensitive, so ".PNG" falls through to the binary type.
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".gif") return "image/gif";
    if (ext == ".txt") return "text/plain";
    if (ext == ".json") return "application/json";
    return "application/octet-stream";
}

std::string RawPath(const httplib::Request& req) {
    const std::string& t = req.target.empty() ? req.path : req.target;
    return t.substr(0, t.find('?'));
}

std::string FormValue(const httplib::Request& req, const std::string& key) {
    if (req.has_param(key)) return req.get_param_value(key);
    if (req.has_file(key)) return req.get_file_value(key).content;
    return {};
}

bool IsPlainName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos &&
           name.find('%') == std::string::npos && name.front() != '.';
}

void NotFound(httplib::Response& res) {
    res.status = 404;
    res.set_content("not found\n", "text/plain");
}

void ServePicture(const fs::path& dir, const std::string& name, httplib::Response& res) {
    if (!IsPlainName(name)) return NotFound(res);
    std::error_code ec;
    // With `ec`, a folder that cannot be opened gives an empty loop and so a 404 instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.path().filename().string() != name) continue;
        std::string body;
        if (!entry.is_regular_file(ec) || !ReadFile(entry.path(), body)) break;
        res.set_content(body, ContentType(entry.path()).c_str());
        return;
    }
    NotFound(res);
}

}  // namespace rl::serve

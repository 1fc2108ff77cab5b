// The scale path: the current version of every app id and the pictures as plain files, and an nginx
// configuration that answers the game's requests from them as the console does, so any number of
// nginx machines behind a balancer serve the players while the console stays with the maker.
//
//   OUT/configs/APPID.txt   the current text of each app id
//   OUT/images/NAME         every picture, under the name the game asks for (GET /NAME)
//   OUT/config              an empty file the game's POST is mapped to (see below)
//   OUT/nginx.conf          maps and a server block, for nginx's http {} (conf.d/)
//
// The game asks for its configuration with a POST of the form field appid, and nginx's static
// files answer GET only (a POST to one is 405). The idiom: the POST's location reads the request
// body (the mirror module reads it before the content phase, to a sink that answers 204), so that a
// map on $request_body yields the app id; the static module then refuses the POST with 405, and
// error_page turns the 405 into an internal redirect to /configs/APPID.txt, which nginx makes as a
// GET, answered by the static module (404 for an app id with no file). Only stock modules of
// Debian's nginx take part, no script runs, and every answer is a file sent by sendfile. The
// console's strong ETag of each text is in a map, sent with it, and an If-None-Match that names it
// gets 304, so a game moved from the console to the fleet keeps its cached configuration.
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "tools/console/ConsoleApp.h"

namespace rl::console {

namespace fs = std::filesystem;

namespace {

// Writes `bytes` next to `file` and renames it over: a server reading the folder meanwhile sees the
// old file or the new, never half of one.
void WriteFile(const fs::path& file, const std::string& bytes) {
    const fs::path tmp = file.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out.flush()) throw std::runtime_error("cannot write " + tmp.string());
    }
    fs::rename(tmp, file);
}

// nginx reads the folder's path inside double quotes; these would end or escape them.
std::string Quoted(const fs::path& p) {
    const std::string s = p.string();
    if (s.find_first_of("\"\\$;{}\n\r'") != std::string::npos)
        throw std::runtime_error("the export folder's path " + s +
                                 " holds a character nginx reads specially");
    return "\"" + s + "\"";
}

bool IsListen(const std::string& listen) {
    if (listen.empty() || listen.size() > 64) return false;
    for (char c : listen)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
              c == ':' || c == '[' || c == ']' || c == '-'))
            return false;
    return true;
}

std::string NginxConf(const fs::path& out, const std::string& listen,
                      const std::vector<std::pair<std::string, std::string>>& etags) {
    std::ostringstream c;
    c << "# Written by redline-console export. Include it in nginx's http {} block (conf.d/).\n"
         "# The game posts the form field appid to /config; the body gives the app id (read by the\n"
         "# mirror module before the content phase), the static module refuses the POST with 405, and\n"
         "# error_page turns that into an internal GET of configs/APPID.txt.\n"
         "map $request_body $redline_appid {\n"
         "    default \"\";\n"
         "    \"~(?:^|&)appid=([A-Za-z0-9._-]{1,64})(?:&|$)\" $1;\n"
         "}\n"
         "# The console's strong ETag of each app id's text.\n"
         "map $redline_appid $redline_etag {\n"
         "    default \"\";\n";
    for (const auto& [appid, etag] : etags) c << "    " << appid << " '" << etag << "';\n";
    c << "}\n"
         "# A request without If-None-Match never matches an app id without an ETag.\n"
         "map $http_if_none_match $redline_if_none_match {\n"
         "    default $http_if_none_match;\n"
         "    \"\" \"-\";\n"
         "}\n"
         "server {\n"
         "    listen "
      << listen << ";\n"
      << "    root " << Quoted(out) << ";\n"
      << "    location = /config {\n"
         "        limit_except POST { deny all; }\n"
         "        client_max_body_size 64k;\n"
         "        client_body_buffer_size 64k;\n"
         "        client_body_in_single_buffer on;\n"
         "        mirror /_redline_body;\n"
         "        mirror_request_body on;\n"
         "        error_page 405 = /configs/$redline_appid.txt;\n"
         "    }\n"
         "    location = /_redline_body {\n"
         "        internal;\n"
         "        return 204;\n"
         "    }\n"
         "    location ^~ /configs/ {\n"
         "        internal;\n"
         "        default_type text/plain;\n"
         "        etag off;\n"
         "        add_header ETag $redline_etag;\n"
         "        add_header Cache-Control no-cache;\n"
         "        if ($redline_if_none_match = $redline_etag) {\n"
         "            return 304;\n"
         "        }\n"
         "    }\n"
         "    location / {\n"
         "        root "
      << Quoted(out / "images") << ";\n"
      << "    }\n"
         "}\n";
    return c.str();
}

}  // namespace

std::string Export(ConsoleApp& app, const fs::path& outDir, const std::string& listen) {
    if (!IsListen(listen))
        throw std::runtime_error("--listen takes an nginx listen address such as 8080 or 127.0.0.1:8080");
    const fs::path out = fs::absolute(outDir).lexically_normal();
    fs::create_directories(out / "configs");
    fs::create_directories(out / "images");
    std::ostringstream report;

    std::vector<std::pair<std::string, std::string>> etags;
    std::set<std::string> written;
    for (const auto& appid : app.versions().AppIds()) {
        const auto served = app.versions().Current(appid);
        if (!served) continue;
        WriteFile(out / "configs" / (appid + ".txt"), served->text);
        written.insert(appid + ".txt");
        etags.emplace_back(appid, served->etag);
        report << "configs/" << appid << ".txt: version " << served->version << " " << served->etag << "\n";
    }
    // An app id the console no longer has is no longer served.
    for (const auto& entry : fs::directory_iterator(out / "configs"))
        if (!written.count(entry.path().filename().string())) fs::remove(entry.path());

    std::error_code ec;
    std::size_t pictures = 0;
    for (const auto& entry : fs::directory_iterator(app.images(), ec)) {
        if (!entry.is_regular_file()) continue;
        fs::copy_file(entry.path(), out / "images" / entry.path().filename(),
                      fs::copy_options::overwrite_existing);
        ++pictures;
    }
    report << "images/: " << pictures << " picture(s)\n";
    WriteFile(out / "config", "");
    WriteFile(out / "nginx.conf", NginxConf(out, listen, etags));
    report << "nginx.conf: include it in nginx's http {} block\n";
    return report.str();
}

}  // namespace rl::console

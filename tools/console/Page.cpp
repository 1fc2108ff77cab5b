// The console's page: HTML, CSS and JavaScript built into the binary (PageAssets.cpp is generated
// from page/ at build time), served at "/" and under "/_console/". Every answer forbids inline
// scripts, other origins and framing, so a text that slipped past the page's escaping still could
// not run.
#include "tools/console/ConsoleApp.h"
#include "tools/console/PageAssets.h"

namespace rl::console {

namespace {

void Serve(const PageAsset& asset, httplib::Response& res) {
    res.set_content(std::string(asset.bytes), std::string(asset.type));
    res.set_header("Content-Security-Policy",
                   "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
                   "connect-src 'self'; frame-ancestors 'none'; base-uri 'none'; form-action 'none'");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Referrer-Policy", "no-referrer");
    res.set_header("Cache-Control", "no-cache");
}

}  // namespace

void RegisterPage(ConsoleApp& app) {
    auto& s = app.http();
    s.Get("/", [](const httplib::Request&, httplib::Response& res) {
        if (const PageAsset* a = FindPageAsset("index.html")) Serve(*a, res);
    });
    s.Get(R"(/_console/([A-Za-z0-9._-]+))", [](const httplib::Request& req, httplib::Response& res) {
        const PageAsset* a = FindPageAsset(req.matches[1].str());
        if (!a) {
            res.status = 404;
            res.set_content("not found\n", "text/plain");
            return;
        }
        Serve(*a, res);
    });
}

}  // namespace rl::console

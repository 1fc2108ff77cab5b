// The configuration's API, as the page uses it (JSON in and out; calls that change state need the
// token):
//   GET  /api/apps                        {apps: [appid...], default}
//   GET  /api/config?appid=               {appid, version, etag, text, form}     404: no such app
//   GET  /api/version?appid=&version=N    {version, at, note, etag, text, form}
//   POST /api/validate {text}             {warnings: [{field, message}], form}
//   POST /api/publish {text, note}        {version, etag}                        422: not a configuration
//   GET  /api/versions?appid=             [{version, at, note, etag}], newest first
//   GET  /api/diff?a=N&b=M&appid=         [{field, a, b}]
//   POST /api/rollback {version, note?}   {version, etag}: the old text published as a new version
//   POST /api/dryrun {page, appVersion, platform, fills, at?}   {decision, steps}
//   GET  /api/preview?appid=[&version=N]  [{record, appId, url, showAds, pictures: [...]}]
//   POST /api/preview {text}              the same for a text being edited
// Every call takes `appid` (query, or a field of the body); the default is the shipped game's.
#include <charconv>

#include "ads/AdsConfigLint.h"
#include "ads/AdsConfigText.h"
#include "redline_version.h"
#include "tools/console/ConfigForm.h"
#include "tools/console/ConsoleApp.h"
#include "tools/console/DryRun.h"
#include "tools/console/Preview.h"

namespace rl::console {

namespace {

using J = nlohmann::ordered_json;
using Req = httplib::Request;
using Res = httplib::Response;

// A whole positive decimal number or nothing. Empty text, "0", "-3", "12x" and a number too large
// for long long all give nothing, so a missing query parameter, which httplib reads as empty text,
// is turned away by the same test.
std::optional<long long> Number(const std::string& text) {
    long long n = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // from_chars stops quietly at the first character that is no digit, so the end pointer has to
    // be compared too; otherwise "12x" would pass as 12.
    if (ec != std::errc() || p != text.data() + text.size() || n <= 0) return std::nullopt;
    return n;
}

J WarningsJson(std::string_view text) {
    // Starts as an array so that a text without findings gives [] and not null.
    J out = J::array();
    for (const auto& w : LintAdsConfigFields(text))
        out.push_back({{"field", w.field}, {"message", w.message}});
    return out;
}

// Why a text cannot be published, or nothing when it can.
std::optional<std::string> NotAConfiguration(const std::string& text) {
    if (adsconfig::HasConfigurationShape(text)) return std::nullopt;
    // The count only serves the message; whether the text passes was settled by the shape test
    // above.
    const auto sections = adsconfig::CountPieces(text, adsconfig::kSectionSeparator);
    return "not a configuration: the text has " + std::to_string(sections) +
           " \"#\"-separated sections, the game takes a reply with at least " +
           std::to_string(static_cast<int>(adsconfig::kSectionCount));
}

// One shape for a single version and for an entry of the list. The list leaves out text and form,
// so it neither carries every stored text nor parses each one.
J VersionJson(const Version& v, bool withText) {
    J j{{"version", v.version}, {"at", v.at}, {"note", v.note}, {"etag", v.etag}};
    if (withText) {
        j["text"] = v.text;
        j["form"] = FormJson(FormOf(v.text));
    }
    return j;
}

// A string field of the body; answers 400 for a missing or mistyped one.
std::optional<std::string> Field(const nlohmann::json& body, const char* key, Res& res,
                                 bool required = true) {
    // Has to come before body[key], because reading a missing key from a const JSON object is
    // undefined. A missing optional field gives empty text, so nothing as a result always means
    // that the 400 is already written and the caller just returns.
    if (!body.contains(key)) {
        if (required) ConsoleApp::Fail(res, 400, std::string("the body needs the field ") + key);
        return required ? std::nullopt : std::optional<std::string>("");
    }
    // Applies to optional fields too: a note of null or 5 is answered with 400, not taken as left
    // out.
    if (!body[key].is_string()) {
        ConsoleApp::Fail(res, 400, std::string(key) + " takes a text");
        return std::nullopt;
    }
    return body[key].get<std::string>();
}

// The common answer of publish and rollback, so the page can handle both alike.
void Published(Res& res, const Version& v) {
    ConsoleApp::Reply(res, J{{"version", v.version}, {"etag", v.etag}, {"at", v.at}});
}

}  // namespace

// Hangs the calls on the app's HTTP server. The handlers hold the app by reference, so it must
// outlive the serving, and they keep no state of their own between calls. Each one runs through
// its checks in order and returns at the first that fails, so that only one answer is written.
void RegisterConfigApi(ConsoleApp& app) {
    auto& s = app.http();

    s.Get("/api/apps", [&app](const Req&, Res& res) {
        ConsoleApp::Reply(res, J{{"apps", app.versions().AppIds()},
                                 {"default", app.settings().defaultAppId},
                                 {"appVersion", REDLINE_VERSION}});
    });

    s.Get("/api/config", [&app](const Req& req, Res& res) {
        // A GET call has no body to look in, hence the null pointer; the POST calls pass their
        // parsed body.
        const auto appid = app.AppIdOf(req, nullptr, res);
        if (!appid) return;
        const auto served = app.versions().Current(*appid);
        if (!served) return ConsoleApp::Fail(res, 404, "no configuration for the appid \"" + *appid + "\"");
        ConsoleApp::Reply(res, J{{"appid", *appid},
                                 {"version", served->version},
                                 {"etag", served->etag},
                                 {"text", served->text},
                                 {"form", FormJson(FormOf(served->text))}});
    });

    s.Get("/api/version", [&app](const Req& req, Res& res) {
        const auto appid = app.AppIdOf(req, nullptr, res);
        if (!appid) return;
        const auto n = Number(req.get_param_value("version"));
        if (!n) return ConsoleApp::Fail(res, 400, "version takes a version number");
        const auto v = app.versions().Get(*appid, *n);
        if (!v) return ConsoleApp::Fail(res, 404, "no version " + std::to_string(*n));
        ConsoleApp::Reply(res, VersionJson(*v, true));
    });

    s.Post("/api/validate", [&app](const Req& req, Res& res) {
        const auto body = ConsoleApp::JsonBody(req, res);
        // The appid is checked but its value is not used, as the findings depend on the text
        // alone.
        if (!body || !app.AppIdOf(req, &*body, res)) return;
        const auto text = Field(*body, "text", res);
        if (!text) return;
        J reply{{"warnings", WarningsJson(*text)}, {"form", FormJson(FormOf(*text))}};
        // A text that could not be published still gets its warnings and form, with the reason
        // beside them, so a half-edited text can be shown; publish answers the same reason with
        // 422.
        if (auto why = NotAConfiguration(*text)) reply["error"] = *why;
        ConsoleApp::Reply(res, reply);
    });

    s.Post("/api/publish", [&app](const Req& req, Res& res) {
        // Comes before the body is parsed, so a call without the right token gets no further and
        // learns nothing about its body or appid.
        if (!app.Authorized(req, res)) return;
        const auto body = ConsoleApp::JsonBody(req, res);
        if (!body) return;
        const auto appid = app.AppIdOf(req, &*body, res);
        if (!appid) return;
        const auto text = Field(*body, "text", res);
        // The note is read only once the text is there; otherwise a second failure would write
        // over the answer to the first.
        const auto note = text ? Field(*body, "note", res, false) : std::nullopt;
        if (!text || !note) return;
        // The last check before storing: a text without the configuration's shape never becomes a
        // version through this call.
        if (auto why = NotAConfiguration(*text)) return ConsoleApp::Fail(res, 422, *why);
        Published(res, app.versions().Publish(*appid, *text, *note));
    });

    s.Get("/api/versions", [&app](const Req& req, Res& res) {
        const auto appid = app.AppIdOf(req, nullptr, res);
        if (!appid) return;
        J out = J::array();
        for (const auto& v : app.versions().List(*appid)) out.push_back(VersionJson(v, false));
        ConsoleApp::Reply(res, out);
    });

    s.Get("/api/diff", [&app](const Req& req, Res& res) {
        const auto appid = app.AppIdOf(req, nullptr, res);
        if (!appid) return;
        const auto a = Number(req.get_param_value("a")), b = Number(req.get_param_value("b"));
        if (!a || !b) return ConsoleApp::Fail(res, 400, "a and b take version numbers");
        const auto va = app.versions().Get(*appid, *a), vb = app.versions().Get(*appid, *b);
        // Names the version that is missing: with a=3 stored and b=9 not, it says 9. When both are
        // missing it names a.
        if (!va || !vb) return ConsoleApp::Fail(res, 404, "no version " + std::to_string(va ? *b : *a));
        J out = J::array();
        for (const auto& c : Diff(va->text, vb->text))
            out.push_back(
                {{"field", c.field}, {"a", c.a ? J(*c.a) : J(nullptr)}, {"b", c.b ? J(*c.b) : J(nullptr)}});
        ConsoleApp::Reply(res, out);
    });

    s.Post("/api/rollback", [&app](const Req& req, Res& res) {
        if (!app.Authorized(req, res)) return;
        const auto body = ConsoleApp::JsonBody(req, res);
        if (!body) return;
        const auto appid = app.AppIdOf(req, &*body, res);
        if (!appid) return;
        // Here the number comes as JSON, not as query text: 4 is taken, while "4" and 4.0 are
        // answered with 400.
        if (!body->contains("version") || !(*body)["version"].is_number_integer())
            return ConsoleApp::Fail(res, 400, "version takes a version number");
        const long long n = (*body)["version"].get<long long>();
        const auto old = app.versions().Get(*appid, n);
        if (!old) return ConsoleApp::Fail(res, 404, "no version " + std::to_string(n));
        const auto note = Field(*body, "note", res, false);
        if (!note) return;
        // The old version stays as it is and its text goes through Publish again, so the history
        // only grows. Rolling back to 4 with no note, or an empty one, records "rollback to
        // version 4".
        Published(res,
                  app.versions().Publish(*appid, old->text,
                                         note->empty() ? "rollback to version " + std::to_string(n) : *note));
    });

    s.Post("/api/dryrun", [&app](const Req& req, Res& res) {
        const auto body = ConsoleApp::JsonBody(req, res);
        if (!body) return;
        const auto appid = app.AppIdOf(req, &*body, res);
        if (!appid) return;
        DryRunRequest request;
        request.appid = *appid;
        request.setUp = app.settings().setUp;
        // The request is read before any text is looked up, so a mistake in it gives 400 even for
        // an appid that has no configuration.
        if (auto err = ReadDryRunRequest(*body, request)) return ConsoleApp::Fail(res, 400, *err);
        // The text under test, or the current version's.
        std::string text;
        // A given text wins over the published one, which lets an edit be tried before it is
        // published. If the field is there but is no text, the call fails instead of falling back
        // to the current version.
        if (body->contains("text")) {
            const auto given = Field(*body, "text", res);
            if (!given) return;
            text = *given;
        } else if (const auto served = app.versions().Current(*appid)) {
            text = served->text;
        } else {
            return ConsoleApp::Fail(res, 404, "no configuration for the appid \"" + *appid + "\"");
        }
        const DryRunResult r = DryRun(text, request);
        ConsoleApp::Reply(res, J{{"decision", r.decision}, {"steps", r.steps}});
    });

    s.Get("/api/preview", [&app](const Req& req, Res& res) {
        const auto appid = app.AppIdOf(req, nullptr, res);
        if (!appid) return;
        std::string text;
        // An empty "version=" counts as given, so it ends in the 404 below and does not show the
        // current version by mistake.
        if (req.has_param("version")) {
            const auto n = Number(req.get_param_value("version"));
            // A malformed number and an unknown version both leave v empty and share one answer.
            const auto v = n ? app.versions().Get(*appid, *n) : std::nullopt;
            if (!v) return ConsoleApp::Fail(res, 404, "no such version");
            text = v->text;
        } else if (const auto served = app.versions().Current(*appid)) {
            text = served->text;
        } else {
            return ConsoleApp::Fail(res, 404, "no configuration for the appid \"" + *appid + "\"");
        }
        ConsoleApp::Reply(res, Preview(text, app.images(), app.settings().playMod));
    });

    s.Post("/api/preview", [&app](const Req& req, Res& res) {
        const auto body = ConsoleApp::JsonBody(req, res);
        // As in validate, the appid only has to be acceptable; the pictures come from the text
        // sent, and no stored version is read.
        if (!body || !app.AppIdOf(req, &*body, res)) return;
        const auto text = Field(*body, "text", res);
        if (!text) return;
        ConsoleApp::Reply(res, Preview(*text, app.images(), app.settings().playMod));
    });
}

}  // namespace rl::console

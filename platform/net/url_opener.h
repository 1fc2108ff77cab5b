#pragma once
// Opens links in the desktop's browser or store client. Only http, https and the store's app links
// (market://details?id=...) of at most 2,048 bytes are opened, written only with the characters a
// link holds (no blanks, quotes, backticks, pipes, redirections or bytes outside ASCII) and without
// credentials; anything else is refused with a log line. An accepted link is the one argument of the
// opener, which is started without a shell. Every accepted link is traced as `url` {url}. Headless
// (the default) nothing is opened, unless a program was set to open links headless too. An opener
// that cannot be started, or that ends in failure (xdg-open without a browser or a store client for
// the link), is logged and told to the failure handler, which the services set (a toast and the
// clipboard). Main thread only.
#include <functional>
#include <string>
#include <string_view>

namespace rl {

class UrlOpener {
public:
    // True when the link was accepted (and, with a window, its opener started).
    static bool Open(std::string_view url);
    static void SetHeadless(bool headless);
    static bool Headless();
    // The program that opens a link, found on PATH, given the link as its only argument; with
    // `evenHeadless`, it opens links in headless runs too.
    static void SetProgram(std::string program, bool evenHeadless = false);
    // Told of an accepted link that no program opened, and why; called from Open or Reap.
    using FailureHandler = std::function<void(const std::string& url, const std::string& why)>;
    static void SetFailureHandler(FailureHandler handler);
    // Collects openers that have exited (Open does this too, and the runner each frame), telling
    // the failure handler of those that failed; returns how many still run.
    static int Reap();
    // Openers started and not collected yet (the headless runner keeps its frames to the wall
    // clock meanwhile, so an opener's failure lands when it would in the window).
    static int Pending();
    // Why a link would be refused; empty when it is acceptable.
    static std::string Refusal(std::string_view url);
};

}  // namespace rl

#pragma once
// Opens links in the desktop's browser or store client. Only http, https and the store's app links
// (market://details?id=...) of at most 2,048 bytes are opened, written only with the characters a link holds
// (no blanks, quotes, backticks, pipes, redirections or bytes outside ASCII) and without credentials;
// anything else is refused with a log line. An accepted link is the one argument of the opener, which is
// started without a shell. Every accepted link is traced as `url` {url}. Headless (the default)
// nothing is opened. Main thread only.
#include <string>
#include <string_view>

namespace rl {

class UrlOpener {
public:
    // True when the link was accepted (and, with a window, its opener started).
    static bool Open(std::string_view url);
    static void SetHeadless(bool headless);
    static bool Headless();
    // The program that opens a link, found on PATH, given the link as its only argument.
    static void SetProgram(std::string program);
    // Collects openers that have exited (Open does this too); returns how many still run.
    static int Reap();
    // Why a link would be refused; empty when it is acceptable.
    static std::string Refusal(std::string_view url);
};

}  // namespace rl

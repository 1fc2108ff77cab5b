#pragma once
// The application's own requests to the runner: quitting (a "Close" or "Quit" button). The runner
// ends the run at the end of the frame that asked, committing that frame's writes.
namespace rl {

class Application {
public:
    static void Quit();
    static bool QuitRequested();
    static void ResetQuit();  // a new run starts without a request
};

}  // namespace rl

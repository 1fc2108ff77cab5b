#pragma once
// The crash reporter: once started, a fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) writes
// a report (the signal and a backtrace) to crash-report.txt in the profile's folder before the
// process dies as it would have. At the next start of the reporter the report is written to the
// debug log and kept as crash-report-YYYYMMDD-HHMMSS.txt, so it is reported once.
#include <filesystem>

namespace rl::sdk {

class CrashReporter {
public:
    // Installs the handlers (once a process; a later call only moves the report's folder) and
    // reports what the last run left. Without a folder nothing is written.
    static void Start(const std::filesystem::path& profileDir);
    static bool Started();
    // Services side: the reporter is not started in the next run.
    static void Reset();

    static constexpr const char* kReportName = "crash-report.txt";
};

}  // namespace rl::sdk

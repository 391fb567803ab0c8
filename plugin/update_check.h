#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class IDialogs;

// The running version the published one is compared against.
inline constexpr const char* kRunningVersion = "1.0.3";

// Process-wide state of the once-per-process update check and its once-per-day notice.
struct UpdateCheckData
{
    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
    bool updateAvailable = false;    // guarded by updateMutex
    std::string latestVersion;       // guarded by updateMutex; empty unless updateAvailable
    std::string lastNoticeDate;      // guarded by updateMutex; local "%Y-%m-%d" or empty
    std::atomic<bool> noticeShown{false};
    std::mutex updateMutex;
    std::thread worker;
    // Raised at unload so a request still running ends at once and the join cannot hang.
    std::atomic<bool> abortRequested{false};

    UpdateCheckData() = default;
    UpdateCheckData(const UpdateCheckData&) = delete;
    UpdateCheckData& operator=(const UpdateCheckData&) = delete;
    // Module unload: ends a running request and joins the worker.
    ~UpdateCheckData();
};

UpdateCheckData& TheUpdateCheckData();

// Starts the worker unless it was started before (or the check is disabled).
void StartUpdateCheck();

// The worker's body.
void RunUpdateCheck();

// One HTTPS request for the latest-version document; out is its "current_version".
bool FetchLatestVersion(std::string& out);

// One to four dot-separated components of decimal digits, each at most 4294967295.
bool ParseVersionNumber(const std::string& text, std::vector<std::uint32_t>& parts);

// Whether latest is a later version than running (shorter lists padded with zeros).
bool IsNewerVersion(const std::string& latest, const std::string& running);

// Ends a running request and waits for the worker (module unload; also used by tests).
void StopUpdateCheck();

// The notice. Due while the check is done and this process has not run the notice logic yet;
// the caller runs it from the idle tick of an instance whose editor window is open.
bool UpdateNoticeDue();
void RunUpdateNoticeStep(IDialogs& dialogs);
// The same with the local date given, the seam for tests of the once-a-day rule.
void RunUpdateNoticeStep(IDialogs& dialogs, const std::string& today);

// The local date of t as "%Y-%m-%d"; empty when it cannot be formed.
std::string LocalDateText(std::time_t t);

// The notice text for a latest version.
std::string UpdateNoticeText(const std::string& latestVersion);
inline constexpr const char* kUpdateNoticeCaption = "Update available";

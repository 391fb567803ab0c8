/*
 * Decides on the idle tick whether to tell the user about a newer version, and shows the message
 * at most once per process and once per local day. It reads the worker's result after done is
 * raised, and the date of the last notice is saved only when the message box is answered.
 */
#include <ctime>

#include "platform/dialogs/dialogs.h"
#include "plugin/settings_file.h"
#include "plugin/update_check.h"
#include "plugin/update_check_config.h"

std::string LocalDateText(std::time_t t)
{
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr)
        return {};
    char text[32];
    // strftime returns 0 when it cannot form the text, which gives the empty string that
    // suppresses the notice.
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return std::string(text, n);
}

std::string UpdateNoticeText(const std::string& latestVersion)
{
    return "Tubrix " + latestVersion + " is available.\n\nYou are using version " + kRunningVersion + ".\n" +
           "Visit " + GetUpdateCheckConfig().webAddress + " to download the latest version.";
}

bool UpdateNoticeDue()
{
    const UpdateCheckData& data = TheUpdateCheckData();
    return data.done.load(std::memory_order_acquire) && !data.noticeShown.load(std::memory_order_acquire);
}

void RunUpdateNoticeStep(IDialogs& dialogs)
{
    RunUpdateNoticeStep(dialogs, LocalDateText(std::time(nullptr)));
}

void RunUpdateNoticeStep(IDialogs& dialogs, const std::string& today)
{
    UpdateCheckData& data = TheUpdateCheckData();
    bool available = false;
    std::string latest;
    std::string lastNotice;
    {
        std::lock_guard<std::mutex> lock(data.updateMutex);
        available = data.updateAvailable;
        latest = data.latestVersion;
        lastNotice = data.lastNoticeDate;
    }

    // With nothing to show, the process is still marked as finished, so UpdateNoticeDue stops
    // asking on later ticks.
    if (!available || today.empty() || lastNotice == today)
    {
        data.noticeShown.store(true, std::memory_order_release);
        return;
    }

    bool expected = false;
    // Only the caller that flips the flag goes on, so two instances cannot both open the box.
    if (!data.noticeShown.compare_exchange_strong(expected, true))
        return;

    // today is captured by value because the answer may arrive after this function has returned.
    dialogs.ShowMessageBox(UpdateNoticeText(latest), kUpdateNoticeCaption, EMsgBoxType::OK,
                           [today](EMsgBoxResult) {
                               UpdateCheckData& d = TheUpdateCheckData();
                               {
                                   std::lock_guard<std::mutex> lock(d.updateMutex);
                                   d.lastNoticeDate = today;
                               }
                               SaveSettings();
                           });
}

// The update notice: once per process, once per local day, the date kept in the settings file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/dialogs/scripted_dialogs.h"
#include "platform/folders/user_data_folder.h"
#include "plugin/settings_file.h"
#include "plugin/update_check.h"
#include "plugin/update_check_config.h"
#include "temp_folder.h"
#include "tests/support/test_environment.h"

namespace
{
// Runs RunUpdateNoticeStep on results staged in the process-wide update data and counts the
// message boxes that the scripted dialogs record. Reset stands in for a new process, while the
// settings file in the temporary folder carries the notice date from one such process to the next.
// The folder override has to be in place before a step runs, because showing the notice saves the
// date.
class UpdateNotice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUserDataFolderOverride(folder.Path().string());
        UpdateCheckConfig config = GetUpdateCheckConfig();
        config.webAddress = "https://www.tubrix.example";
        SetUpdateCheckConfig(config);
    }
    void TearDown() override
    {
        SetUserDataFolderOverride(std::nullopt);
        Reset(false, "", "");
        // Comes after Reset, which itself sets done; in the other order a finished check would be
        // left behind for the next test.
        TheUpdateCheckData().done.store(false);
    }

    // A fresh process whose check finished with the given result.
    static void Reset(bool available, const std::string& latest, const std::string& lastNotice)
    {
        UpdateCheckData& data = TheUpdateCheckData();
        {
            std::lock_guard<std::mutex> lock(data.updateMutex);
            data.updateAvailable = available;
            data.latestVersion = latest;
            data.lastNoticeDate = lastNotice;
        }
        data.noticeShown.store(false);
        // Set last, because done announces the result: the version, the date and noticeShown have
        // to be in place by then.
        data.done.store(true);
    }
    static std::string NoticeDate()
    {
        UpdateCheckData& data = TheUpdateCheckData();
        std::lock_guard<std::mutex> lock(data.updateMutex);
        return data.lastNoticeDate;
    }

    TempFolder folder;
};

TEST_F(UpdateNotice, ShowsTheBoxOnlyWhenNewerAndNotYetToday)
{
    struct Case
    {
        const char* what;
        bool available;
        const char* lastNotice;
        const char* today;
        bool box;
        const char* dateAfter;
    };
    // The box needs a newer version, a known local date and a last notice on another day. The date
    // changes only together with a box, so an empty today leaves "2026-12-20" as it was.
    const Case cases[] = {
        {"first notice ever", true, "", "2026-12-21", true, "2026-12-21"},
        {"notice yesterday", true, "2026-12-20", "2026-12-21", true, "2026-12-21"},
        {"notice already today", true, "2026-12-21", "2026-12-21", false, "2026-12-21"},
        {"no newer version", false, "", "2026-12-21", false, ""},
        {"no local date", true, "2026-12-20", "", false, "2026-12-20"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Reset(c.available, c.available ? "1.0.4" : "", c.lastNotice);
        ScriptedDialogs dialogs;
        // Due even in the cases that show no box: it says only that the check is done and the step
        // has not run yet in this process. Whether a box appears is decided inside the step.
        ASSERT_TRUE(UpdateNoticeDue());
        RunUpdateNoticeStep(dialogs, c.today);
        EXPECT_EQ(dialogs.MessageBoxes().size(), c.box ? 1u : 0u);
        EXPECT_EQ(NoticeDate(), c.dateAfter);
        // Box or no box, the logic ran for this process.
        EXPECT_FALSE(UpdateNoticeDue());
        // Uses the next day on purpose. After a box on 2026-12-21 the date alone would allow
        // another on 2026-12-22, so only the once-per-process mark can hold it back.
        RunUpdateNoticeStep(dialogs, "2026-12-22");
        EXPECT_EQ(dialogs.MessageBoxes().size(), c.box ? 1u : 0u);
    }
}

TEST_F(UpdateNotice, BoxTextCaptionAndButton)
{
    Reset(true, "1.2.0", "");
    ScriptedDialogs dialogs;
    RunUpdateNoticeStep(dialogs, "2026-12-21");
    ASSERT_EQ(dialogs.MessageBoxes().size(), 1u);
    const auto& box = dialogs.MessageBoxes()[0];
    EXPECT_EQ(box.caption, "Update available");
    EXPECT_EQ(box.type, EMsgBoxType::OK);
    EXPECT_EQ(box.text, "Tubrix 1.2.0 is available.\n\nYou are using version 1.0.3.\n"
                        "Visit https://www.tubrix.example to download the latest version.");
}

TEST_F(UpdateNotice, DateIsSavedSoTheSameDaysNextProcessStaysQuiet)
{
    Reset(true, "1.0.4", "");
    ScriptedDialogs first;
    RunUpdateNoticeStep(first, "2026-12-21");
    ASSERT_EQ(first.MessageBoxes().size(), 1u);
    EXPECT_NE(ReadWholeFile(folder / "Brenvale.Tubrix.settings.json").find("\"lastUpdateNoticeDate\": \"2026-12-21\""),
              std::string::npos);

    // Next process, same day: the constructor reads the settings file first.
    Reset(true, "1.0.4", "");
    // Reset has just emptied the date in memory, so the date that keeps the second step quiet can
    // only have come from the file.
    LoadSettings();
    ScriptedDialogs second;
    RunUpdateNoticeStep(second, "2026-12-21");
    EXPECT_TRUE(second.MessageBoxes().empty());

    // And the day after, the notice comes again.
    Reset(true, "1.0.4", "");
    LoadSettings();
    ScriptedDialogs third;
    RunUpdateNoticeStep(third, "2026-12-22");
    EXPECT_EQ(third.MessageBoxes().size(), 1u);
}

TEST_F(UpdateNotice, NotDueBeforeTheCheckIsDone)
{
    Reset(true, "1.0.4", "");
    // Reset marks the check as done; taking that back leaves a newer version in the data while the
    // check still counts as running.
    TheUpdateCheckData().done.store(false);
    EXPECT_FALSE(UpdateNoticeDue());
}

TEST(UpdateNoticeDate, LocalDateIsYearMonthDay)
{
    SetTestEnvironment("TZ", "UTC");
    EXPECT_EQ(LocalDateText(0), "1970-01-01");
    EXPECT_EQ(LocalDateText(1700000000), "2023-11-14"); // 22:13:20 UTC
    // POSIX counts the offset as positive to the west, so "UTC-10" lies ten hours ahead: 22:13:20
    // becomes 08:13:20 on the 15th.
    SetTestEnvironment("TZ", "UTC-10"); // ten hours east of UTC: already the next day
    EXPECT_EQ(LocalDateText(1700000000), "2023-11-15");
    UnsetTestEnvironment("TZ");
}
} // namespace

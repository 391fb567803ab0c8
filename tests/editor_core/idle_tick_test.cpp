#include "plugin/update_check.h"
#include "plugin_editor_fixture.h"

namespace
{
// Two ticks make one poll.
void Poll(Tubrix& plug)
{
    plug.OnIdle();
    plug.OnIdle();
}
} // namespace

// A meter repaints when the reading is far enough from the value it shows, or when it crosses 0
// dB, however small the step: -0.1 to 0.1 is only 0.2 dB and still repaints.
TEST_F(PluginEditorTest, MetersPollEverySecondTickAndRepaintOnlyForVisibleChanges)
{
    OpenEditor();
    TubrixLevelMeterControl& in = *plug->inputMeter;
    TubrixLevelMeterControl& out = *plug->outputMeter;

    plug->inputMeterDb.store(-12.f);
    plug->outputMeterDb.store(-0.1f);
    plug->OnIdle();
    EXPECT_EQ(in.shownDb, -120.f); // first tick: no poll yet
    EXPECT_EQ(in.idleTicks, 1);
    plug->OnIdle();
    EXPECT_EQ(in.shownDb, -12.f);
    EXPECT_EQ(out.shownDb, -0.1f);
    EXPECT_EQ(in.idleTicks, 0);

    struct Case
    {
        float input;
        float output;
        bool inputRepaints;
        bool outputRepaints;
    };
    // The distance is taken from the shown value, not from the last reading. After -20.0 is shown,
    // -20.3 is skipped; -20.35 is only 0.05 further but 0.35 from what is shown, so it repaints.
    // Slow drifts therefore cannot go unnoticed. The cases build on each other and their order
    // matters.
    const Case cases[] = {
        {-12.3f, -0.1f, false, false}, // 0.3 dB: too small
        {-12.4f, 0.1f, true, true},    // 0.4 dB from -12.0; the output crosses 0 dB
        {-12.4f, -0.1f, false, true},  // back below 0 dB
        {-20.0f, -0.1f, true, false},
        {-20.3f, -0.1f, false, false},
        {-20.35f, -0.1f, true, false},
    };
    // Follow what each meter should be showing. A reading that causes no repaint must leave
    // shownDb alone, or the next comparison would start from a value nobody has seen.
    float shownIn = -12.f;
    float shownOut = -0.1f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.input) + " / " + std::to_string(c.output));
        plug->inputMeterDb.store(c.input);
        plug->outputMeterDb.store(c.output);
        in.ClearDirty();
        out.ClearDirty();
        Poll(*plug);
        EXPECT_EQ(in.IsDirty(), c.inputRepaints);
        EXPECT_EQ(out.IsDirty(), c.outputRepaints);
        if (c.inputRepaints)
            shownIn = c.input;
        if (c.outputRepaints)
            shownOut = c.output;
        EXPECT_EQ(in.shownDb, shownIn);
        EXPECT_EQ(out.shownDb, shownOut);
    }
}

// Without a getter a poll reads as -120, the resting value. The first poll moves the meter there
// from -30 and repaints; the second finds no change and must stay quiet.
TEST_F(PluginEditorTest, AMeterWithoutGetterSettlesAtRest)
{
    OpenEditor();
    TubrixLevelMeterControl& out = *plug->outputMeter;
    out.shownDb = -30.f;
    out.getLevelMeterValues = nullptr;
    out.ClearDirty();
    Poll(*plug);
    EXPECT_EQ(out.shownDb, -120.f);
    EXPECT_TRUE(out.IsDirty());
    out.ClearDirty();
    Poll(*plug);
    EXPECT_FALSE(out.IsDirty());
}

TEST_F(PluginEditorTest, TheTickDrivesTheEditorOnlyWhileItIsOpen)
{
    plug->OnIdle(); // no editor: nothing to do, nothing breaks
    OpenEditor();
    plug->editor->powerSwitch.position = 0.5f; // the amplifier is on: the switch runs toward 1
    plug->OnIdle();
    EXPECT_NEAR(plug->editor->powerSwitch.position, 0.64f, 1e-5f);
    // The new rate does not reach the editor through the reset itself in this check: the tick
    // after it is what brings plotSampleRate up to date.
    plug->HostReset(96000.0, 512);
    plug->OnIdle();
    EXPECT_EQ(plug->editor->plotSampleRate, 96000.0);

    CloseEditor();
    plug->OnIdle();
    OpenEditor(); // fresh meters start from their construction values
    EXPECT_EQ(plug->inputMeter->shownDb, -120.f);
    EXPECT_EQ(plug->inputMeter->idleTicks, 0);
}

TEST_F(PluginEditorTest, TheUpdateNoticeWaitsForAnOpenEditorWindow)
{
    UpdateCheckData& data = TheUpdateCheckData();
    // Must come before the data is written, since a check still running could replace it at any
    // time.
    StopUpdateCheck(); // the plug-in's own check has ended, so nothing overwrites the staged answer
    {
        std::lock_guard<std::mutex> lock(data.updateMutex);
        data.updateAvailable = true;
        data.latestVersion = "9.0.0";
        data.lastNoticeDate.clear();
    }
    data.noticeShown.store(false);
    // Set after the other fields, so that the answer is complete by the time it is announced as
    // ready.
    data.done.store(true);

    plug->OnIdle(); // no window: the notice stays due
    EXPECT_FALSE(data.noticeShown.load());
    OpenEditor();
    plug->OnIdle();
    EXPECT_TRUE(data.noticeShown.load());
    ASSERT_EQ(dialogs.MessageBoxes().size(), 1u);
    EXPECT_NE(dialogs.MessageBoxes()[0].text.find("9.0.0"), std::string::npos);
    plug->OnIdle(); // once per process
    EXPECT_EQ(dialogs.MessageBoxes().size(), 1u);

    // The data belongs to the process and outlives this test, so the staged answer is taken back
    // for the tests that follow.
    data.done.store(false);
    {
        std::lock_guard<std::mutex> lock(data.updateMutex);
        data.updateAvailable = false;
        data.latestVersion.clear();
    }
}

TEST_F(PluginEditorTest, AnEditorNobodySeesUsesUpNoUpdateNotice)
{
    UpdateCheckData& data = TheUpdateCheckData();
    StopUpdateCheck(); // the plug-in's own check has ended, so nothing overwrites the staged answer
    {
        std::lock_guard<std::mutex> lock(data.updateMutex);
        data.updateAvailable = true;
        data.latestVersion = "9.0.1";
        data.lastNoticeDate.clear();
    }
    data.noticeShown.store(false);
    data.done.store(true);
    const std::filesystem::path settingsFile = root / "data" / "Brenvale.Tubrix.settings.json";
    std::error_code ec;
    std::filesystem::remove(settingsFile, ec);

    // The editor as a picture is painted: opened without a window and ticked, as --screenshot does.
    graphics.reset(plug->OpenEditor());
    ASSERT_NE(graphics, nullptr);
    for (int i = 0; i < 50; ++i)
        plug->TickIdle();
    CloseEditor();
    EXPECT_FALSE(data.noticeShown.load());
    EXPECT_TRUE(UpdateNoticeDue());
    {
        std::lock_guard<std::mutex> lock(data.updateMutex);
        EXPECT_EQ(data.lastNoticeDate, "");
    }
    EXPECT_FALSE(std::filesystem::exists(settingsFile)); // no date went to the settings file

    // A window opened later says it, and only then is the day's notice used up.
    OpenEditor();
    plug->OnIdle();
    ASSERT_EQ(dialogs.MessageBoxes().size(), 1u);
    EXPECT_NE(dialogs.MessageBoxes()[0].text.find("9.0.1"), std::string::npos);
    {
        std::lock_guard<std::mutex> lock(data.updateMutex);
        EXPECT_EQ(data.lastNoticeDate, LocalDateText(std::time(nullptr)));
    }

    data.done.store(false);
    {
        std::lock_guard<std::mutex> lock(data.updateMutex);
        data.updateAvailable = false;
        data.latestVersion.clear();
        data.lastNoticeDate.clear();
    }
}

// What the host and the stand-alone program learn from the plug-in: a state change told once per change
// (editor callbacks, design handling, MIDI controllers; never start-up or a restored state), the close
// question with unsaved changes, and where SAVE AS starts from the Factory list on a fresh system.

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "design_handling_fixture.h"
#include "platform/plugin/midi_msg.h"

namespace
{
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
} // namespace

class HostNoticeTest : public DesignHandlingTest
{
protected:
    void SetUp() override
    {
        DesignHandlingTest::SetUp();
        plug->SetStateChangedFunction([this] { ++told; });
    }
    void TearDown() override
    {
        if (plug)
            plug->SetStateChangedFunction({});
        DesignHandlingTest::TearDown();
    }
    // What the editor window does after each input event it hands the editor.
    void AfterInput()
    {
        plug->NoteStateMayHaveChanged();
        plug->CheckStateChanged();
    }
    // The host saves: it reads the state, and the next change is news to it.
    void HostSaves()
    {
        IByteChunk chunk;
        ASSERT_TRUE(plug->HostGetState(chunk));
    }
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            plug->TickIdle();
    }
    // One audio block of silence.
    void Block()
    {
        std::vector<double> in(64, 0.0), l(64, 0.0), r(64, 0.0);
        double* ins[] = {in.data()};
        double* outs[] = {l.data(), r.data()};
        plug->SetChannelConnections(1, 2);
        plug->ProcessBlock(ins, outs, 64);
    }

    int told = 0;
};

TEST_F(HostNoticeTest, EachEditorCallbackThatChangesTheStateTellsTheHostOnce)
{
    Ticks(5);
    EXPECT_EQ(told, 0); // the instance's start-up is no change

    struct Case
    {
        const char* what;
        std::function<void(Tubrix&)> edit;
    };
    const Case cases[] = {
        {"a knob", [](Tubrix& p) { p.SetKnob(0, 0.123); }},
        {"a DNA byte", [](Tubrix& p) { p.SetDnaByte(3, 17); }},
        {"the script", [](Tubrix& p) { p.SetUserControlsScript("slider: \"Drive\"\ngain = x\n"); }},
        {"a trim", [](Tubrix& p) { p.SetTrim(true, -3.5); }},
        {"the name", [](Tubrix& p) { p.SetDesignName("Renamed"); }},
        {"the page", [](Tubrix& p) { p.SetPlayerView(false); }},
        {"the amplifier switch", [](Tubrix& p) { p.SetAmplifierEnabled(false); }},
        {"oversampling", [](Tubrix& p) { p.SetOversampling(4); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HostSaves();
        told = 0;
        c.edit(*plug);
        AfterInput();
        EXPECT_EQ(told, 1);
        AfterInput();
        Ticks(3);
        EXPECT_EQ(told, 1); // once: the host already knows its copy is out of date
    }

    // A callback that leaves everything as it was tells nothing.
    HostSaves();
    told = 0;
    plug->SetOversampling(4);
    plug->SetKnob(0, 0.123);
    AfterInput();
    Ticks(3);
    EXPECT_EQ(told, 0);
}

TEST_F(HostNoticeTest, DesignHandlingTellsTheHostEvenWhenADialogAnswersLater)
{
    OpenEditorWindow();
    WriteDesign(User("a.tbx"), "Alpha");
    // OPEN's answer is a completion; the idle tick that follows tells the host.
    dialogs.AnswerFileDialog(User("a.tbx"));
    plug->RequestOpenDesign();
    EXPECT_EQ(WorkingName(), "Alpha");
    Ticks(1);
    EXPECT_EQ(told, 1);
}

TEST_F(HostNoticeTest, AMidiControllerMoveTellsTheHostAtTheNextIdleTicks)
{
    {
        std::lock_guard<std::mutex> lock(plug->designMutex);
        plug->pluginState.design.script = "slider: \"Bass\"\n[cc7]\nbass = x\n";
        plug->pluginState.design.playerControlValues = {50.0};
        plug->pluginState.instance.playerControlValues = {50.0};
    }
    plug->PublishDesignSnapshot(-1, -1);
    Block();
    HostSaves();
    told = 0;

    plug->ProcessMidiMsg(IMidiMsg::ControlChange(7, 127)); // audio thread
    Ticks(1);                                              // a tick may come before the block that maps it
    Block();
    Ticks(3);
    EXPECT_EQ(told, 1);

    // A controller no control listens to changes nothing saved.
    HostSaves();
    told = 0;
    plug->ProcessMidiMsg(IMidiMsg::ControlChange(20, 3));
    Block();
    Ticks(3);
    EXPECT_EQ(told, 0);
}

TEST_F(HostNoticeTest, AStateTheHostRestoresTellsItNothing)
{
    auto other = std::make_unique<Tubrix>(InstanceInfo{EIdleTimerMode::kHostDriven, 48000.0});
    {
        std::lock_guard<std::mutex> lock(other->designMutex);
        other->pluginState.design.name = "From the project";
        other->pluginState.instance.playerView = false;
    }
    IByteChunk chunk;
    ASSERT_TRUE(other->HostGetState(chunk));
    other.reset();

    ASSERT_TRUE(plug->HostLoadState(chunk));
    AfterInput();
    Ticks(5);
    EXPECT_EQ(told, 0);
    EXPECT_EQ(WorkingName(), "From the project");
    // The next edit is news again.
    plug->SetDesignName("Edited after the restore");
    AfterInput();
    EXPECT_EQ(told, 1);
}

TEST_F(HostNoticeTest, ClosingWithUnsavedChangesAsksAndOnlyYesOrNoClose)
{
    OpenEditorWindow();
    WriteDesign(User("mine.tbx"), "Mine");
    ASSERT_TRUE(plug->OpenDesign(User("mine.tbx"), false));
    const std::string before = ReadAll(User("mine.tbx"));

    // Nothing to lose: closes at once, no question.
    int closes = 0;
    plug->OnCloseRequest([&] { ++closes; });
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(dialogs.MessageBoxes().empty());

    Rename("Mine, changed");
    ASSERT_TRUE(plug->dirty);
    struct Case
    {
        EMsgBoxResult answer;
        int closes;
        bool written;
    };
    const Case cases[] = {
        {EMsgBoxResult::CANCEL, 0, false},
        {EMsgBoxResult::NO, 1, false},
        {EMsgBoxResult::YES, 1, true}, // saved as SAVE saves, then closed
    };
    for (const Case& c : cases)
    {
        closes = 0;
        dialogs.AnswerMessageBox(c.answer);
        plug->OnCloseRequest([&] { ++closes; });
        ASSERT_FALSE(dialogs.MessageBoxes().empty());
        EXPECT_EQ(dialogs.MessageBoxes().back().caption, "Unsaved design");
        EXPECT_EQ(dialogs.MessageBoxes().back().type, EMsgBoxType::YESNOCANCEL);
        EXPECT_EQ(closes, c.closes);
        EXPECT_EQ(ReadAll(User("mine.tbx")) != before, c.written);
        EXPECT_EQ(NameInFile(User("mine.tbx")), c.written ? "Mine, changed" : "Mine");
    }
    EXPECT_TRUE(dialogs.FileDialogs().empty());
}

TEST_F(HostNoticeTest, ClosingAChangedFactoryPresetSavesItAsAUserFileFirst)
{
    OpenEditorWindow();
    WriteDesign(Factory("Clean.tbx"), "Clean");
    plug->LoadPreset(PresetCollection::Factory, 0);
    ASSERT_TRUE(plug->activePresetIsFactory);
    Rename("Clean, mine");

    // Yes, then the save dialog is cancelled: the window stays.
    int closes = 0;
    dialogs.AnswerMessageBox(EMsgBoxResult::YES);
    dialogs.CancelFileDialog();
    plug->OnCloseRequest([&] { ++closes; });
    EXPECT_EQ(closes, 0);

    // Yes, and a name in the user folder: written, then closed.
    dialogs.AnswerMessageBox(EMsgBoxResult::YES);
    dialogs.AnswerFileDialog(User("Clean mine.tbx"));
    plug->OnCloseRequest([&] { ++closes; });
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(NameInFile(User("Clean mine.tbx")), "Clean, mine");
    EXPECT_EQ(NameInFile(Factory("Clean.tbx")), "Clean");
}

TEST_F(HostNoticeTest, SaveAsFromTheFactoryListOnAFreshSystemMakesTheUserFolderAndListsTheFile)
{
    OpenEditorWindow();
    std::filesystem::remove_all(UserFolder());
    const std::string nested = UserFolder() + "/Tubrix/Presets";
    plug->userFolder = nested; // not there, nor its parent
    plug->presetCollection = PresetCollection::Factory;
    Rename("First of mine");

    // Cancelled: the folder is made when the dialog opens, the dialog starts there.
    dialogs.CancelFileDialog();
    plug->SaveDesignAs();
    ASSERT_EQ(dialogs.FileDialogs().size(), 1u);
    EXPECT_EQ(dialogs.FileDialogs()[0].folder, nested);
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    EXPECT_EQ(plug->presetCollection, PresetCollection::Factory);

    dialogs.AnswerFileDialog(nested + "/First of mine.tbx");
    plug->SaveDesignAs();
    EXPECT_EQ(dialogs.FileDialogs().back().folder, nested);
    EXPECT_EQ(plug->presetCollection, PresetCollection::User);
    EXPECT_FALSE(plug->activePresetIsFactory);
    EXPECT_GE(EntryNamed("First of mine"), 0);

    // From the User list SAVE AS starts in the user folder, as before.
    dialogs.CancelFileDialog();
    plug->SaveDesignAs();
    EXPECT_EQ(dialogs.FileDialogs().back().folder, nested);
}

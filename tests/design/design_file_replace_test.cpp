// How a save meets a protected target and a save that never finished.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "design/design_file.h"
#include "design_samples.h"
#include "platform/system/file_replace.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Entries whose names begin with a dot are included, so hidden temporary files show up in the
// comparisons.
std::set<std::string> NamesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The id of a process that has run and is gone.
pid_t DeadProcessId()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    // Until its parent waits for it, an ended child still holds its id; only this wait makes the
    // id belong to nobody.
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST(DesignFileReplace, WriteProtectedTargetIsLeftUntouched)
{
    struct Case
    {
        const char* what;
        mode_t mode;
        bool saved;
    };
    // Without the owner's write bit the save must be refused, although replacing a file by
    // renaming needs write permission only on its folder.
    const Case cases[] = {
        {"read-only for everyone", 0444, false},
        {"owner read only", 0400, false},
        {"no permission bits", 0000, false},
        {"owner writable", 0644, true},
    };
    for (const Case& c : cases)
    {
        TempFolder tmp;
        const std::string target = tmp / "mine.tbx";
        WriteBytes(target, "old content");
        ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
        std::string error;
        EXPECT_EQ(SaveDesignFile(target, SampleDesign(), error), c.saved) << c.what;
        struct stat info{};
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        // The mask drops the file type and keeps the permission bits. After a successful save the
        // new file must carry the old one's mode, here 0644.
        EXPECT_EQ(info.st_mode & 07777, c.mode) << c.what;
        if (c.saved)
        {
            Design read;
            EXPECT_TRUE(LoadDesignFile(target, read, error)) << c.what << ": " << error;
        }
        else
        {
            EXPECT_EQ(error, "Could not create design file") << c.what;
            EXPECT_EQ(ReadBytes(target), "old content") << c.what;
        }
        // Neither a refused nor a completed save may leave a second file beside the target.
        EXPECT_EQ(NamesIn(tmp.path()), std::set<std::string>{"mine.tbx"}) << c.what;
    }
}

TEST(DesignFileReplace, ProtectedTargetBehindALinkIsLeftUntouched)
{
    TempFolder tmp;
    const std::string real = tmp / "real.tbx";
    WriteBytes(real, "old content");
    ASSERT_EQ(::chmod(real.c_str(), 0444), 0);
    fs::create_symlink(real, tmp / "link.tbx");
    std::string error;
    // The save looks through the link: the protection of the file behind it decides, and the link
    // itself must not be replaced by a regular file.
    EXPECT_FALSE(SaveDesignFile(tmp / "link.tbx", SampleDesign(), error));
    EXPECT_EQ(error, "Could not create design file");
    EXPECT_EQ(ReadBytes(real), "old content");
    EXPECT_TRUE(fs::is_symlink(tmp / "link.tbx"));
}

// A global because the hook below takes no arguments. It is set only in the child process.
int gReadyPipe = -1;

// Tells the parent the save is past its write and waits to be killed.
void SignalAndWait()
{
    const char byte = 1;
    (void)!::write(gReadyPipe, &byte, 1);
    // pause returns after a handled signal, so the loop keeps the child in place until SIGKILL
    // ends it.
    for (;;)
        ::pause();
}

TEST(DesignFileReplace, SaveKilledMidWayLeavesNoTemporaryFileAfterTheNextSave)
{
    struct Case
    {
        const char* what;
        bool namedTemporary;
    };
    // An unnamed temporary file disappears with its process. A named one stays in the folder after
    // the kill, and the next save has to remove it.
    const Case cases[] = {
        {"unnamed temporary file", false},
        {"named temporary file (file system without unnamed files)", true},
    };
    for (const Case& c : cases)
    {
        TempFolder tmp;
        const std::string target = tmp / "mine.tbx";
        WriteBytes(target, "old content");
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            ::close(fds[0]);
            gReadyPipe = fds[1];
            // Static, so that the object outlives the call that hands over its address. The faults
            // are set after the fork, so the parent's own save below runs without them.
            static FileReplaceFaults faults;
            faults.namedTemporary = c.namedTemporary;
            faults.afterWrite = &SignalAndWait;
            SetFileReplaceFaultsForTesting(&faults);
            std::string error;
            SaveDesignFile(target, SampleDesign(), error);
            ::_exit(3); // the save should never get here
        }
        ::close(fds[1]);
        char byte = 0;
        // Blocks until the child is past its write. If the child ends early, the read returns 0,
        // because the parent has closed its own write end, and the test fails instead of hanging.
        ASSERT_EQ(::read(fds[0], &byte, 1), 1) << c.what;
        ::close(fds[0]);
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        // Reaping the child also frees its id. The next save must find that the temporary file's
        // owner is gone before it may remove the file.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Shows that the child died from the signal and did not run on to its _exit(3).
        ASSERT_TRUE(WIFSIGNALED(status)) << c.what;
        EXPECT_EQ(ReadBytes(target), "old content") << c.what;

        std::string error;
        ASSERT_TRUE(SaveDesignFile(target, SampleDesign(), error)) << c.what << ": " << error;
        EXPECT_EQ(NamesIn(tmp.path()), std::set<std::string>{"mine.tbx"}) << c.what;
    }
}

TEST(DesignFileReplace, SavesKilledAtRandomMomentsLeaveNothingAfterTheNextSave)
{
    TempFolder tmp;
    const std::string target = tmp / "big.tbx";
    const std::string bytes(300 * 1024, 'x'); // as large as a design with a long script gets
    WriteBytes(target, "old content");
    // The delays are scattered but the same in each run: 500 microseconds for the first round,
    // 3419 for the second, 1338 for the third, and never more than 5499.
    for (int kill = 0; kill < 40; ++kill)
    {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            for (;;)
                AtomicReplaceFile(target, bytes);
        }
        // Somewhere in the middle of one of its saves.
        ::usleep(static_cast<useconds_t>(500 + (kill * 7919) % 5000));
        // The loop counter hides the function of the same name, so the call needs its leading
        // `::`.
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        ASSERT_EQ(::waitpid(child, nullptr, 0), child);
        const std::string now = ReadBytes(target);
        // A kill may fall before or after the replacement, so both whole contents are valid;
        // anything else would be a partly written target.
        ASSERT_TRUE(now == "old content" || now == bytes) << "a killed save left a part of the file";
    }
    // This single save has to clear up whatever the forty killed processes left behind.
    ASSERT_EQ(AtomicReplaceFile(target, "final"), FileReplaceResult::Replaced);
    EXPECT_EQ(NamesIn(tmp.path()), std::set<std::string>{"big.tbx"});
    EXPECT_EQ(ReadBytes(target), "final");
}

TEST(DesignFileReplace, StaleTemporariesOfOtherFilesAndLiveProcessesStay)
{
    TempFolder tmp;
    const std::string dead = std::to_string(DeadProcessId());
    // The test's parent process stands for another program that is still running.
    const std::string live = std::to_string(::getppid());
    // The pattern is a dot, the target's name, a dot, the process id, a hyphen, a number and
    // ".tmp". With a dead id of 1234 the first name is ".mine.tbx.1234-0.tmp". Both names fit the
    // target and a dead process, so the save must remove them.
    const std::set<std::string> stale = {
        ".mine.tbx." + dead + "-0.tmp",
        ".mine.tbx." + dead + "-417.tmp",
    };
    const std::set<std::string> kept = {
        "mine.tbx",
        ".mine.tbx." + live + "-2.tmp",  // a process that may still be saving
        ".other.tbx." + dead + "-1.tmp", // another target
        ".mine.tbx." + dead + ".tmp",    // not our pattern
        ".mine.tbx.notes-1.tmp",
        ".mine.tbx." + dead + "-1.tmp~",
        "mine.tbx." + dead + "-1.tmp",
        ".mine.tbx.bak",
    };
    for (const std::string& name : stale)
        WriteBytes(tmp / name, "half a design");
    for (const std::string& name : kept)
        WriteBytes(tmp / name, "someone's file");
    // The name fits the pattern in full, so only its being a folder keeps it.
    fs::create_directory(tmp / (".mine.tbx." + dead + "-9.tmp")); // never a folder

    std::string error;
    ASSERT_TRUE(SaveDesignFile(tmp / "mine.tbx", SampleDesign(), error)) << error;
    // The target is in this set too, because the save replaces it under the same name. Its content
    // is new, which is why the loop below leaves it out.
    std::set<std::string> expected = kept;
    expected.insert(".mine.tbx." + dead + "-9.tmp");
    EXPECT_EQ(NamesIn(tmp.path()), expected);
    for (const std::string& name : kept)
    {
        if (name != "mine.tbx")
        {
            EXPECT_EQ(ReadBytes(tmp / name), "someone's file") << name;
        }
    }
}

} // namespace

// settings.ini where something other than a regular file stands: every read comes back at once, with one
// line and the defaults. Each read runs in a child process, so one that hangs fails the test instead.
#include "platform/app/app_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
// Each test gets an empty folder of its own, removed again afterwards together with the pipes,
// links and folders made in it.
class SpecialSettingsFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time apart; removing the folder
        // first clears what an interrupted run with the same id left behind.
        dir = std::filesystem::temp_directory_path() / ("tubrix-special-settings-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};
} // namespace

namespace
{
// Runs LoadSettingsIni in a child process, so that a read that blocks or never ends is cut off after
// `limit` and reported instead of hanging the test run. The message comes back through a pipe.
struct BoundedLoad
{
    // Stays false when the pipe could not be made, the child was killed at the limit, or its
    // report was too short; the other fields then hold only their initial values.
    bool finished = false;
    bool missing = false;
    std::size_t notes = 0;
    std::string message; // the first note
    int inputChannel = 0;
};

// Forks a child that does the load and writes one report to the pipe, while the parent polls for
// that report and for the child's exit until the deadline. Only a child that ended in time with a
// complete report sets `finished`, so callers must check that before they look at the other
// fields.
BoundedLoad LoadWithin(const std::string& path, std::chrono::milliseconds limit)
{
    BoundedLoad out;
    int fds[2];
    if (::pipe(fds) != 0)
        return out;
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close(fds[0]);
        AppSettings s;
        s.inputChannel = 7; // a value that must come back as it went in
        bool missing = false;
        std::vector<std::string> notes;
        LoadSettingsIni(path, s, missing, notes);
        // The report is three single characters and then the first note: the note count, capped at
        // 9 so that it stays one digit, the missing flag, and the channel. One note, a file that
        // exists and channel 7 give "107" followed by the message.
        const std::string report = std::string(1, static_cast<char>('0' + std::min<std::size_t>(notes.size(), 9))) +
                                   (missing ? '1' : '0') + static_cast<char>('0' + s.inputChannel) +
                                   (notes.empty() ? std::string() : notes.front());
        (void)!::write(fds[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    std::string report;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool exited = false;
    // The read end is non-blocking, so a silent child cannot hold the parent in read() past the
    // deadline. Reading while the child still runs also keeps a full pipe from blocking its write.
    while (!exited && std::chrono::steady_clock::now() < deadline)
    {
        char chunk[512];
        const ssize_t got = ::read(fds[0], chunk, sizeof chunk);
        if (got > 0)
            report.append(chunk, static_cast<std::size_t>(got));
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the child is still running and its id once it has
        // ended, which also reaps it.
        if (::waitpid(child, &status, WNOHANG) == child)
            exited = true;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // SIGKILL cannot be ignored, so the blocking wait that follows returns and leaves no zombie
    // process.
    if (!exited)
    {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    char chunk[512];
    // The child may have written its report after the last read in the loop and then exited; those
    // bytes are still in the pipe and are collected here.
    for (ssize_t got; (got = ::read(fds[0], chunk, sizeof chunk)) > 0;)
        report.append(chunk, static_cast<std::size_t>(got));
    ::close(fds[0]);
    // The three leading characters are indexed below, so a shorter report, such as that of a child
    // that crashed, counts as not finished.
    if (!exited || report.size() < 3)
        return out;
    out.finished = true;
    out.notes = static_cast<std::size_t>(report[0] - '0');
    out.missing = report[1] == '1';
    out.inputChannel = report[2] - '0';
    out.message = report.substr(3);
    return out;
}
} // namespace

TEST_F(SpecialSettingsFile, WhatIsNotARegularFileGivesOneLineAndTheDefaultsAtOnce)
{
    // Opening a FIFO for reading normally blocks until somebody opens it for writing, and nobody
    // does here.
    const std::string fifo = (dir / "fifo.ini").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // /dev/zero never reports an end of file, so a loader that reads until the end would not
    // return. The link also shows that the target's type counts, not the link's.
    const std::string zero = (dir / "zero.ini").string();
    std::filesystem::create_symlink("/dev/zero", zero);
    const std::string folder = (dir / "folder.ini").string();
    std::filesystem::create_directory(folder);
    const std::string large = (dir / "large.ini").string();
    {
        // The inner scope closes the stream, so the whole file is on disk before it is loaded.
        std::ofstream out(large);
        out << "[audio]\ninput_channel = 2\n";
        // The padding alone reaches the limit, and the 26 bytes written before it take the file
        // over. The padding is comment lines, so size is the only thing wrong with the file.
        for (std::size_t i = 0; i < kMaxSettingsIniBytes; i += 8)
            out << "# pad  \n"; // 8 bytes
    }
    struct Case
    {
        std::string path;
        std::string line;
    };
    const Case cases[] = {
        {fifo, fifo + " is not a regular file; using the defaults."},
        {zero, zero + " is not a regular file; using the defaults."},
        {folder, folder + " is not a regular file; using the defaults."},
        {large, large + " is larger than 64 KB; using the defaults."},
    };
    for (const Case& c : cases)
    {
        const BoundedLoad r = LoadWithin(c.path, std::chrono::seconds(5));
        ASSERT_TRUE(r.finished) << c.path << ": the read did not come back within 5 s";
        EXPECT_EQ(r.notes, 1u) << c.path;
        EXPECT_FALSE(r.missing) << c.path;
        EXPECT_EQ(r.message, c.line);
        EXPECT_EQ(r.message.find('\n'), std::string::npos);
        // The large file holds a valid channel 2 near its start, so a 7 here also shows that no
        // part of an oversized file is applied.
        EXPECT_EQ(r.inputChannel, 7) << c.path << ": nothing is taken from it";
    }
}

TEST_F(SpecialSettingsFile, AFileJustWithinTheLimitIsRead)
{
    const std::string path = (dir / "settings.ini").string();
    {
        std::ofstream out(path);
        const std::string head = "[audio]\ninput_channel = 3\n";
        // The head, the run of '#' and the final newline add up to exactly the limit: 26 + (limit
        // - 27) + 1. The filler is one long comment line, so it should add no note.
        out << head << std::string(kMaxSettingsIniBytes - head.size() - 1, '#') << "\n";
    }
    ASSERT_EQ(std::filesystem::file_size(path), kMaxSettingsIniBytes);
    const BoundedLoad r = LoadWithin(path, std::chrono::seconds(5));
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.notes, 0u) << r.message;
    EXPECT_EQ(r.inputChannel, 3);
}

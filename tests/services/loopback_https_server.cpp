/*
 * Runs the HTTPS test server as a child process and ties its life to this object. Start makes a
 * scratch folder, spawns the script there and polls for ready.json, which supplies the ports and
 * the CA file. Requests reads the log from the same folder, and the destructor stops the child
 * before deleting that folder.
 */
#include "loopback_https_server.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "tests/support/scratch_folder.h"

extern char** environ;

bool LoopbackHttpsServer::Start(double maxSeconds, int maxRequests)
{
    folder = MakeScratchFolder("tubrix-https-").string();
    pid_t pid = -1;
    const std::string maxSecondsText = std::to_string(maxSeconds);
    const std::string maxRequestsText = std::to_string(maxRequests);
    const std::string folderText = folder;
    std::vector<std::string> args = {TUBRIX_TEST_PYTHON, TUBRIX_TEST_HTTPS_SERVER, "--dir", folderText,
                                     "--max-seconds", maxSecondsText, "--max-requests", maxRequestsText};
    // posix_spawn wants mutable char pointers, so argv points into the strings of args. That
    // vector must stay alive and unchanged until the spawn returns.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
    {
        process = -1;
        return false;
    }
    process = pid;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const std::string readyPath = folder + "/ready.json";
    while (std::chrono::steady_clock::now() < giveUp)
    {
        std::ifstream in(readyPath);
        if (in)
        {
            // Parsing without exceptions turns a file caught half-written into a discarded value,
            // which isn't an object, so the loop simply tries again.
            const auto ready = nlohmann::json::parse(in, nullptr, false);
            if (ready.is_object())
            {
                goodPort = ready.at("good").get<int>();
                wrongHostPort = ready.at("wronghost").get<int>();
                untrustedPort = ready.at("untrusted").get<int>();
                plainPort = ready.at("plain").get<int>();
                caFile = ready.at("ca").get<std::string>();
                return true;
            }
        }
        int status = 0;
        // WNOHANG only peeks: a match means the server ended early and has now been reaped.
        // Resetting process keeps the destructor from signalling an id the system may have reused.
        if (waitpid(pid, &status, WNOHANG) == pid)
        {
            process = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // On a timeout process keeps its id, so the destructor still ends the server.
    return false;
}

LoopbackHttpsServer::~LoopbackHttpsServer()
{
    const pid_t pid = static_cast<pid_t>(process);
    if (pid > 0)
    {
        kill(pid, SIGTERM);
        int status = 0;
        // Waiting reaps the child and makes sure it no longer uses the folder when that is
        // removed.
        waitpid(pid, &status, 0);
    }
    std::error_code ec;
    if (!folder.empty())
        std::filesystem::remove_all(folder, ec);
}

std::vector<std::string> LoopbackHttpsServer::Requests() const
{
    std::vector<std::string> lines;
    std::ifstream in(folder + "/requests.log");
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

#pragma once

#include <chrono>
#include <csignal>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "temp_folder.h"

extern char** environ;

// The loopback HTTPS test server (a python3 script): certificates made at start, 127.0.0.1
// only, a bounded number of requests, and an end of its own after maxSeconds.
class LoopbackHttpsServer
{
public:
    bool Start(double maxSeconds = 60.0, int maxRequests = 200)
    {
        const std::string maxSecondsText = std::to_string(maxSeconds);
        const std::string maxRequestsText = std::to_string(maxRequests);
        const std::string folderText = folder.Path().string();
        std::vector<std::string> args = {TUBRIX_TEST_PYTHON, TUBRIX_TEST_HTTPS_SERVER, "--dir", folderText,
                                         "--max-seconds", maxSecondsText, "--max-requests", maxRequestsText};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        {
            pid = -1;
            return false;
        }
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        const std::string readyPath = folder / "ready.json";
        while (std::chrono::steady_clock::now() < giveUp)
        {
            std::ifstream in(readyPath);
            if (in)
            {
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
            if (waitpid(pid, &status, WNOHANG) == pid)
            {
                pid = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    ~LoopbackHttpsServer()
    {
        if (pid > 0)
        {
            kill(pid, SIGTERM);
            int status = 0;
            waitpid(pid, &status, 0);
        }
    }

    // Request lines seen so far, one per request: "<path> <user agent>".
    std::vector<std::string> Requests() const
    {
        std::vector<std::string> lines;
        std::ifstream in(folder / "requests.log");
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    int goodPort = 0;
    int wrongHostPort = 0;
    int untrustedPort = 0;
    int plainPort = 0;
    std::string caFile;

private:
    TempFolder folder;
    pid_t pid = -1;
};

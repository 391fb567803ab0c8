/*
 * Asks a server for the latest version number on a background thread and records whether it is
 * newer than the running one. StartUpdateCheck claims the single run and hands the worker its
 * configuration; the worker fetches, validates and compares, stores the result under updateMutex
 * and then raises done. Any failure along the way ends as "no update available". Shutdown raises
 * the abort flag and joins the worker.
 */
#include "plugin/update_check.h"

#include <nlohmann/json.hpp>

#include "platform/net/https_get.h"
#include "platform/net/update_endpoint.h"
#include "plugin/update_check_config.h"

namespace
{
constexpr const char* kUserAgent = "Tubrix/1.0";
constexpr std::size_t kMaxBodyBytes = 1024;
constexpr std::size_t kMaxVersionLength = 32;

bool FetchLatestVersionFrom(const UpdateCheckConfig& config, std::string& out);

// The worker takes its own copy of the configuration, so nothing it reads can be destroyed
// under it while the process ends.
void RunUpdateCheckWith(const UpdateCheckConfig& config)
{
    UpdateCheckData& data = TheUpdateCheckData();
    std::string latest;
    bool ok = false;
    // An exception leaving a thread's function would terminate the whole process, so whatever is
    // thrown becomes a failed check.
    try
    {
        ok = FetchLatestVersionFrom(config, latest);
    }
    catch (...)
    {
        ok = false;
    }
    bool available = false;
    try
    {
        available = ok && IsNewerVersion(latest, kRunningVersion);
    }
    catch (...)
    {
        available = false;
    }
    {
        std::lock_guard<std::mutex> lock(data.updateMutex);
        data.updateAvailable = available;
        data.latestVersion = available ? latest : std::string();
    }
    // Raised after a failed check too: it means finished, not successful. The release store pairs
    // with the acquire load in UpdateNoticeDue and comes after the result is in place.
    data.done.store(true, std::memory_order_release);
}

bool FetchLatestVersionFrom(const UpdateCheckConfig& config, std::string& out)
{
    // The unpublished default host: a failed check, without asking any resolver about it.
    if (IsReservedHostName(config.host))
        return false;
    HttpsGetRequest request;
    request.host = config.host;
    request.port = config.port;
    request.path = config.path;
    request.userAgent = kUserAgent;
    request.caFile = config.caFile;
    request.connectTimeout = config.connectTimeout;
    request.stallTimeout = config.stallTimeout;
    request.deadline = config.deadline;
    request.maxBodyBytes = kMaxBodyBytes;

    const HttpsGetResult result = HttpsGet(request, TheUpdateCheckData().abortRequested);
    if (result.outcome != HttpsGetOutcome::Done || result.status != 200)
        return false;

    std::string version;
    try
    {
        const nlohmann::json doc = nlohmann::json::parse(result.body);
        if (!doc.is_object())
            return false;
        // A body of {"current_version": "1.0.4"} yields 1.0.4; a bare number such as 1.1 is
        // refused because it is not a string.
        const auto found = doc.find("current_version");
        if (found == doc.end() || !found->is_string())
            return false;
        version = found->get<std::string>();
    }
    catch (const nlohmann::json::exception&)
    {
        return false;
    }
    if (version.empty() || version.size() > kMaxVersionLength)
        return false;
    // Written only after every check has passed, so a failure leaves the caller's string
    // untouched.
    out = version;
    return true;
}
} // namespace

UpdateCheckData::~UpdateCheckData()
{
    // The flag goes up before the join, or the join would wait for the request to run its course.
    // Destroying a thread that is still joinable would terminate the process.
    abortRequested.store(true, std::memory_order_release);
    if (worker.joinable())
        worker.join();
}

UpdateCheckData& TheUpdateCheckData()
{
    static UpdateCheckData data;
    return data;
}

void StartUpdateCheck()
{
    const UpdateCheckConfig config = GetUpdateCheckConfig();
    if (!config.enabled)
        return;
    UpdateCheckData& data = TheUpdateCheckData();
    bool expected = false;
    // The exchange lets exactly one of several simultaneous constructors start the worker. A
    // disabled check returns before this, so it does not use up the single run.
    if (!data.started.compare_exchange_strong(expected, true))
        return;
    try
    {
        data.worker = std::thread([config] { RunUpdateCheckWith(config); });
    }
    catch (...)
    {
        // No thread today; the next constructor tries again.
        data.started.store(false);
    }
}

void RunUpdateCheck()
{
    // Runs on the calling thread and blocks until the request ends; it neither reads nor sets the
    // started flag.
    RunUpdateCheckWith(GetUpdateCheckConfig());
}

bool FetchLatestVersion(std::string& out)
{
    return FetchLatestVersionFrom(GetUpdateCheckConfig(), out);
}

void StopUpdateCheck()
{
    UpdateCheckData& data = TheUpdateCheckData();
    // The flag stays raised afterwards, and the joined thread is no longer joinable, so the
    // destructor does not join it twice.
    data.abortRequested.store(true, std::memory_order_release);
    if (data.worker.joinable())
        data.worker.join();
}

bool ParseVersionNumber(const std::string& text, std::vector<std::uint32_t>& parts)
{
    parts.clear();
    if (text.empty())
        return false;
    std::size_t pos = 0;
    for (;;)
    {
        const std::size_t dot = text.find('.', pos);
        const std::size_t end = dot == std::string::npos ? text.size() : dot;
        // Catches an empty component, as in ".1" or "1..2", and a fifth one. Each failure path
        // clears parts, so callers never see half a version.
        if (end == pos || parts.size() == 4)
        {
            parts.clear();
            return false;
        }
        std::uint64_t value = 0;
        for (std::size_t i = pos; i < end; ++i)
        {
            const char c = text[i];
            if (c < '0' || c > '9')
            {
                parts.clear();
                return false;
            }
            // Testing after each digit keeps value at or below 4294967295 before the next
            // multiplication, so the 64-bit sum cannot wrap however long the digits run.
            value = value * 10 + static_cast<std::uint64_t>(c - '0');
            if (value > 4294967295ull)
            {
                parts.clear();
                return false;
            }
        }
        parts.push_back(static_cast<std::uint32_t>(value));
        if (dot == std::string::npos)
            return true;
        pos = dot + 1;
        if (pos == text.size())
        {
            parts.clear();
            return false; // a trailing dot
        }
    }
}

bool IsNewerVersion(const std::string& latest, const std::string& running)
{
    std::vector<std::uint32_t> a;
    std::vector<std::uint32_t> b;
    if (!ParseVersionNumber(latest, a) || !ParseVersionNumber(running, b))
        return false;
    const std::size_t n = a.size() > b.size() ? a.size() : b.size();
    a.resize(n, 0);
    b.resize(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return b[i] < a[i];
    return false;
}

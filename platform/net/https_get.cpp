/*
 * Performs one HTTPS GET with libcurl while keeping control of time, size and cancellation.
 * HttpsGet checks the request, sets up an easy handle and drives it through a multi handle,
 * because that returns control between steps so the abort flag and deadline can be tested.
 * Meanwhile WriteBody collects the response in a BodySink and stops the transfer at the cap. When
 * the loop ends, either the reason for stopping early or libcurl's own result, read together with
 * the sink's overflow flag, becomes the outcome.
 */
#include "platform/net/https_get.h"
#include "platform/net/https_request_checks.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace
{
// Concurrent first callers wait for the one initialisation. Its result is kept, so a failure is
// reported to every later request and not retried.
bool GlobalInit()
{
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ok;
}

// The body never grows beyond cap; overflow records that more arrived, which a body of exactly cap
// bytes does not show by itself.
struct BodySink
{
    std::string body;
    std::size_t cap = 0;
    bool overflow = false;
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* sink = static_cast<BodySink*>(user);
    const std::size_t n = size * count;
    // The subtraction cannot wrap because the body never exceeds the cap. With a cap of 1024 and
    // 1000 bytes held, a chunk of 100 adds 24 and sets overflow.
    if (n > sink->cap - sink->body.size())
    {
        // Keep what fits so the caller sees exactly where the cap cut; stop the transfer.
        sink->body.append(data, sink->cap - sink->body.size());
        sink->overflow = true;
        // Returning fewer bytes than offered makes libcurl end the transfer with a write error.
        return 0;
    }
    sink->body.append(data, n);
    return n;
}

struct EasyDeleter
{
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter
{
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

// Leaves status at 0 and the body empty; a caller that wants to hand over a partial body adds it
// afterwards.
HttpsGetResult Failure(HttpsGetOutcome outcome, std::string detail)
{
    HttpsGetResult result;
    result.outcome = outcome;
    result.detail = std::move(detail);
    return result;
}
} // namespace

HttpsGetResult HttpsGet(const HttpsGetRequest& request, const std::atomic<bool>& abort)
{
    using Clock = std::chrono::steady_clock;
    // Taken first, so time spent on library initialisation and setup counts against the deadline
    // too.
    const auto deadline = Clock::now() + request.deadline;

    // Host and path are joined into the URL unescaped, so they must be checked before that.
    if (!IsPlainHost(request.host) || !IsPlainPath(request.path) || request.port == 0)
        return Failure(HttpsGetOutcome::BadRequest, "unusable host or path");
    if (!GlobalInit())
        return Failure(HttpsGetOutcome::Setup, "curl_global_init failed");

    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!easy || !multi)
        return Failure(HttpsGetOutcome::Setup, "curl handles could not be created");

    BodySink sink;
    sink.cap = request.maxBodyBytes;
    sink.body.reserve(request.maxBodyBytes);

    const std::string url = "https://" + request.host + ":" + std::to_string(request.port) + request.path;
    CURL* e = easy.get();
    bool setupOk = true;
    // One failure sticks: later options are still applied, but setupOk stays false and the request
    // is not started.
    auto set = [&](CURLcode code) { setupOk = setupOk && code == CURLE_OK; };
    set(curl_easy_setopt(e, CURLOPT_URL, url.c_str()));
    set(curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https"));
    set(curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https"));
    set(curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L));
    set(curl_easy_setopt(e, CURLOPT_MAXREDIRS, 0L));
    set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L));
    set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L));
    set(curl_easy_setopt(e, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2)));
    if (!request.caFile.empty())
    {
        // A configured CA file is the only trust: the system store is not consulted beside it.
        set(curl_easy_setopt(e, CURLOPT_CAINFO, request.caFile.c_str()));
        set(curl_easy_setopt(e, CURLOPT_CAPATH, nullptr));
    }
    set(curl_easy_setopt(e, CURLOPT_HTTPGET, 1L));
    set(curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)));
    set(curl_easy_setopt(e, CURLOPT_HTTP_CONTENT_DECODING, 0L));
    set(curl_easy_setopt(e, CURLOPT_USERAGENT, request.userAgent.c_str()));
    // Loopback never goes through a proxy; other hosts follow the system's proxy settings.
    set(curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1"));
    set(curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L));
#if LIBCURL_VERSION_NUM >= 0x075700
    // An aborted request must not wait for a name lookup still running on the library's own
    // thread: at unload that wait could outlast the module. Older libraries simply wait.
    curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
#endif
    set(curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeout.count())));
    // The loop below enforces the deadline; the library's own limit is only a backstop behind it.
    set(curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(request.deadline.count()) + 1000L));
    // libcurl counts this limit in whole seconds, so it is rounded up: 5000 ms gives 5 and 5001 ms
    // gives 6. Zero is raised to 1 below, since 0 would switch the stall check off.
    const long stallSeconds = static_cast<long>((request.stallTimeout.count() + 999) / 1000);
    set(curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L));
    set(curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, stallSeconds > 0 ? stallSeconds : 1L));
    set(curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteBody));
    set(curl_easy_setopt(e, CURLOPT_WRITEDATA, &sink));
    if (!setupOk)
        return Failure(HttpsGetOutcome::Setup, "curl options could not be set");

    if (curl_multi_add_handle(multi.get(), e) != CURLM_OK)
        return Failure(HttpsGetOutcome::Setup, "curl transfer could not be started");

    HttpsGetResult result;
    bool stoppedEarly = false;
    for (;;)
    {
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK)
        {
            result = Failure(HttpsGetOutcome::Failed, "curl transfer failed");
            stoppedEarly = true;
            break;
        }
        // Tested before abort and deadline, so a transfer that has just finished keeps its own
        // result.
        if (running == 0)
            break;
        if (abort.load(std::memory_order_acquire))
        {
            result = Failure(HttpsGetOutcome::Aborted, "aborted");
            stoppedEarly = true;
            break;
        }
        if (Clock::now() >= deadline)
        {
            result = Failure(HttpsGetOutcome::DeadlinePassed, "deadline passed");
            stoppedEarly = true;
            break;
        }
        // Sleeps until a socket is ready or 50 ms have gone, which bounds how long this wait can
        // delay noticing an abort or the deadline.
        curl_multi_poll(multi.get(), nullptr, 0, 50, nullptr);
    }

    if (!stoppedEarly)
    {
        // Starts as an error, so a transfer that leaves no completion message cannot pass for a
        // success.
        CURLcode code = CURLE_FAILED_INIT;
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi.get(), &queued))
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == e)
                code = msg->data.result;

        // Must come before the code is examined: the cut-off write leaves an error code that would
        // otherwise be reported as Failed.
        if (sink.overflow)
        {
            result = Failure(HttpsGetOutcome::BodyTooLarge, "response body over the limit");
            result.body = std::move(sink.body);
        }
        else if (code == CURLE_OPERATION_TIMEDOUT && Clock::now() >= deadline)
            result = Failure(HttpsGetOutcome::DeadlinePassed, "deadline passed");
        else if (code != CURLE_OK)
            result = Failure(HttpsGetOutcome::Failed, curl_easy_strerror(code));
        else
        {
            // HTTP error statuses land here as well, so a 404 is Done with status 404.
            result.outcome = HttpsGetOutcome::Done;
            curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &result.status);
            result.body = std::move(sink.body);
        }
    }

    // Reached after early stops too; the easy handle has to leave the multi handle before either
    // is cleaned up.
    curl_multi_remove_handle(multi.get(), e);
    return result;
}

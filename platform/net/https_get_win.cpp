#include "platform/net/https_get.h"
#include "platform/net/https_request_checks.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <windows.h>
#include <winhttp.h>

#include "platform/system/windows_text.h"

// WinHTTP checks the server's certificate chain against the system's trusted roots and its host name on
// every secure request unless told otherwise, and nothing here tells it otherwise. request.caFile has no
// meaning on Windows: the roots are the system's (the tests add their throwaway CA to the current user's
// store inside a scratch wine prefix).

namespace
{
using Clock = std::chrono::steady_clock;

HttpsGetResult Failure(HttpsGetOutcome outcome, std::string detail)
{
    HttpsGetResult result;
    result.outcome = outcome;
    result.detail = std::move(detail);
    return result;
}

std::string ErrorText(const char* step)
{
    return std::string(step) + " failed (" + std::to_string(GetLastError()) + ")";
}

int Milliseconds(std::chrono::milliseconds value)
{
    const auto count = value.count();
    return count < 1 ? 1 : count > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(count);
}

// Synchronous WinHTTP calls block; closing the handles of the request under way makes its call fail at
// once. This watcher owns the session, connection and request handles and closes them when the abort flag
// rises or the deadline passes, else when the request is over.
class Watchdog
{
public:
    Watchdog(Clock::time_point deadline, const std::atomic<bool>& abort)
        : mDeadline(deadline), mAbort(abort), mThread([this] { Run(); })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mDone = true;
        }
        mWake.notify_all();
        mThread.join();
        CloseAll();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // Takes over a handle (null passes through); false when the watcher has fired already.
    HINTERNET Own(HINTERNET handle)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (handle)
            mHandles.push_back(handle);
        if (mFired)
            CloseAllLocked();
        return mFired ? nullptr : handle;
    }
    bool Fired() const { return mFired.load(); }
    bool Aborted() const { return mAborted.load(); }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        while (!mDone)
        {
            if (mAbort.load(std::memory_order_acquire) || Clock::now() >= mDeadline)
            {
                mAborted = mAbort.load(std::memory_order_acquire);
                mFired = true;
                CloseAllLocked();
                return;
            }
            mWake.wait_for(lock, std::chrono::milliseconds(50));
        }
    }
    void CloseAll()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        CloseAllLocked();
    }
    void CloseAllLocked()
    {
        while (!mHandles.empty())
        {
            WinHttpCloseHandle(mHandles.back());
            mHandles.pop_back();
        }
    }

    Clock::time_point mDeadline;
    const std::atomic<bool>& mAbort;
    std::mutex mMutex;
    std::condition_variable mWake;
    std::vector<HINTERNET> mHandles;
    bool mDone = false;
    std::atomic<bool> mFired{false};
    std::atomic<bool> mAborted{false};
    std::thread mThread;
};

// Each blocking call gets at most the time left before the deadline. Closing the handles (the watchdog)
// ends a call under way on Windows itself; under wine it does not, and these limits are what end it there.
bool LimitToDeadline(HINTERNET call, const HttpsGetRequest& request, Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0)
        return false;
    // connectTimeout covers name resolution and connecting, half each (3000 ms apiece by default).
    const int connect = Milliseconds(std::min(request.connectTimeout / 2, left));
    const int stall = Milliseconds(std::min(request.stallTimeout, left));
    // The wait for the response headers has a limit of its own, which the receive time-out does not set.
    DWORD headers = static_cast<DWORD>(stall);
    WinHttpSetOption(call, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &headers, sizeof headers);
    return WinHttpSetTimeouts(call, connect, connect, stall, stall) != 0;
}

HttpsGetResult Transfer(Watchdog& watchdog, HINTERNET session, const HttpsGetRequest& request,
                        Clock::time_point deadline)
{
    const HINTERNET connection =
        watchdog.Own(WinHttpConnect(session, WideFromUtf8(request.host).c_str(), request.port, 0));
    if (!connection)
        return Failure(HttpsGetOutcome::Failed, ErrorText("WinHttpConnect"));
    const HINTERNET call =
        watchdog.Own(WinHttpOpenRequest(connection, L"GET", WideFromUtf8(request.path).c_str(), nullptr,
                                        WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE));
    if (!call)
        return Failure(HttpsGetOutcome::Failed, ErrorText("WinHttpOpenRequest"));

    // No redirect is followed (a 3xx comes back as it is), and no cookie is kept or sent.
    DWORD redirects = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    DWORD features = WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_REDIRECTS;
    if (!WinHttpSetOption(call, WINHTTP_OPTION_REDIRECT_POLICY, &redirects, sizeof redirects) ||
        !WinHttpSetOption(call, WINHTTP_OPTION_DISABLE_FEATURE, &features, sizeof features))
        return Failure(HttpsGetOutcome::Setup, ErrorText("WinHttpSetOption"));

    if (!LimitToDeadline(call, request, deadline))
        return Failure(HttpsGetOutcome::DeadlinePassed, "deadline passed");
    if (!WinHttpSendRequest(call, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
        return Failure(HttpsGetOutcome::Failed, ErrorText("WinHttpSendRequest"));
    if (!LimitToDeadline(call, request, deadline))
        return Failure(HttpsGetOutcome::DeadlinePassed, "deadline passed");
    if (!WinHttpReceiveResponse(call, nullptr))
        return Failure(HttpsGetOutcome::Failed, ErrorText("WinHttpReceiveResponse"));

    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(call, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        return Failure(HttpsGetOutcome::Failed, ErrorText("WinHttpQueryHeaders"));

    HttpsGetResult result;
    for (;;)
    {
        DWORD available = 0;
        if (!LimitToDeadline(call, request, deadline))
            return Failure(HttpsGetOutcome::DeadlinePassed, "deadline passed");
        if (!WinHttpQueryDataAvailable(call, &available))
            return Failure(HttpsGetOutcome::Failed, ErrorText("WinHttpQueryDataAvailable"));
        if (available == 0)
            break;
        // The cap holds while receiving: never more than one byte past it is read.
        const std::size_t room = request.maxBodyBytes - result.body.size();
        const DWORD want = available > room ? static_cast<DWORD>(room + 1) : available;
        char buffer[4096];
        DWORD read = 0;
        if (!WinHttpReadData(call, buffer, want < sizeof buffer ? want : sizeof buffer, &read))
            return Failure(HttpsGetOutcome::Failed, ErrorText("WinHttpReadData"));
        if (read == 0)
            break;
        if (read > room)
        {
            result.body.append(buffer, room);
            result.outcome = HttpsGetOutcome::BodyTooLarge;
            result.status = static_cast<long>(status);
            result.detail = "response body over the limit";
            return result;
        }
        result.body.append(buffer, read);
    }
    result.outcome = HttpsGetOutcome::Done;
    result.status = static_cast<long>(status);
    return result;
}
} // namespace

HttpsGetResult HttpsGet(const HttpsGetRequest& request, const std::atomic<bool>& abort)
{
    const auto deadline = Clock::now() + request.deadline;
    if (!IsPlainHost(request.host) || !IsPlainPath(request.path) || request.port == 0)
        return Failure(HttpsGetOutcome::BadRequest, "unusable host or path");
    if (abort.load(std::memory_order_acquire))
        return Failure(HttpsGetOutcome::Aborted, "aborted");

    // Synchronous calls; proxies found automatically where the system knows how (Windows 8.1 and later),
    // else the system's configured proxy.
    const std::wstring agent = WideFromUtf8(request.userAgent);
    HINTERNET session = WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                                    WINHTTP_NO_PROXY_BYPASS, 0);
    if (!session)
        session = WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                              WINHTTP_NO_PROXY_BYPASS, 0);
    if (!session)
        return Failure(HttpsGetOutcome::Setup, ErrorText("WinHttpOpen"));

    HttpsGetResult result;
    bool fired = false;
    bool aborted = false;
    {
        Watchdog watchdog(deadline, abort);
        if (watchdog.Own(session))
        {
            DWORD protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
            WinHttpSetOption(session, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols);
            const int connect = Milliseconds(request.connectTimeout / 2);
            const int stall = Milliseconds(request.stallTimeout);
            if (!WinHttpSetTimeouts(session, connect, connect, stall, stall))
                result = Failure(HttpsGetOutcome::Setup, ErrorText("WinHttpSetTimeouts"));
            else
                result = Transfer(watchdog, session, request, deadline);
        }
        fired = watchdog.Fired();
        aborted = watchdog.Aborted();
    }
    if (result.outcome != HttpsGetOutcome::Done && !fired && !aborted && Clock::now() >= deadline)
        return Failure(HttpsGetOutcome::DeadlinePassed, "deadline passed");
    if (fired && result.outcome != HttpsGetOutcome::Done)
        return aborted ? Failure(HttpsGetOutcome::Aborted, "aborted")
                       : Failure(HttpsGetOutcome::DeadlinePassed, "deadline passed");
    return result;
}

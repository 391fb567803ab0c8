#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

// One HTTPS GET, built to be safe against any server: certificate and host-name checks always
// on, HTTPS only, no redirects followed, no cookies, the body capped while it arrives, and an
// overall deadline besides the time-outs, so a slow or hostile server cannot hold the caller.

struct HttpsGetRequest
{
    std::string host; // name or IPv4 literal; checked against the certificate
    std::uint16_t port = 443;
    std::string path = "/"; // must start with '/'
    std::string userAgent;
    std::string caFile; // trusted CA certificates (PEM); empty means the system's trust store
    std::chrono::milliseconds connectTimeout{6000}; // name resolution, connect and handshake
    std::chrono::milliseconds stallTimeout{5000};   // longest time without a byte moving
    std::chrono::milliseconds deadline{20000};      // the whole request, however it trickles
    std::size_t maxBodyBytes = 1024;
};

enum class HttpsGetOutcome
{
    Done,          // a complete response arrived (any status; the caller judges it)
    BadRequest,    // the request itself is unusable (host or path)
    Setup,         // the transfer library could not be set up
    Aborted,       // the abort flag was raised
    DeadlinePassed,
    BodyTooLarge,  // more than maxBodyBytes arrived; the transfer was stopped there
    Failed,        // resolution, connection, TLS, time-out or protocol failure
};

struct HttpsGetResult
{
    HttpsGetOutcome outcome = HttpsGetOutcome::Failed;
    long status = 0;    // HTTP status when outcome is Done
    std::string body;   // at most maxBodyBytes
    std::string detail; // a short reason for failures
};

// Runs the request on the calling thread. abort is polled throughout (about every 50 ms), so
// raising it from another thread ends the call promptly.
HttpsGetResult HttpsGet(const HttpsGetRequest& request, const std::atomic<bool>& abort);

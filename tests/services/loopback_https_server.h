#pragma once

#include <string>
#include <vector>

// The loopback HTTPS test server (a python3 script): certificates made at start, 127.0.0.1 only, a bounded
// number of requests, and an end of its own after maxSeconds. On Linux each test process starts its own
// (loopback_https_server.cpp); a Windows test under wine reads the one that the ctest fixture started and
// trusts its throwaway CA in the scratch prefix's certificate store (loopback_https_server_win.cpp).
class LoopbackHttpsServer
{
public:
    bool Start(double maxSeconds = 60.0, int maxRequests = 200);
    ~LoopbackHttpsServer();

    // Request lines seen so far, one per request: "<path> <user agent>".
    std::vector<std::string> Requests() const;

    int goodPort = 0;
    int wrongHostPort = 0;
    int untrustedPort = 0;
    int plainPort = 0;
    std::string caFile;

private:
    std::string folder;     // where the server keeps its certificates, ready.json and requests.log
    long long process = -1; // the server's process id, when this object started it
    std::string trusted;    // the CA's thumbprint, while it is trusted in the user's store (Windows)
};

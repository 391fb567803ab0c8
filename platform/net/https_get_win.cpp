#include "platform/net/https_get.h"

HttpsGetResult HttpsGet(const HttpsGetRequest&, const std::atomic<bool>&)
{
    HttpsGetResult result;
    result.outcome = HttpsGetOutcome::Setup;
    result.detail = "no HTTPS client in this build yet";
    return result;
}

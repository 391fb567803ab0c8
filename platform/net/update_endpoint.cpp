/*
 * Supplies the update settings compiled into the program and two tests on where an update request
 * may go. Each macro has a fallback here that applies only when the build defines none.
 */
#include "platform/net/update_endpoint.h"

#include <cstdlib>

#ifndef TUBRIX_UPDATE_HOST
#define TUBRIX_UPDATE_HOST "updates.tubrix.example"
#endif
#ifndef TUBRIX_MAKER_WEB_ADDRESS
#define TUBRIX_MAKER_WEB_ADDRESS "https://www.tubrix.example"
#endif

const char* BuiltInUpdateHost()
{
    return TUBRIX_UPDATE_HOST;
}

const char* BuiltInMakerWebAddress()
{
    return TUBRIX_MAKER_WEB_ADDRESS;
}

bool UpdateCheckEnabledByDefault()
{
    return true;
}

bool IsReservedHostName(const std::string& host)
{
    std::string name = host;
    // Trailing dots and capitals are normalised on a copy, so "Updates.Example." is compared as
    // "updates.example".
    while (!name.empty() && name.back() == '.')
        name.pop_back();
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    for (const char* tld : {"example", "invalid", "test"})
    {
        const std::string t(tld);
        // The dot before the suffix must be there: "a.example" and plain "example" match,
        // "myexample" does not.
        if (name == t || (name.size() > t.size() && name.compare(name.size() - t.size(), t.size(), t) == 0 &&
                          name[name.size() - t.size() - 1] == '.'))
            return true;
    }
    return false;
}

bool LoopbackUpdateEndpointFromEnvironment(LoopbackUpdateEndpoint& out)
{
    const char* port = std::getenv("TUBRIX_UPDATE_TEST_PORT");
    const char* ca = std::getenv("TUBRIX_UPDATE_TEST_CA");
    if (port == nullptr || ca == nullptr || *ca == '\0')
        return false;
    char* end = nullptr;
    const long value = std::strtol(port, &end, 10);
    // Rejects an empty number and trailing text such as "80x", and checks the range before
    // narrowing to 16 bits. `out` is untouched on failure.
    if (end == port || *end != '\0' || value < 1 || value > 65535)
        return false;
    out.port = static_cast<std::uint16_t>(value);
    out.caFile = ca;
    return true;
}

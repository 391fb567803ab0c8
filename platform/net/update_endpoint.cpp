#include "platform/net/update_endpoint.h"

#ifndef TUBRIX_UPDATE_HOST
#define TUBRIX_UPDATE_HOST "updates.tubrix.example"
#endif
#ifndef TUBRIX_MAKER_WEB_ADDRESS
#define TUBRIX_MAKER_WEB_ADDRESS "https://www.tubrix.example"
#endif
#ifndef TUBRIX_UPDATE_CHECK_ENABLED
#define TUBRIX_UPDATE_CHECK_ENABLED 0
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
    return TUBRIX_UPDATE_CHECK_ENABLED != 0;
}

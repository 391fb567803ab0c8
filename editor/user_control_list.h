#pragma once
// The rectangles and scroll state of the drawn list of user controls (PLAY page and EDIT preview).

#include <cstdint>
#include <vector>

#include "platform/graphics/irect.h"

struct UserControlList
{
    std::vector<IRECT> rowRects;
    std::vector<IRECT> valueRects;
    std::vector<std::int32_t> controlIndices;
    IRECT listRect;
    IRECT scrollbarRect;
    IRECT thumbRect;
    float grabOffset = 0.f;
    bool scrollDragging = false;
    std::int32_t firstRow = 0;
};

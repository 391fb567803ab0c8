/*
 * Checks that FitPlayerControlValues turns a stored value list into exactly one in-range value per
 * script control. The two helpers build controls directly as structs, so no script text is parsed.
 * Each case fits a vector in place and compares the result exactly, which would also expose a
 * surviving NaN, since NaN equals nothing.
 */
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/fit_player_control_values.h"

namespace
{
UserControl Slider()
{
    UserControl c;
    c.kind = UserControlKind::Slider;
    return c;
}

UserControl Switch(int positions)
{
    UserControl c;
    c.kind = UserControlKind::Switch;
    c.positionCount = positions;
    return c;
}

TEST(FitPlayerControlValues, FitsStoredValuesToTheControls)
{
    UserControlScript script;
    script.controls = {Slider(), Switch(3), Slider(), Switch(2), Slider(), Switch(4)};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Five values for six controls, so the last switch has no stored value.
    std::vector<double> values = {140.0, 2.6, -5.0, 0.5, nan};
    FitPlayerControlValues(script, values);
    // slider clamped, switch rounded then clamped, slider clamped, 0.5 rounds away from zero, NaN clamps to
    // the lower bound, a new switch gets 0
    const std::vector<double> expected = {100.0, 2.0, 0.0, 1.0, 0.0, 0.0};
    EXPECT_EQ(values, expected);

    std::vector<double> grown = {};
    FitPlayerControlValues(script, grown);
    EXPECT_EQ(grown, (std::vector<double>{50.0, 0.0, 50.0, 0.0, 50.0, 0.0}));

    // The first six values are already in range and stay; the two surplus 99s are dropped.
    std::vector<double> shrunk = {10.0, 1.0, 20.0, 1.0, 30.0, 3.0, 99.0, 99.0};
    FitPlayerControlValues(script, shrunk);
    EXPECT_EQ(shrunk, (std::vector<double>{10.0, 1.0, 20.0, 1.0, 30.0, 3.0}));
}

TEST(FitPlayerControlValues, SwitchAboveItsLastPositionIsClamped)
{
    UserControlScript script;
    script.controls = {Switch(3)};
    std::vector<double> values = {7.0};
    FitPlayerControlValues(script, values);
    EXPECT_EQ(values[0], 2.0);
    // Rounds to -3, then clamps to position 0.
    values = {-3.4};
    FitPlayerControlValues(script, values);
    EXPECT_EQ(values[0], 0.0);
}
} // namespace

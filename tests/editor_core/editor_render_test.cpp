// The editor opened the way a host opens it and rendered off-screen, checked at probe pixels.

#include "editor/level_meter_control.h"
#include "platform/graphics/offscreen.h"
#include "platform/graphics/png_file.h"
#include "plugin_editor_fixture.h"

namespace
{
struct Picture
{
    std::vector<unsigned char> rgba;
    int width = 0;
    int height = 0;

    IColor At(float x, float y) const
    {
        const auto i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
        return IColor(rgba[i + 3], rgba[i], rgba[i + 1], rgba[i + 2]);
    }
};

::testing::AssertionResult Near(const IColor& actual, unsigned expected, int tolerance = 2)
{
    const int r = static_cast<int>((expected >> 16) & 0xFF), g = static_cast<int>((expected >> 8) & 0xFF),
              b = static_cast<int>(expected & 0xFF);
    if (std::abs(actual.R - r) <= tolerance && std::abs(actual.G - g) <= tolerance &&
        std::abs(actual.B - b) <= tolerance && actual.A == 255)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << actual.R << "," << actual.G << "," << actual.B << ","
                                         << actual.A << ")";
}
} // namespace

class EditorRenderTest : public PluginEditorTest
{
protected:
    void SetUp() override
    {
        PluginEditorTest::SetUp();
        std::string why;
        context = OffscreenContext::Create(&why);
        if (!context)
            GTEST_SKIP() << "no off-screen OpenGL: " << why;
    }

    void TearDown() override
    {
        CloseEditor();
        context.reset();
        PluginEditorTest::TearDown();
    }

    // Feeds the meters their levels through the idle tick, then renders the window.
    Picture Render(float inputDb, float outputDb, const std::string& pngName)
    {
        plug->inputMeterDb.store(inputDb);
        plug->outputMeterDb.store(outputDb);
        plug->OnIdle();
        plug->OnIdle();
        Picture p;
        EXPECT_TRUE(context->Render(*graphics, p.rgba, p.width, p.height));
        if (!p.rgba.empty())
            WritePngFile(std::string(TUBRIX_EDITOR_TEST_OUTPUT) + "/" + pngName, p.width, p.height, p.rgba.data());
        return p;
    }

    std::unique_ptr<OffscreenContext> context;
};

TEST_F(EditorRenderTest, OpensAndDrawsInBothThemes)
{
    struct Case
    {
        bool dark;
        float outputDb;
        unsigned window;
        unsigned topBar;
        unsigned outputBar;
        unsigned meterBar;
    };
    const Case cases[] = {
        {false, -3.f, 0xC9C9C9, 0xADADAD, 0xE29A37, 0xE6E6E6},
        {true, 1.f, 0x282B2E, 0x35393D, 0xD93E3E, 0xD8DADC},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dark ? "dark" : "light");
        ApplyTheme(c.dark);
        OpenEditor();
        const Picture p = Render(0.f, c.outputDb, c.dark ? "editor_dark.png" : "editor_light.png");
        ASSERT_EQ(p.width, 1392);
        ASSERT_EQ(p.height, 783);
        // Below the top bar, left of the page's content; in the top bar between the switches and the browser.
        EXPECT_TRUE(Near(p.At(20.f, 400.f), c.window));
        EXPECT_TRUE(Near(p.At(390.f, 10.f), c.topBar));
        // Meter bars: the input at 0 dB keeps its own colour; the output's warning colours.
        const IRECT in = GetLevelMeterRect(IRECT(0.f, 0.f, 1392.f, 783.f), 0);
        const IRECT out = GetLevelMeterRect(IRECT(0.f, 0.f, 1392.f, 783.f), 1);
        EXPECT_TRUE(Near(p.At(in.MW(), in.MH()), c.meterBar));
        EXPECT_TRUE(Near(p.At(out.L + 0.5f * out.W(), out.MH()), c.outputBar));
        CloseEditor();
    }
}

TEST_F(EditorRenderTest, AQuietOutputMeterShowsItsBackground)
{
    OpenEditor();
    const Picture p = Render(-120.f, -60.f, "editor_quiet.png");
    const IRECT out = GetLevelMeterRect(IRECT(0.f, 0.f, 1392.f, 783.f), 1);
    EXPECT_TRUE(Near(p.At(out.L + 0.25f * out.W(), out.MH()), 0x9A9A9A));
}

TEST_F(EditorRenderTest, EditPageSectionStripOnScreen)
{
    {
        std::lock_guard<std::mutex> lock(plug->designMutex);
        Instance().playerView = false;
        WorkingDesign().sections = {true, false, true, true, true, true};
    }
    OpenEditor();
    const Picture p = Render(-20.f, -20.f, "editor_edit_page.png");
    const float u = 1392.f / 2072.f;
    const float v = 0.0492278f * 1392.f / 102.f;
    // PRE I is on: its upper band in the stage colour, away from the label in its middle.
    EXPECT_TRUE(Near(p.At(1010.f * u, 66.f * v), 0x68829D));
    // PRE II is off: upper band in the window colour, the BYP box in the accent colour (below its label).
    EXPECT_TRUE(Near(p.At(1112.f * u, 66.f * v), 0xC9C9C9));
    const IRECT byp = plug->editor->hitRects.sectionButtonRects[1];
    EXPECT_TRUE(Near(p.At(byp.MW(), byp.B - 1.f), 0xD5BC70));
    const IRECT on = plug->editor->hitRects.sectionButtonRects[2];
    EXPECT_TRUE(Near(p.At(on.MW(), on.B - 1.f), 0xDFDCD5));
}

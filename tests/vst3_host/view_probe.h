#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "platform/graphics/igraphics.h"
#include "platform/plugin/plugin_base.h"

// A plug-in with a small editor, made the way the product makes its own (idle tick on the base's timer
// thread until a host's loop takes it): a white panel with one green block at (0,0)-(320,360), and idle
// ticks counted by the thread they came on.
class ViewProbe : public IPlugAPIBase
{
public:
    static inline std::atomic<int> alive{0};
    static constexpr IColor kBlock{255, 10, 200, 30};

    ViewProbe() : IPlugAPIBase(InstanceInfo{EIdleTimerMode::kThread, 48000.0}, Config())
    {
        SetEditorSize(640, 360);
        SetMakeGraphicsFunction([this] { return new IGraphics(GetEditorWidth(), GetEditorHeight(), 1.f); });
        SetLayoutFunction([this](IGraphics* g) {
            g->AttachPanelBackground(COLOR_WHITE);
            g->AttachControl(new Block(IRECT(0, 0, 320, 360), *this));
        });
        ++alive;
        ArmIdleTimer();
    }
    ~ViewProbe() override
    {
        StopIdleTimer();
        --alive;
    }

    static IPlugConfig Config()
    {
        IPlugConfig c;
        c.channelIOStr = "1-2 1-1";
        c.pluginName = "ViewProbe";
        c.productName = "ViewProbe";
        c.mfrName = "Brenvale";
        c.plugHasUI = true;
        c.plugHostResize = true;
        c.plugWidth = 640;
        c.plugHeight = 360;
        c.plugMinWidth = 464;
        c.plugMaxWidth = 4176;
        c.plugMinHeight = 261;
        c.plugMaxHeight = 2349;
        return c;
    }

    void OnIdle() override
    {
        if (std::this_thread::get_id() == uiThread)
        {
            ++uiTicks;
            if (onUiIdle)
                onUiIdle();
        }
        else
        {
            ++threadTicks;
            if (GetUI())
                ++threadTicksWithEditor; // the editor's idle work off the UI thread: a race
        }
    }

    std::thread::id uiThread = std::this_thread::get_id();
    std::atomic<int> uiTicks{0};
    std::atomic<int> threadTicks{0};
    std::atomic<int> threadTicksWithEditor{0};
    // Test hooks, run on the UI thread: in an idle tick, and while the editor paints.
    std::function<void()> onUiIdle;
    std::function<void()> onDraw;
    // A menu opened on the block answered (null: dismissed).
    std::function<void(IPopupMenu*)> onMenu;
    IControl* BlockControl() const { return GetUI() ? GetUI()->GetControl(1) : nullptr; }

private:
    class Block : public IControl
    {
    public:
        Block(const IRECT& r, ViewProbe& owner) : IControl(r), mOwner(owner) {}
        void Draw(IGraphics& g) override
        {
            g.FillRect(kBlock, mRECT);
            if (mOwner.onDraw)
                mOwner.onDraw();
        }
        void OnPopupMenuSelection(IPopupMenu* menu, int) override
        {
            if (mOwner.onMenu)
                mOwner.onMenu(menu);
        }

    private:
        ViewProbe& mOwner;
    };
};

// Typing and pasting stop where the design would no longer fit a design file: the refused text is not
// added in the plug-in nor in the editor, the caret stays, and the footer says why.
#include <cstring>

#include <nlohmann/json.hpp>

#include "plugin_editor_fixture.h"

namespace
{
const char* const kTwoSliders = "slider: \"Gain\"\ngain = x\nslider: \"Volume\"\nmaster = x";

class DesignSizeLimitTyping : public PluginEditorTest
{
protected:
    // The working design padded by its description to `bytes` by the limit's measure, given to the editor.
    void PadDescriptionTo(std::size_t bytes)
    {
        std::string description;
        {
            std::lock_guard<std::mutex> lock(plug->designMutex);
            Design& d = WorkingDesign();
            d.description.clear();
            d.description.assign(bytes - DesignFileBytesAtMost(d), 'x');
            description = d.description;
        }
        plug->editor->SetDesignDescription(description);
    }

    bool Type(const char* character)
    {
        return plug->editor->OnKeyDown(0.f, 0.f, IKeyPress(character, character[0] & ~32, false, false, false));
    }

    std::size_t Measured()
    {
        std::lock_guard<std::mutex> lock(plug->designMutex);
        return DesignFileBytesAtMost(WorkingDesign());
    }
};

TEST_F(DesignSizeLimitTyping, FieldsTakeTheLastByteThatFitsAndNoMore)
{
    {
        std::lock_guard<std::mutex> lock(plug->designMutex);
        Instance().playerView = false;
    }
    OpenEditor();
    TubrixGUIControl& e = *plug->editor;
    struct Case
    {
        const char* what;
        TextField* field;
        const char* typed;  // its escaped form in the file is one byte
        const char* costly; // two bytes
    };
    const Case cases[] = {
        {"description", &e.designDescriptionField, "a", "\""},
        {"name", &e.designNameField, "b", "\\"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PadDescriptionTo(kMaxDesignFileBytes - 1);
        e.footerNotice.clear();
        e.designNameField.focused = e.designDescriptionField.focused = false;
        c.field->focused = true;
        c.field->caret = 0;

        // Two bytes where one is left: refused.
        ASSERT_TRUE(Type(c.costly));
        EXPECT_EQ(Measured(), kMaxDesignFileBytes - 1);
        EXPECT_EQ(e.footerNotice, kDesignSizeNoticeText);
        EXPECT_EQ(c.field->caret, 0u);

        // One byte: taken, the design is at the limit.
        e.footerNotice.clear();
        ASSERT_TRUE(Type(c.typed));
        EXPECT_EQ(Measured(), kMaxDesignFileBytes);
        EXPECT_EQ(c.field->caret, 1u);
        EXPECT_EQ(c.field->text.substr(0, 1), c.typed);
        EXPECT_TRUE(e.footerNotice.empty());

        // Past the limit: neither the plug-in nor the field takes it.
        const std::string before = c.field->text;
        ASSERT_TRUE(Type(c.typed));
        EXPECT_EQ(Measured(), kMaxDesignFileBytes);
        EXPECT_EQ(c.field->text, before);
        EXPECT_EQ(c.field->caret, 1u);
        EXPECT_EQ(e.footerNotice, kDesignSizeNoticeText);

        // Deleting is never refused.
        ASSERT_TRUE(plug->editor->OnKeyDown(0.f, 0.f, IKeyPress("", 8, false, false, false)));
        EXPECT_EQ(Measured(), kMaxDesignFileBytes - 1);
        c.field->focused = false;
        if (c.field == &e.designNameField)
        {
            EXPECT_EQ(plug->pluginState.design.name, e.designNameField.text);
        }
    }

    // The notice goes after five seconds of idle ticks.
    for (int tick = 0; tick < kFooterNoticeTicks; ++tick)
        e.OnIdle();
    EXPECT_TRUE(e.footerNotice.empty());
}

TEST_F(DesignSizeLimitTyping, APasteThatWouldNotFitIsRefusedWhole)
{
    {
        std::lock_guard<std::mutex> lock(plug->designMutex);
        Instance().playerView = false;
    }
    OpenEditor();
    TubrixGUIControl& e = *plug->editor;
    e.InsertScriptText(kTwoSliders);
    ASSERT_EQ(Instance().playerControlValues.size(), 2u);
    const std::size_t room = 100;
    PadDescriptionTo(kMaxDesignFileBytes - room);
    e.scriptEditor.caret = e.scriptEditor.text.size();

    // One byte more than the room: the script stays as it was, in the plug-in and in the editor.
    e.InsertScriptText(std::string(room + 1, 'p').c_str());
    EXPECT_EQ(WorkingDesign().script, kTwoSliders);
    EXPECT_EQ(e.scriptEditor.text, kTwoSliders);
    EXPECT_EQ(e.scriptEditor.caret, std::strlen(kTwoSliders));
    EXPECT_EQ(e.footerNotice, kDesignSizeNoticeText);

    // Exactly the room (a line feed is written as two bytes): taken.
    e.footerNotice.clear();
    std::string fits(room - 1, ' ');
    fits[0] = '\n';
    e.InsertScriptText(fits.c_str());
    const std::string taken = kTwoSliders + fits;
    EXPECT_EQ(WorkingDesign().script, taken);
    EXPECT_EQ(e.scriptEditor.text, taken);
    EXPECT_EQ(Measured(), kMaxDesignFileBytes);
    EXPECT_TRUE(e.footerNotice.empty());

    // A script as long in the file that declares one more control would give it a value: refused.
    auto written = [](const std::string& text) { return nlohmann::json(text).dump().size(); };
    std::string more = std::string(kTwoSliders) + "\nslider: \"C\"\nmid = x\n#";
    more += std::string(written(taken) - written(more), 'c');
    ASSERT_EQ(written(more), written(taken));
    e.scriptEditor.allSelected = true;
    e.InsertScriptText(more.c_str());
    EXPECT_EQ(WorkingDesign().script, taken);
    EXPECT_EQ(e.scriptEditor.text, taken);
    EXPECT_EQ(Instance().playerControlValues.size(), 2u);
    EXPECT_EQ(e.footerNotice, kDesignSizeNoticeText);
}

TEST_F(DesignSizeLimitTyping, DeletingAMarkThatWouldDeclareAControlTooManyIsSetBack)
{
    {
        std::lock_guard<std::mutex> lock(plug->designMutex);
        Instance().playerView = false;
    }
    OpenEditor();
    TubrixGUIControl& e = *plug->editor;
    const std::string script = std::string(kTwoSliders) + "\n#slider: \"C\"\nmid = x";
    e.InsertScriptText(script.c_str());
    ASSERT_EQ(Instance().playerControlValues.size(), 2u);
    PadDescriptionTo(kMaxDesignFileBytes);

    // Backspace after the comment mark: a third slider would need a value the file has no room for.
    const std::uint64_t afterMark = script.find('#') + 1;
    e.scriptEditor.caret = afterMark;
    e.footerNotice.clear();
    ASSERT_TRUE(plug->editor->OnKeyDown(0.f, 0.f, IKeyPress("", 8, false, false, false)));
    EXPECT_EQ(WorkingDesign().script, script);
    EXPECT_EQ(e.scriptEditor.text, script);
    EXPECT_EQ(e.scriptEditor.caret, afterMark);
    EXPECT_EQ(Instance().playerControlValues.size(), 2u);
    EXPECT_EQ(e.footerNotice, kDesignSizeNoticeText);
}
} // namespace

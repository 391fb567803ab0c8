#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "design/design_defaults.h"
#include "design/design_file.h"
#include "platform/dialogs/graphics_dialogs.h"
#include "platform/graphics/igraphics.h"
#include "platform/dialogs/scripted_dialogs.h"
#include "platform/folders/user_data_folder.h"
#include "platform/system/user_folders.h"
#include "plugin/tubrix.h"
#include "temp_folder.h"

// One instance with temporary user and factory folders (never the real home folder) and, when
// asked, an open editor window whose boxes and dialogs are answered by a script.
class DesignHandlingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUserDocumentsDirectoryOverride(root / "documents");
        SetUserDataFolderOverride(root / "data");
        std::filesystem::create_directories(root / "user");
        std::filesystem::create_directories(root / "factory");
        std::filesystem::create_directories(root / "elsewhere");
        plug = std::make_unique<Tubrix>(InstanceInfo{EIdleTimerMode::kHostDriven, 48000.0});
        plug->userFolder = UserFolder();
        plug->factoryFolder = FactoryFolder();
        graphics = std::make_unique<IGraphics>(1392, 783);
        graphics->SetDialogs(&dialogs);
        SetGraphicsDialogsLookup([](IGraphics* g) -> IDialogs* { return &g->GetDialogs(); });
    }

    void TearDown() override
    {
        if (plug)
            plug->CloseEditor();
        plug.reset();
        graphics.reset();
        SetGraphicsDialogsLookup(nullptr);
        SetUserDocumentsDirectoryOverride(std::nullopt);
        SetUserDataFolderOverride(std::nullopt);
    }

    // A window's drawing context without a window: its boxes and dialogs go to the script. No
    // editor control is attached, so only the plug-in's own behaviour is under test.
    void OpenEditorWindow()
    {
        IGraphics* g = graphics.get();
        plug->SetMakeGraphicsFunction([g] { return g; });
        plug->SetLayoutFunction([](IGraphics*) {});
        ASSERT_EQ(plug->OpenEditor(), g);
    }

    // Routes the window's boxes and dialogs to another script.
    void AnswerFrom(ScriptedDialogs& script) { graphics->SetDialogs(&script); }

    std::string UserFolder() const { return root / "user"; }
    std::string FactoryFolder() const { return root / "factory"; }
    std::string User(const std::string& leaf) const { return root / ("user/" + leaf); }
    std::string Factory(const std::string& leaf) const { return root / ("factory/" + leaf); }
    std::string Elsewhere(const std::string& leaf) const { return root / ("elsewhere/" + leaf); }

    static Design NamedDesign(const std::string& name, const std::string& script = {},
                              const std::vector<double>& values = {})
    {
        Design d = MakeDefaultDesign();
        d.name = name;
        d.script = script;
        d.playerControlValues = values;
        return d;
    }

    static void WriteDesign(const std::string& path, const Design& design)
    {
        std::string error;
        ASSERT_TRUE(SaveDesignFile(path, design, error)) << error;
    }

    static void WriteDesign(const std::string& path, const std::string& name)
    {
        WriteDesign(path, NamedDesign(name));
    }

    static std::string NameInFile(const std::string& path)
    {
        Design d;
        std::string error;
        return LoadDesignFile(path, d, error) ? d.name : std::string("(unreadable: " + error + ")");
    }

    // An edit as the editor's callbacks make it: under the design mutex, then the dirty check.
    void Rename(const std::string& name)
    {
        {
            std::lock_guard<std::mutex> lock(plug->designMutex);
            plug->pluginState.design.name = name;
        }
        plug->UpdateDirtyState();
    }

    std::string WorkingName() const
    {
        std::lock_guard<std::mutex> lock(plug->designMutex);
        return plug->pluginState.design.name;
    }

    std::string BaselineName() const
    {
        std::lock_guard<std::mutex> lock(plug->designMutex);
        return plug->baselineDesign.name;
    }

    // The entry of the current list whose display name is name, -1 when none.
    int EntryNamed(const std::string& name) const
    {
        for (std::size_t i = 0; i < plug->presetEntries.size(); ++i)
            if (plug->presetEntries[i].name == name)
                return static_cast<int>(i);
        return -1;
    }

    TempFolder root;
    ScriptedDialogs dialogs;
    std::unique_ptr<IGraphics> graphics;
    std::unique_ptr<Tubrix> plug;
};

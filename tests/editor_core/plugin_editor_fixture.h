/*
 * SetUp redirects the user folders, builds the plug-in and then replaces whatever design it holds
 * with the default one; no editor exists until a test calls OpenEditor. From then on the fixture
 * owns the graphics object while the plug-in keeps its own pointer to the editor, so closing goes
 * through CloseEditor, which tells the plug-in first. TearDown closes the editor, drops the
 * plug-in, and then lifts the process-wide folder overrides and restores the light theme for the
 * next test.
 */
#pragma once
// A real Tubrix with temporary folders (never the user's own) and its editor opened through the platform's
// editor entry, the way a host opens it: make-graphics, then layout.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "design/design_defaults.h"
#include "tests/support/scratch_folder.h"
#include "design/design_file.h"
#include "editor/level_meter_control.h"
#include "editor/theme_palette.h"
#include "editor/tubrix_gui_control.h"
#include "platform/dialogs/scripted_dialogs.h"
#include "platform/folders/user_data_folder.h"
#include "platform/graphics/igraphics.h"
#include "platform/system/user_folders.h"
#include "plugin/tubrix.h"

class PluginEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ApplyTheme(false);
        root = MakeScratchFolder("tubrix-editor-core-");
        std::filesystem::create_directories(root / "user");
        std::filesystem::create_directories(root / "factory");
        // Both overrides must stand before the plug-in is constructed, so that a folder it looks
        // up in its constructor already lies under root.
        SetUserDocumentsDirectoryOverride((root / "documents").string());
        SetUserDataFolderOverride((root / "data").string());
        plug = std::make_unique<Tubrix>(InstanceInfo{EIdleTimerMode::kHostDriven, 48000.0});
        plug->userFolder = (root / "user").string();
        plug->factoryFolder = (root / "factory").string();
        plug->SetChannelConnections(1, 2);
        plug->HostReset(48000.0, 512);
        // Start from the bare default design (no script, no player values), saved as the baseline,
        // whatever the start design of the installation holds.
        {
            std::lock_guard<std::mutex> lock(plug->designMutex);
            plug->pluginState.design = MakeDefaultDesign();
            plug->pluginState.instance.playerControlValues.clear();
            plug->pluginState.instance.oversampling = 1;
            plug->baselineDesign = plug->pluginState.design;
        }
        // Working design and baseline are equal at this point, so a test starts with nothing
        // unsaved.
        plug->hasBaseline = true;
        plug->dirty = false;
        plug->PublishDesignSnapshot(-1, -1);
    }

    void TearDown() override
    {
        CloseEditor();
        plug.reset();
        SetUserDocumentsDirectoryOverride(std::nullopt);
        SetUserDataFolderOverride(std::nullopt);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
        ApplyTheme(false);
    }

    void OpenEditor()
    {
        graphics.reset(plug->OpenEditor());
        // A failed ASSERT here returns from OpenEditor alone; the test that called it carries on.
        ASSERT_NE(graphics, nullptr);
        graphics->SetDialogs(&dialogs);
        ASSERT_NE(plug->editor, nullptr);
    }

    void CloseEditor()
    {
        // TearDown calls this even when the test has closed the editor itself or never opened one.
        if (!graphics)
            return;
        plug->CloseEditor();
        graphics.reset();
    }

    // One audio block, which takes the pending snapshot.
    void Block(int n = 64)
    {
        // Silence for one input and two outputs, matching SetChannelConnections(1, 2) in SetUp.
        std::vector<double> in(static_cast<std::size_t>(n), 0.0), out0(in), out1(in);
        double* ins[] = {in.data()};
        double* outs[] = {out0.data(), out1.data()};
        plug->ProcessBlock(ins, outs, n);
    }

    // Reads the pointer without taking it, so the snapshot stays pending for the next Block.
    DesignSnapshot* Pending() const { return plug->pendingSnapshot.load(); }

    Design& WorkingDesign() { return plug->pluginState.design; }
    InstanceState& Instance() { return plug->pluginState.instance; }
    // Needs an open editor, since it goes through plug->editor.
    EditorCallbacks& Callbacks() { return plug->editor->callbacks; }

    void WriteUserDesign(const std::string& leaf, const std::string& name)
    {
        Design d = MakeDefaultDesign();
        d.name = name;
        std::string error;
        ASSERT_TRUE(SaveDesignFile((root / "user" / leaf).string(), d, error)) << error;
    }

    std::filesystem::path root;
    std::unique_ptr<Tubrix> plug;
    std::unique_ptr<IGraphics> graphics;
    // Declared last and so destroyed first; by then TearDown has dropped the graphics that were
    // given its address.
    ScriptedDialogs dialogs;
};

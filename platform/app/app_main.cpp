// Tubrix-app: the amplifier on the computer's audio device, with MIDI control.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/app_settings.h"
#include "platform/app/audio_device.h"
#include "platform/app/command_line.h"
#include "platform/app/midi_inputs.h"
#include "platform/app/program_arguments.h"
#include "platform/app/silent_clock.h"
#include "platform/app/standalone_host.h"
#include "platform/app/starting_console.h"
#include "platform/app/stop_request.h"
#include "platform/system/utf8_path.h"
#include "platform/window/editor_snapshot.h"
#include "platform/window/editor_window.h"
#include "editor/theme_palette.h"
#include "plugin/tubrix.h"

namespace
{
std::atomic<bool> gStopRequested{false};
} // namespace

int main(int argc, char** argv)
{
    UseStartingConsole();
    const std::vector<std::string> args = ProgramArguments(argc, argv);
    CommandLine cl;
    std::string message;
    if (!ParseCommandLine(args, cl, message))
    {
        std::cerr << "Tubrix-app: " << message << "\n";
        return 2;
    }
    if (cl.help)
    {
        std::cout << CommandLineHelp();
        return 0;
    }
    if (cl.listDevices)
    {
        AudioDevice::ListDevices(std::cout);
        MidiInputs::ListPorts(std::cout);
        return 0;
    }

    AppSettings settings;
    const std::string settingsPath =
        WithNativeSeparators(cl.settingsPath.empty() ? DefaultSettingsIniPath() : cl.settingsPath);
    bool missing = false;
    // Whatever the file holds, the program starts: each problem is one line, and the file is rewritten only
    // by --save-settings.
    std::vector<std::string> notes;
    LoadSettingsIni(settingsPath, settings, missing, notes);
    for (const auto& note : notes)
        std::cerr << "Tubrix-app: " << note << "\n";
    if (missing)
        std::cerr << "Tubrix-app: no preferences at " << (settingsPath.empty() ? "(no settings folder)" : settingsPath)
                  << "; using the defaults (--save-settings stores them).\n";
    ApplyOverrides(cl, settings);
    if (cl.saveSettings && !SaveSettingsIni(settingsPath, settings, message))
    {
        std::cerr << "Tubrix-app: " << message << "\n";
        return 2;
    }

    InstallStopRequestHandlers(gStopRequested);
    int exitCode = 0;
    {
        InstanceInfo info;
        info.idleTimerMode = EIdleTimerMode::kHostDriven;
        info.sampleRate = settings.sampleRate;
        std::unique_ptr<Tubrix> plug;
        try
        {
            plug = std::make_unique<Tubrix>(info);
        }
        catch (const std::exception& e)
        {
            std::cerr << "Tubrix-app: could not start the amplifier: " << e.what() << "\n";
            return 1;
        }
        if (!cl.screenshotPath.empty())
        {
            // The page and theme of a picture are this run's only: neither reaches the preferences file.
            if (!cl.screenshotPage.empty())
                plug->SetPlayerView(cl.screenshotPage == "play");
            if (!cl.screenshotTheme.empty())
                ApplyTheme(cl.screenshotTheme == "dark");
            if (cl.screenshotWidth > 0)
            {
                plug->SetEditorSize(cl.screenshotWidth, cl.screenshotHeight);
                if (plug->GetEditorWidth() != cl.screenshotWidth || plug->GetEditorHeight() != cl.screenshotHeight)
                    std::cerr << "Tubrix-app: --size " << cl.screenshotWidth << "x" << cl.screenshotHeight
                              << " is outside the editor's limits; the screenshot is " << plug->GetEditorWidth()
                              << "x" << plug->GetEditorHeight() << ".\n";
            }
            // The editor computes its plots one by one on idle ticks; a second of them draws every plot.
            const auto settle = [&plug] {
                for (int i = 0; i < 50; ++i)
                    plug->TickIdle();
            };
            std::string error;
            const std::string shotPath = WithNativeSeparators(cl.screenshotPath);
            if (!WriteEditorSnapshot(*plug, shotPath, &error, settle))
            {
                std::cerr << "Tubrix-app: could not write the screenshot " << shotPath << ": " << error << "\n";
                return 1;
            }
            return 0;
        }
        StandaloneHost host(*plug);
        AudioDevice audio;
        SilentClock clock;
        MidiInputs midi;

        if (cl.noIo)
        {
            clock.Start(host, settings.sampleRate, settings.bufferSize);
            std::cerr << "Tubrix-app: running without audio (--no-io), " << settings.sampleRate << " Hz, "
                      << settings.bufferSize << " frames\n";
        }
        else
        {
            if (!audio.Open(settings, host, message))
            {
                std::cerr << "Tubrix-app: " << message << "\n";
                return 1;
            }
            std::cerr << "Tubrix-app: playing through " << audio.Description() << "\n";
            std::vector<std::string> notes;
            std::string apiName = settings.audioApi;
            if (apiName.empty())
                apiName = audio.Description().substr(0, audio.Description().find(':'));
            midi.Open(settings, apiName, host, notes);
            for (const auto& note : notes)
                std::cerr << "Tubrix-app: " << note << "\n";
            for (const auto& port : midi.OpenedPorts())
                std::cerr << "Tubrix-app: MIDI input \"" << port << "\"\n";
        }

        std::unique_ptr<EditorWindow> window;
        bool stateChanged = false;
        plug->SetStateChangedFunction([&stateChanged] { stateChanged = true; });
        if (!cl.noWindow)
        {
            EditorWindowOptions options;
            options.title = "Tubrix";
            options.idleTick = [&plug] { plug->TickIdle(); };
            // Closing with unsaved changes asks first; a state that never changed since the start has
            // nothing to ask about.
            options.closeRequest = [&window, &plug, &stateChanged] {
                if (!window)
                    return;
                EditorWindow* w = window.get();
                if (!stateChanged)
                {
                    w->Close();
                    return;
                }
                // A box or prompt still open ends as cancelled; then the question about the design.
                w->CancelModals();
                plug->OnCloseRequest([w] { w->Close(); });
            };
            std::string error;
            window = EditorWindow::Open(*plug, options, &error);
            if (!window)
                std::cerr << "Tubrix-app: playing without a window (" << error << ")\n";
        }

        bool audioLost = false;
        const auto start = std::chrono::steady_clock::now();
        auto nextTick = start;
        while (!gStopRequested.load())
        {
            if (window)
            {
                // The window's loop ticks the idle timer every 20 ms and paints.
                window->RunFor(0.05);
                if (window->CloseRequested() && window->CanCloseNow())
                    break;
            }
            else
            {
                nextTick += std::chrono::milliseconds(20);
                std::this_thread::sleep_until(nextTick);
                plug->TickIdle();
            }
            if (!audioLost && audio.Failed())
            {
                audioLost = true;
                std::cerr << "Tubrix-app: the audio device stopped: " << audio.FailureMessage() << "\n";
                audio.Close();
                exitCode = 1;
                // With the editor open the design stays there to be saved; without one there is nothing left
                // to do.
                if (!window)
                    break;
                std::cerr << "Tubrix-app: the editor stays open without audio; save your design before quitting.\n";
            }
            if (cl.runSeconds > 0.0 &&
                std::chrono::steady_clock::now() - start >= std::chrono::duration<double>(cl.runSeconds))
                break;
        }
        // The editor goes first (the plug-in hears OnUIClose), then the devices, then the instance.
        window.reset();
        plug->SetStateChangedFunction({});
        midi.Close();
        const unsigned long long blocks = audio.BlocksRun();
        const bool audioWasOpen = !cl.noIo && !audioLost;
        audio.Close();
        if (audioWasOpen)
            std::cerr << "Tubrix-app: stopped after " << blocks << " audio blocks\n";
        clock.Stop();
    }
    return exitCode;
}

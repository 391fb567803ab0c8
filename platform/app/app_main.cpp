// Tubrix-app: the amplifier on the computer's audio device, with MIDI control.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/app_settings.h"
#include "platform/app/audio_device.h"
#include "platform/app/audio_stream_policy.h"
#include "platform/app/command_line.h"
#include "platform/app/library_messages.h"
#include "platform/app/midi_inputs.h"
#include "platform/app/program_arguments.h"
#include "platform/app/silent_clock.h"
#include "platform/app/standalone_host.h"
#include "platform/app/starting_console.h"
#include "platform/app/stop_request.h"
#include "platform/app/stream_watch.h"
#include "platform/system/utf8_path.h"
#include "platform/window/editor_snapshot.h"
#include "platform/window/editor_window.h"
#include "editor/theme_palette.h"
#include "platform/dialogs/dialogs.h"
#include "plugin/design_handling.h"
#include "plugin/tubrix.h"

namespace
{
// At namespace scope, so it outlives every local of main that the stop handlers might interrupt.
// Atomic because it can be set outside main's own flow; the main loop polls it once per pass, so a
// stop takes effect within about one pass.
std::atomic<bool> gStopRequested{false};
} // namespace

// Exit status: 0 for a normal run, help, a device list or a screenshot; 2 when the command line
// does not parse or the preferences cannot be saved; 1 when the amplifier, the screenshot or the
// first audio stream fails, or when a running stream was lost at some point.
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
    // Comes before the device list so that capturing is already in place when the audio and MIDI
    // libraries are first used.
    CaptureLibraryMessages(cl.verbose);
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
    // After loading, so the command line wins over the file, and before saving, so --save-settings
    // stores the overridden values too. A successful save does not end the program; it goes on to
    // play.
    ApplyOverrides(cl, settings);
    if (cl.saveSettings && !SaveSettingsIni(settingsPath, settings, message))
    {
        std::cerr << "Tubrix-app: " << message << "\n";
        return 2;
    }

    // Installed before the amplifier is built: a stop that arrives during start-up stays in the
    // flag, the main loop then runs no pass, and the ordinary shutdown below still happens.
    InstallStopRequestHandlers(gStopRequested);
    // Declared outside the block so that the plug-in, devices and window are all destroyed before
    // the status is returned.
    int exitCode = 0;
    {
        InstanceInfo info;
        // The plug-in's idle work depends on the ticks given from here: the snapshot's settle
        // function, the window's idleTick, or the windowless branch of the main loop.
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
        // A screenshot run returns from inside this branch, before any audio device, MIDI port or
        // window is opened.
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
                // The size is read back because the editor may limit it. A different size is only
                // reported, and the picture is still written at the size the editor took.
                if (plug->GetEditorWidth() != cl.screenshotWidth || plug->GetEditorHeight() != cl.screenshotHeight)
                    std::cerr << "Tubrix-app: --size " << cl.screenshotWidth << "x" << cl.screenshotHeight
                              << " is outside the editor's limits; the screenshot is " << plug->GetEditorWidth()
                              << "x" << plug->GetEditorHeight() << ".\n";
            }
            // The editor computes its plots one by one on idle ticks; a second of them draws every plot.
            const auto settle = [&plug] {
                // 50 ticks at the usual 20 ms make up that second, but they run back to back
                // without waiting.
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
        // The host refers to the plug-in, and the devices below are given the host. Locals are
        // destroyed in reverse order, so each goes before what it depends on.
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
            // Failing to open at the start ends the program, unlike a stream lost later, which the
            // main loop tries to reopen.
            if (!audio.Open(settings, host, message))
            {
                std::cerr << "Tubrix-app: " << message << "\n";
                return 1;
            }
            std::cerr << "Tubrix-app: playing through " << audio.Description() << "\n";
            std::vector<std::string> notes;
            std::string apiName = settings.audioApi;
            // With no API in the settings, the name is taken from the description up to its first
            // colon: "X: Y" gives "X", and a description without a colon is used whole. This is
            // why audio opens before MIDI.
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
        // The function holds a reference to a local that is destroyed before the plug-in, so it
        // must be taken out again before this block ends.
        plug->SetStateChangedFunction([&stateChanged] { stateChanged = true; });
        if (!cl.noWindow)
        {
            EditorWindowOptions options;
            options.title = "Tubrix";
            options.idleTick = [&plug] { plug->TickIdle(); };
            // Closing with unsaved changes asks first; a state that never changed since the start has
            // nothing to ask about.
            options.closeRequest = [&window, &plug, &stateChanged] {
                // The lambda captures the pointer by reference because it is made before the
                // window exists; until Open has returned and been assigned, there is nothing to
                // close.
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
            // Failure here is not fatal: the pointer stays null and the main loop ticks the
            // plug-in itself.
            window = EditorWindow::Open(*plug, options, &error);
            if (!window)
                std::cerr << "Tubrix-app: playing without a window (" << error << ")\n";
        }

        // A lost stream is said once, stops costing anything, and is reopened on the same API and devices
        // every 1.5 s; a run that lost it ends with status 1 even when it came back.
        bool audioLost = false;
        bool libraryHung = false;
        const auto start = std::chrono::steady_clock::now();
        const auto seconds = [&start] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
        // A copy, so the API actually in use can be pinned for reopening while the loaded settings
        // stay as they were.
        AppSettings reopenSettings = settings;
        double nextReopen = 0.0;
        StreamWatch watch;
        if (audio.IsOpen())
            watch.Start(audio.BlocksPerSecond(), seconds(), audio.BlocksRun(), audio.Xruns(),
                        DelayGrowsAfterAHoldUp(audio.ApiName()));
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
                // The deadline advances by a fixed 20 ms rather than from the present time, so the
                // rate does not drift. After a 100 ms hold-up the next sleeps return at once until
                // the missed ticks are made up.
                nextTick += std::chrono::milliseconds(20);
                std::this_thread::sleep_until(nextTick);
                plug->TickIdle();
            }
            if (audio.IsOpen())
            {
                // Updated before the failure checks, so dropouts are reported even in the pass
                // that finds the stream lost.
                const StreamWatch::Report report = watch.Update(seconds(), audio.BlocksRun(), audio.Xruns());
                if (report.newXruns > 0)
                    std::cerr << "Tubrix-app: " << report.newXruns << " dropout" << (report.newXruns == 1 ? "" : "s")
                              << " (over- or underflow) in the audio stream, " << report.totalXruns << " so far\n";
                std::string why;
                if (report.verdict == StreamWatch::Verdict::kBehind && !audio.Failed())
                {
                    // Started afresh on the same devices: one short gap instead of the delay for good.
                    std::cerr << "Tubrix-app: the audio fell " << static_cast<int>(report.behindSeconds * 1000.0)
                              << " ms behind (the program was held up); restarting the stream to play in time.\n";
                    reopenSettings.audioApi = audio.ApiName();
                    // The old stream must be closed before the same devices are opened again. When
                    // the restart works, why stays empty, so the run does not count as having lost
                    // its audio and the exit status is unchanged.
                    if (!audio.Close())
                    {
                        libraryHung = true;
                        why = "it fell behind and the audio library does not answer";
                    }
                    else if (audio.Open(reopenSettings, host, message))
                        watch.Start(audio.BlocksPerSecond(), seconds(), audio.BlocksRun(), audio.Xruns(),
                                    DelayGrowsAfterAHoldUp(audio.ApiName()));
                    else
                        why = "it fell behind and could not be restarted: " + message;
                }
                else if (audio.Failed())
                    why = audio.FailureMessage();
                else if (audio.StoppedByItself())
                    why = "the stream stopped by itself";
                else if (report.verdict == StreamWatch::Verdict::kStalled)
                    why = "no audio block for 2 s";
                else if (report.verdict == StreamWatch::Verdict::kSpinning)
                    why = "the stream runs empty without its server";
                // A non-empty reason is the one sign of a lost stream, whichever check above set
                // it.
                if (!why.empty())
                {
                    const std::string detail = audio.FailureMessage();
                    // When the reason already is the failure message, it is not appended a second
                    // time.
                    if (!detail.empty() && why != detail)
                        why += ": " + detail;
                    audioLost = true;
                    exitCode = 1;
                    reopenSettings.audioApi = audio.ApiName();
                    audio.Abandon();
                    // Once the library has failed to answer, the short circuit avoids a second
                    // Close that could wait again, and the flag also rules out any reopening.
                    if (libraryHung || !audio.Close())
                    {
                        libraryHung = true;
                        std::cerr << "Tubrix-app: the audio stream was lost (" << why
                                  << ") and the audio library does not answer; restart the program to play again.\n";
                    }
                    else
                        std::cerr << "Tubrix-app: the audio stream was lost (" << why
                                  << "); trying to reopen it every 1.5 s.\n";
                    // The open editor says it too, through the plug-in's own message box; the design stays
                    // open to be played again or saved.
                    if (window)
                        if (IDialogs* dialogs = OpenEditorDialogs(*plug))
                            dialogs->ShowMessageBox("The audio stream was lost (" + why + ").\n" +
                                                        (libraryHung ? "The audio library does not answer: save "
                                                                       "your design and restart Tubrix to play again."
                                                                     : "Tubrix reopens it as soon as the audio "
                                                                       "server is back."),
                                                    "Audio lost", EMsgBoxType::OK, {});
                    // Measured after the message call, so the full 1.5 s follows it.
                    nextReopen = seconds() + 1.5;
                }
            }
            else if (audioLost && !libraryHung && seconds() >= nextReopen)
            {
                if (audio.Open(reopenSettings, host, message))
                {
                    audioLost = false;
                    std::cerr << "Tubrix-app: the audio is back, playing through " << audio.Description() << "\n";
                    watch.Start(audio.BlocksPerSecond(), seconds(), audio.BlocksRun(), audio.Xruns(),
                        DelayGrowsAfterAHoldUp(audio.ApiName()));
                }
                nextReopen = seconds() + 1.5;
            }
            // Zero means no limit. The time is checked once per pass, so a run can last slightly
            // longer than asked.
            if (cl.runSeconds > 0.0 && seconds() >= cl.runSeconds)
                break;
        }
        // The editor goes first (the plug-in hears OnUIClose), then the devices, then the instance.
        window.reset();
        plug->SetStateChangedFunction({});
        midi.Close();
        // Must be read before Close, after which the stream no longer counts as open.
        const bool audioWasOpen = audio.IsOpen();
        if (!audio.Close())
        {
            // The library's own thread still holds the stream: nothing more can be cleaned up safely.
            std::cerr << "Tubrix-app: the audio library did not stop within 2 s; ending anyway.\n";
            std::cerr.flush();
            // Ends without running destructors, which could wait on the stream still held; hence
            // the explicit flush before it.
            std::_Exit(1);
        }
        if (audioWasOpen)
            std::cerr << "Tubrix-app: stopped after " << audio.BlocksRun() << " audio blocks\n";
        clock.Stop();
        if (libraryHung)
        {
            std::cerr.flush();
            // The status is 1 here, since each path that marks the library as hung also records
            // the lost stream.
            std::_Exit(exitCode);
        }
    }
    return exitCode;
}

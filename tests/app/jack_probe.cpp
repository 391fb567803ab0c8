// Plays a sine into Tubrix-app through a JACK server, records both of its outputs and moves a MIDI
// controller, then ends the program with SIGTERM. Exits 0 when everything behaved.
//
//   tubrix_jack_probe APP [APP ARGS...]
//
// The probe's client is "tubrix-probe" with ports sine (out), left and right (in) and cc (MIDI out); the
// program is expected to find it as its audio device and MIDI input.
#include <jack/jack.h>
#include <jack/midiport.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves it to the program to declare this variable; posix_spawn gets it below so that the
// child inherits the probe's environment.
extern char** environ;

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Shared between the main thread and JACK's process thread. The `recording` flag hands over the
// three sample vectors: the callback writes them while it is true, and the main thread resizes and
// reads them while it is false.
struct Probe
{
    jack_client_t* client = nullptr;
    jack_port_t* sine = nullptr;
    jack_port_t* left = nullptr;
    jack_port_t* right = nullptr;
    jack_port_t* cc = nullptr;
    double rate = 48000.0;
    double phase = 0.0;

    std::vector<float> recLeft, recRight, recInput;
    std::atomic<size_t> recPos{0};
    std::atomic<bool> recording{false};

    std::atomic<int> ccValue{-1}; // the next controller value to send, -1 for none
};

Probe gProbe;

// JACK calls this on its real-time thread once per cycle of `n` frames, so it neither allocates
// nor locks: the vectors get their size beforehand in Record.
int Process(jack_nframes_t n, void*)
{
    Probe& p = gProbe;
    auto* out = static_cast<float*>(jack_port_get_buffer(p.sine, n));
    auto* l = static_cast<const float*>(jack_port_get_buffer(p.left, n));
    auto* r = static_cast<const float*>(jack_port_get_buffer(p.right, n));
    void* midi = jack_port_get_buffer(p.cc, n);
    // A MIDI output buffer has to be cleared in each cycle, even when nothing is sent, before
    // events are written to it.
    jack_midi_clear_buffer(midi);
    // Takes the value and leaves -1 in one step, so each stored value is sent once.
    const int v = p.ccValue.exchange(-1);
    if (v >= 0)
    {
        // 0xB0 is a control change on the first MIDI channel, followed by controller 7 and its
        // value, which must be 0 to 127.
        unsigned char msg[3] = {0xB0, 7, static_cast<unsigned char>(v)};
        jack_midi_event_write(midi, 0, msg, 3);
    }
    for (jack_nframes_t i = 0; i < n; ++i)
    {
        out[i] = static_cast<float>(0.5 * std::sin(p.phase));
        // 220 Hz at a rate of 48000 gives a step of about 0.0288 radians, or some 218 frames per
        // period. The step is far below a full turn, so one subtraction is enough to wrap the
        // phase.
        p.phase += 2.0 * kPi * 220.0 / p.rate;
        if (p.phase > 2.0 * kPi)
            p.phase -= 2.0 * kPi;
    }
    if (p.recording.load())
    {
        // The three tracks share one index. `recInput` holds what is sent in this very cycle, so
        // the program's answer to it appears later in the other two by the delay of the path.
        size_t pos = p.recPos.load();
        for (jack_nframes_t i = 0; i < n && pos < p.recLeft.size(); ++i, ++pos)
        {
            p.recLeft[pos] = l[i];
            p.recRight[pos] = r[i];
            p.recInput[pos] = out[i];
        }
        // The position is stored before the flag is cleared, so a main thread that sees
        // `recording` false also sees the final count.
        p.recPos.store(pos);
        if (pos >= p.recLeft.size())
            p.recording.store(false);
    }
    return 0;
}

// Fills the three vectors with `seconds` of sound, 48000 frames for one second at 48 kHz. Returns
// false when the frames did not all arrive before the deadline.
bool Record(double seconds)
{
    const size_t n = static_cast<size_t>(seconds * gProbe.rate);
    gProbe.recording.store(false);
    // Gives a callback that still saw the flag set time to finish before the vectors are resized
    // under it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    gProbe.recLeft.assign(n, 0.0f);
    gProbe.recRight.assign(n, 0.0f);
    gProbe.recInput.assign(n, 0.0f);
    gProbe.recPos.store(0);
    gProbe.recording.store(true);
    // Three times the length plus two seconds: 5 s for a one-second recording. A server that stops
    // calling back cannot hold the probe for ever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds * 3 + 2);
    while (gProbe.recording.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return gProbe.recPos.load() >= n;
}

// The sine of amplitude 0.5 comes out near 0.354. An empty vector gives 0 instead of a division by
// zero.
double Rms(const std::vector<float>& v)
{
    double s = 0.0;
    for (float x : v)
        s += static_cast<double>(x) * x;
    return v.empty() ? 0.0 : std::sqrt(s / static_cast<double>(v.size()));
}

int gFailures = 0;
// A failed check is counted and the run goes on, so the child is still ended and the exit status
// covers all checks.
void Check(bool ok, const std::string& what)
{
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
    if (!ok)
        ++gFailures;
}

// Only watches the port: the connection has to be made by the program under test.
bool WaitConnected(jack_port_t* port, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (jack_port_connected(port) > 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Returns the raw wait status, which means something only when `exited` is true. After a timeout
// it returns 0, which would read as a clean exit, so test `exited` first.
int WaitExit(pid_t pid, double seconds, bool& exited)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (waitpid(pid, &status, WNOHANG) == pid)
        {
            exited = true;
            return status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    exited = false;
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s APP [ARGS...]\n", argv[0]);
        return 2;
    }
    Probe& p = gProbe;
    jack_status_t status;
    // A missing server is an error instead of being started, and a name already taken is refused
    // instead of changed, because the program looks for the probe under this exact name.
    p.client = jack_client_open("tubrix-probe", static_cast<jack_options_t>(JackNoStartServer | JackUseExactName),
                                &status);
    if (!p.client)
    {
        std::fprintf(stderr, "no JACK server (status 0x%x)\n", static_cast<unsigned>(status));
        return 2;
    }
    // Set before jack_activate, since the callback may run from then on and uses the rate and all
    // four ports.
    p.rate = jack_get_sample_rate(p.client);
    p.sine = jack_port_register(p.client, "sine", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    p.left = jack_port_register(p.client, "left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    p.right = jack_port_register(p.client, "right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    p.cc = jack_port_register(p.client, "cc", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(p.client, &Process, nullptr);
    if (!p.sine || !p.left || !p.right || !p.cc || jack_activate(p.client) != 0)
    {
        std::fprintf(stderr, "could not set up the probe's ports\n");
        return 2;
    }

    // The program's path becomes the child's first argument, and the list must end with a null
    // pointer.
    std::vector<char*> childArgs(argv + 1, argv + argc);
    childArgs.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[1], nullptr, nullptr, childArgs.data(), environ) != 0)
    {
        std::fprintf(stderr, "could not start %s\n", argv[1]);
        return 2;
    }

    Check(WaitConnected(p.left, 20.0) && WaitConnected(p.sine, 5.0), "the program connected to the probe's ports");
    // Past the start-up settle and fade-in.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));

    Check(Record(1.0), "recorded one second");
    const double inRms = Rms(p.recInput), leftRms = Rms(p.recLeft), rightRms = Rms(p.recRight);
    std::printf("input rms %.6g, left rms %.6g, right rms %.6g\n", inRms, leftRms, rightRms);
    Check(leftRms > 1e-5, "the output is not silent");
    double maxSideDiff = 0.0, maxInDiff = 0.0;
    for (size_t i = 0; i < p.recLeft.size(); ++i)
    {
        maxSideDiff = std::max(maxSideDiff, std::fabs(static_cast<double>(p.recLeft[i]) - p.recRight[i]));
        maxInDiff = std::max(maxInDiff, std::fabs(static_cast<double>(p.recLeft[i]) - p.recInput[i]));
    }
    Check(maxSideDiff == 0.0, "both outputs are equal for a mono input");
    Check(maxInDiff > 1e-3, "the output is not the input");

    // The installed factory design binds its Volume slider (the master knob) to controller 7.
    p.ccValue.store(127);
    // The value goes out in the next cycle; the wait lets the program's volume settle before the
    // recording starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    Record(0.5);
    const double loud = Rms(p.recLeft);
    p.ccValue.store(10);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    Record(0.5);
    const double quiet = Rms(p.recLeft);
    std::printf("controller 7 at 127: rms %.6g; at 10: rms %.6g\n", loud, quiet);
    Check(loud > 2.0 * quiet, "the MIDI controller moves the Volume control audibly");

    kill(pid, SIGTERM);
    bool exited = false;
    const int st = WaitExit(pid, 10.0, exited);
    // `exited` is tested first because the status of a timeout would otherwise pass as success.
    Check(exited && WIFEXITED(st) && WEXITSTATUS(st) == 0, "the program ends cleanly on SIGTERM");
    if (!exited)
    {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    jack_client_close(p.client);
    std::printf("%d failed\n", gFailures);
    // Status 1 means failed checks; a setup that could not be completed returned 2 earlier.
    return gFailures == 0 ? 0 : 1;
}

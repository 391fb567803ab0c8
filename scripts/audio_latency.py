#!/usr/bin/env python3
"""Input-to-output latency through a PulseAudio server, measured with clicks.

  audio_latency.py PLAY_SINK RECORD_SOURCE [CLICKS] [LEVEL] [DELAYS_FILE]
  audio_latency.py --summary DELAYS_FILE [OFFSET_MS]

One process plays short clicks (every 0.5 s, LEVEL of full scale, default 0.9) into PLAY_SINK and records
RECORD_SOURCE at the same time, both through libpulse-simple. The server's own timing of both streams
(the latency it reports after every write and read, against one monotonic clock) says when each click
left PLAY_SINK and when each recorded frame entered RECORD_SOURCE; the first frame of the recording that
stands out of its noise after a click's time gives that click's delay. With RECORD_SOURCE the monitor of
PLAY_SINK the figure is the rig's own error; with a program in between (reading PLAY_SINK's monitor,
playing into the sink RECORD_SOURCE monitors) it is the program's input to output.
Prints one line: the delays in ms (median, min, max) and how many clicks were found; DELAYS_FILE gets
each delay appended, one a line. --summary sums up such a file, less OFFSET_MS (the rig's own figure).
A click whose streams' timing was unsettled around it (a stream starting, an under-run) is skipped."""
import array
import ctypes
import statistics
import sys
import threading
import time

RATE = 48000
CHUNK = 128  # frames a write or read: the timing is sampled this often
PERIOD = RATE // 2  # frames from one click to the next
LEAD = 2 * RATE  # silence before the first click, while both streams settle
CLICK = [1.0] * 24 + [-1.0] * 24  # 1 ms: a sharp edge that any amp lets through


class SampleSpec(ctypes.Structure):
    _fields_ = [("format", ctypes.c_int), ("rate", ctypes.c_uint32), ("channels", ctypes.c_uint8)]


class BufferAttr(ctypes.Structure):
    _fields_ = [(n, ctypes.c_uint32) for n in ("maxlength", "tlength", "prebuf", "minreq", "fragsize")]


FLOAT32LE, PLAYBACK, RECORD, DEFAULT = 5, 1, 2, 0xFFFFFFFF
pulse = ctypes.CDLL("libpulse-simple.so.0")
pulse.pa_simple_new.restype = ctypes.c_void_p
pulse.pa_simple_new.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int, ctypes.c_char_p, ctypes.c_char_p,
                                ctypes.POINTER(SampleSpec), ctypes.c_void_p, ctypes.POINTER(BufferAttr),
                                ctypes.POINTER(ctypes.c_int)]
for name, extra in (("pa_simple_write", [ctypes.c_void_p, ctypes.c_size_t]),
                    ("pa_simple_read", [ctypes.c_void_p, ctypes.c_size_t]),
                    ("pa_simple_drain", []), ("pa_simple_get_latency", [])):
    getattr(pulse, name).argtypes = [ctypes.c_void_p] + extra + [ctypes.POINTER(ctypes.c_int)]
pulse.pa_simple_get_latency.restype = ctypes.c_uint64
pulse.pa_simple_free.argtypes = [ctypes.c_void_p]


def open_stream(direction, device, attr):
    spec = SampleSpec(FLOAT32LE, RATE, 1)
    error = ctypes.c_int(0)
    handle = pulse.pa_simple_new(None, b"tubrix-latency", direction, device.encode(), b"clicks", ctypes.byref(spec),
                                 None, ctypes.byref(attr), ctypes.byref(error))
    if not handle:
        sys.exit("cannot open %s on PulseAudio (error %d)" % (device, error.value))
    return handle


def latency_s(handle):
    error = ctypes.c_int(0)
    return pulse.pa_simple_get_latency(handle, ctypes.byref(error)) / 1e6


def play(handle, total, origins):
    # origins gets (frame, time at which frame 0 left the sink), from the server's latency after each write.
    signal = array.array("f", bytes(4 * total))
    for start in range(LEAD, total - PERIOD, PERIOD):
        signal[start:start + len(CLICK)] = array.array("f", (LEVEL * x for x in CLICK))
    error = ctypes.c_int(0)
    for start in range(0, total, CHUNK):
        block = signal[start:start + CHUNK].tobytes()
        if pulse.pa_simple_write(handle, block, len(block), ctypes.byref(error)) < 0:
            sys.exit("playback failed (error %d)" % error.value)
        written = start + CHUNK
        origins.append((written, time.monotonic() + latency_s(handle) - written / RATE))
    pulse.pa_simple_drain(handle, ctypes.byref(error))


def record(handle, total, recording, origins):
    # origins gets (frame, time at which frame 0 entered the source).
    buffer = ctypes.create_string_buffer(4 * CHUNK)
    error = ctypes.c_int(0)
    while len(recording) < total:
        if pulse.pa_simple_read(handle, buffer, len(buffer), ctypes.byref(error)) < 0:
            print("recording failed (error %d)" % error.value, file=sys.stderr)
            return
        recording.frombytes(buffer.raw)
        origins.append((len(recording), time.monotonic() - latency_s(handle) - len(recording) / RATE))


def origin_near(origins, frame):
    # The server's timing wanders by a millisecond or so, and moves while a stream starts or under-runs:
    # each click is judged by the estimates taken within 0.2 s of it, and skipped when most of those
    # disagree by more than 2 ms.
    near = sorted(t for f, t in origins if abs(f - frame) < RATE // 5)
    if len(near) < 8 or near[3 * len(near) // 4] - near[len(near) // 4] > 0.002:
        return None
    return near[len(near) // 2]


def onset(recording, start):
    # The first frame from `start` on that is five times the loudest of the 20 ms before `start` (and
    # above -60 dBFS).
    floor = max((abs(x) for x in recording[max(0, start - RATE // 50):start]), default=0.0)
    threshold = max(5.0 * floor, 0.001)
    for i in range(start, min(len(recording), start + PERIOD - RATE // 20)):
        if abs(recording[i]) > threshold:
            return i
    return None


def summary(path, offset):
    try:
        delays = [float(line) - offset for line in open(path) if line.strip()]
    except OSError:
        delays = []
    if not delays:
        print("no click found")
        return 1
    print("%.1f ms median, %.1f min, %.1f max (%d clicks)"
          % (statistics.median(delays), min(delays), max(delays), len(delays)))
    return 0


def main():
    global LEVEL
    if sys.argv[1] == "--summary":
        return summary(sys.argv[2], float(sys.argv[3]) if len(sys.argv) > 3 else 0.0)
    play_sink, record_source = sys.argv[1], sys.argv[2]
    clicks = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    LEVEL = float(sys.argv[4]) if len(sys.argv) > 4 else 0.9
    delays_file = sys.argv[5] if len(sys.argv) > 5 else ""
    total = LEAD + (clicks + 1) * PERIOD
    ms = RATE // 1000
    recorder = open_stream(RECORD, record_source, BufferAttr(DEFAULT, DEFAULT, DEFAULT, DEFAULT, 4 * 2 * ms))
    player = open_stream(PLAYBACK, play_sink, BufferAttr(DEFAULT, 4 * 10 * ms, DEFAULT, DEFAULT, DEFAULT))
    recording, played_at, recorded_at = array.array("f"), [], []
    # The recording runs a second longer: the last click still arrives after a slow path.
    reader = threading.Thread(target=record, args=(recorder, total + RATE, recording, recorded_at), daemon=True)
    reader.start()
    play(player, total, played_at)
    reader.join()
    delays = []
    for start in range(LEAD, total - PERIOD, PERIOD):
        left = origin_near(played_at, start)
        if left is None:
            continue
        left += start / RATE  # when the click left the sink
        recorded = origin_near(recorded_at, start)
        if recorded is None:
            continue
        first = int((left - recorded) * RATE) - 2 * ms  # the frame recorded then
        if first < RATE // 50:
            continue
        found = onset(recording, first)
        arrived = origin_near(recorded_at, found) if found is not None else None
        if arrived is not None:
            delays.append(1000.0 * (arrived + found / RATE - left))
    if not delays:
        print("no click found in the recording")
        return 1
    if delays_file:
        with open(delays_file, "a") as out:
            out.write("".join("%.2f\n" % d for d in delays))
    print("%.1f ms median, %.1f min, %.1f max (%d of %d clicks found)"
          % (statistics.median(delays), min(delays), max(delays), len(delays), clicks))
    return 0


if __name__ == "__main__":
    sys.exit(main())

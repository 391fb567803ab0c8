#!/usr/bin/env python3
"""Silent runs in a recording of the stand-alone program's output.

  audio_gaps.py FILE RATE SKIP_SECONDS

FILE holds 32-bit float stereo frames. From the first sound after SKIP_SECONDS on, every run of exact
zeros longer than 2 ms counts as a gap (a sine through the amp never rests on zero that long)."""
import array
import sys


def main():
    path, rate, skip = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
    raw = open(path, "rb").read()
    data = array.array("f")
    data.frombytes(raw[: len(raw) // 8 * 8])
    left = data[0::2]
    i = int(skip * rate)
    while i < len(left) and left[i] == 0.0:
        i += 1
    start, gaps, run = i, [], 0
    for x in left[start:]:
        if x == 0.0:
            run += 1
        else:
            if run > rate * 0.002:
                gaps.append(run)
            run = 0
    print("  %.1f s recorded after the first sound; gaps over 2 ms: %d, %.0f ms in all, the longest %.0f ms"
          % ((len(left) - start) / rate, len(gaps), 1000.0 * sum(gaps) / rate, 1000.0 * max(gaps, default=0) / rate))


if __name__ == "__main__":
    main()

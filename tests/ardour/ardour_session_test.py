#!/usr/bin/env python3
"""Tubrix.vst3 in a real host: Ardour's headless Lua session host on its dummy backend.

Scans the bundle with Ardour's VST3 scanner in a scratch home folder, builds a session whose track runs
Tubrix on the backend's sine-wave input, rolls, checks the track's meter (not silent, not the input's
level), saves; then gives the saved plug-in state a new design name, reopens the session, rolls again
and checks that the state Ardour saves from the plug-in carries the new name.

usage: ardour_session_test.py --bundle Tubrix.vst3 --work <scratch folder> --lua <ardour-lua>
                              [--scanner <ardour-vst3-scanner>] [--sanitized]
"""
import argparse
import base64
import glob
import os
import re
import shutil
import struct
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SECONDS = 3.0  # the plug-in's start-up settle keeps it silent for at most one second
SILENT_DB = -60.0
DIFFERENT_DB = 1.0


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def run(command, env, timeout):
    print("$ " + " ".join(command), flush=True)
    try:
        done = subprocess.run(command, env=env, timeout=timeout, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True, errors="replace")
    except subprocess.TimeoutExpired as e:
        out = e.stdout.decode(errors="replace") if isinstance(e.stdout, bytes) else (e.stdout or "")
        print(out)
        fail("%s took longer than %d s" % (command[0], timeout))
    print(done.stdout)
    return done


def result_line(output, keys):
    for line in output.splitlines():
        if line.startswith("RESULT "):
            fields = dict(item.split("=", 1) for item in line.split()[1:])
            return {k: float(fields[k]) for k in keys}
    fail("the session script reported no result")


def tubrix_chunk(session_file):
    """The base64 text of Tubrix's saved state in the session file, and the decoded bytes."""
    with open(session_file, encoding="utf-8") as f:
        text = f.read()
    processor = re.search(r'<Processor [^>]*name="Tubrix"[^>]*type="vst3".*?</Processor>', text, re.S)
    if not processor:
        fail("the session holds no Tubrix processor")
    chunk = re.search(r"<chunk>([A-Za-z0-9+/=\s]+)</chunk>", processor.group(0))
    if not chunk:
        fail("the Tubrix processor holds no saved state")
    encoded = chunk.group(1).strip()
    return text, encoded, base64.b64decode(encoded)


def design_name(state):
    """The design name inside the plug-in's state chunk ("ATST", version, length, JSON)."""
    at = state.find(b"ATST")
    if at < 0:
        fail("the saved state holds no Tubrix state chunk")
    version, length = struct.unpack_from("<ii", state, at + 4)
    if version != 1 or length <= 0 or at + 12 + length > len(state):
        fail("the Tubrix state chunk is malformed")
    document = state[at + 12:at + 12 + length].decode("utf-8")
    names = re.findall(r'"design":\{.*?"name":"((?:[^"\\]|\\.)*)"', document)
    if not names:
        fail("the state's design has no name")
    return names[0], at


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bundle", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--lua", required=True)
    parser.add_argument("--scanner", default="/usr/lib/ardour7/ardour-vst3-scanner")
    parser.add_argument("--sanitized", action="store_true", help="the bundle was built with the sanitizers")
    args = parser.parse_args()

    for tool in (args.lua, args.scanner):
        if not (os.path.isfile(tool) and os.access(tool, os.X_OK)):
            fail("%s is missing: install the ardour package (scripts/install.sh)" % tool)
    if not os.path.isfile(os.path.join(args.bundle, "Contents", "x86_64-linux", "Tubrix.so")):
        fail("no built bundle at " + args.bundle)

    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    home = os.path.join(work, "home")
    vst3 = os.path.join(home, ".vst3")
    os.makedirs(vst3)
    bundle = os.path.join(vst3, "Tubrix.vst3")
    shutil.copytree(args.bundle, bundle)
    # Ardour trusts its plug-in index only when the index is newer than the library; a bundle built in
    # the same second as the scan would be passed over. Date the copy a minute back.
    past = time.time() - 60
    for root, dirs, files in os.walk(bundle):
        for entry in dirs + files:
            os.utime(os.path.join(root, entry), (past, past))
    os.utime(bundle, (past, past))

    # Ardour keeps its configuration, caches and plug-in index under the scratch home only.
    env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_") and k not in ("VST3_PATH",)}
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_CACHE_HOME=os.path.join(home, ".cache"), XDG_DATA_HOME=os.path.join(home, ".local", "share"))
    # A sanitizer build of the bundle brings its runtime into a host that was built without it: the
    # runtime then cannot come first, and the host's own leaks are none of ours.
    if args.sanitized:
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0:detect_leaks=0"
    lib_dir = os.path.dirname(args.scanner)
    scan_env = dict(env, LD_LIBRARY_PATH=lib_dir + (":" + env["LD_LIBRARY_PATH"] if env.get("LD_LIBRARY_PATH") else ""))

    scan = run([args.scanner, "-f", "-v", bundle], scan_env, 60)
    if scan.returncode != 0 or "Found Plugin: Tubrix" not in scan.stdout:
        fail("Ardour's VST3 scanner did not accept the bundle")
    if not glob.glob(os.path.join(home, ".cache", "ardour*", "vst", "*.v3i")):
        fail("the scanner wrote no plug-in index")

    sessions = os.path.join(work, "sessions")
    folder = os.path.join(sessions, "tubrix")
    session_file = os.path.join(folder, "tubrix.ardour")
    os.makedirs(sessions)

    first = run([args.lua, os.path.join(HERE, "new_session.lua"), folder, "tubrix", str(SECONDS)], env, 120)
    meters = result_line(first.stdout, ["amp", "dry"])
    if "SAVED" not in first.stdout or not os.path.isfile(session_file):
        fail("the new session was not saved")
    print("meters: Tubrix track %.2f dB, dry track %.2f dB" % (meters["amp"], meters["dry"]))
    if meters["dry"] <= SILENT_DB:
        fail("the dummy backend's input is silent")
    if not meters["amp"] > SILENT_DB:
        fail("the Tubrix track is silent")
    if abs(meters["amp"] - meters["dry"]) < DIFFERENT_DB:
        fail("the Tubrix track plays at the input's level: the plug-in did nothing")

    # Give the saved design a new name of the same length, so that every length in the saved state
    # stays valid, and put it back into the session file.
    text, encoded, state = tubrix_chunk(session_file)
    old_name, _ = design_name(state)
    if not old_name:
        fail("the saved design name is empty")
    new_name = ("Reopened in Ardour " * 8)[:len(old_name)]
    if new_name == old_name:
        new_name = new_name[::-1]
    marker = ('"name":"%s"' % old_name).encode("utf-8")
    changed = state.replace(marker, ('"name":"%s"' % new_name).encode("utf-8"))
    with open(session_file, "w", encoding="utf-8") as f:
        f.write(text.replace(encoded, base64.b64encode(changed).decode("ascii")))
    print("design name in the saved state: %r, changed to %r" % (old_name, new_name))

    second = run([args.lua, os.path.join(HERE, "reopen_session.lua"), folder, "tubrix", str(SECONDS)], env, 120)
    reopened = result_line(second.stdout, ["amp"])
    if "SAVED" not in second.stdout:
        fail("the reopened session was not saved")
    print("meter after reopening: Tubrix track %.2f dB" % reopened["amp"])
    if not reopened["amp"] > SILENT_DB:
        fail("the Tubrix track is silent after reopening")
    _, _, state_again = tubrix_chunk(session_file)
    name_again, _ = design_name(state_again)
    if name_again != new_name:
        fail("the reopened plug-in saved the design %r instead of %r" % (name_again, new_name))
    print("PASS: Tubrix loaded, played and came back with its state")


if __name__ == "__main__":
    main()

# Sourced by the tests: a PulseAudio server of the test's own, in its own runtime folder, with two null
# sinks: "feed" (mono, described as Feed: what a test plays into it is the program's input through its
# monitor) and "out" (stereo, Out: the program's output). ALSA's default device is PulseAudio's plug-in
# while this server runs.
#   start_pulse DIR   sets pulsepid; false when the server did not come up
#   stop_pulse
start_pulse() {
  local dir="$1"
  mkdir -p "$dir/runtime"
  chmod 700 "$dir/runtime"
  export XDG_RUNTIME_DIR="$dir/runtime" PULSE_RUNTIME_PATH="$dir/runtime/pulse" PULSE_STATE_PATH="$dir/state"
  cat >"$dir/default.pa" <<PA
load-module module-native-protocol-unix auth-anonymous=1
load-module module-null-sink sink_name=feed rate=48000 channels=1 sink_properties=device.description=Feed
load-module module-null-sink sink_name=out rate=48000 channels=2 sink_properties=device.description=Out
set-default-sink out
set-default-source feed.monitor
PA
  pulseaudio -n -F "$dir/default.pa" --daemonize=no --exit-idle-time=-1 --system=no --use-pid-file=no \
    --log-target=file:"$dir/pulse.log" --log-level=info >>"$dir/pulse.out" 2>&1 &
  pulsepid=$!
  for _ in $(seq 1 100); do
    pactl info >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}
stop_pulse() {
  if [ -n "${pulsepid:-}" ]; then
    kill -CONT "$pulsepid" 2>/dev/null
    kill "$pulsepid" 2>/dev/null
    wait "$pulsepid" 2>/dev/null
    pulsepid=""
  fi
}

-- ardour-lua new_session.lua <folder> <name> <seconds>
-- A session on the dummy backend's sine-wave input with two input-monitoring mono tracks, "Dry" and "Amp"
-- (Tubrix on "Amp"); rolls, prints both track meters, saves and closes.
local dir, name, seconds = arg[1], arg[2], tonumber(arg[3])

local backend = AudioEngine:set_backend("None (Dummy)", "", "")
assert(backend, "no dummy backend")
backend:set_device_name("Sine Wave")
assert(create_session(dir, name, 48000), "could not create the session")

local function track(trackName, withTubrix)
  local list = Session:new_audio_track(1, 2, nil, 1, trackName, ARDOUR.PresentationInfo.max_order,
                                       ARDOUR.TrackMode.Normal, true)
  local t = list:front()
  t:input():disconnect_all(nil)
  t:input():audio(0):connect("system:capture_1")
  t:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
  if withTubrix then
    local p = ARDOUR.LuaAPI.new_plugin(Session, "Tubrix", ARDOUR.PluginType.VST3, "")
    assert(not p:isnil(), "Tubrix is not among the scanned plug-ins")
    assert(t:add_processor_by_index(p, 0, nil, true), "Tubrix could not be added to the track")
  end
  return t
end

local dry = track("Dry", false)
local amp = track("Amp", true)

Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
local steps = math.floor(seconds * 10)
for i = 1, steps do
  ARDOUR.LuaAPI.usleep(100000)
end
print(string.format("RESULT amp=%.3f dry=%.3f rolled=%d",
                    amp:peak_meter():meter_level(0, ARDOUR.MeterType.MeterPeak),
                    dry:peak_meter():meter_level(0, ARDOUR.MeterType.MeterPeak),
                    Session:transport_sample()))
Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(200000)
assert(Session:save_state("", false, false, false, false, false) == 0, "could not save the session")
print("SAVED")
close_session()

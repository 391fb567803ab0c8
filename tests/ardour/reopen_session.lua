-- ardour-lua reopen_session.lua <folder> <name> <seconds>
-- Reopens the session, rolls, prints the "Amp" track's meter, saves again and closes.
local dir, name, seconds = arg[1], arg[2], tonumber(arg[3])

local backend = AudioEngine:set_backend("None (Dummy)", "", "")
assert(backend, "no dummy backend")
backend:set_device_name("Sine Wave")
assert(load_session(dir, name), "could not load the session")

local amp = Session:route_by_name("Amp")
assert(not amp:isnil(), "the Amp track is missing")
local tubrix = amp:nth_plugin(0)
assert(not tubrix:isnil() and tubrix:name() == "Tubrix", "Tubrix is missing from the Amp track")

Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
local steps = math.floor(seconds * 10)
for i = 1, steps do
  ARDOUR.LuaAPI.usleep(100000)
end
print(string.format("RESULT amp=%.3f rolled=%d", amp:peak_meter():meter_level(0, ARDOUR.MeterType.MeterPeak),
                    Session:transport_sample()))
Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(200000)
assert(Session:save_state("", false, false, false, false, false) == 0, "could not save the session")
print("SAVED")
close_session()

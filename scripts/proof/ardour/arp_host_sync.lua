-- The arpeggiator following Ardour's song position: a session at 90 beats per minute for its first bar
-- and 120 from the second, a MIDI track playing the synthesizer with Host Sync on, 1/8 steps, and two
-- keys pressed off the grid (beat 0.6, held three beats; beat 4.6, held two); 5 s exported. Their steps
-- must start on the grid (beats 1.0 and 5.0), as with the VST3. After the tempo change the bar and the
-- beat in it give the position; the frame at the new tempo would not.
local M = dofile(assert(os.getenv("MORVEL_ARDOUR_LUA_DIR"), "MORVEL_ARDOUR_LUA_DIR is not set") .. "/morvel_session.lua")

-- "<control key>=<value in Ardour's units>" separated by ";"
local edits = assert(os.getenv("MORVEL_ARDOUR_EDITS"), "MORVEL_ARDOUR_EDITS is not set")

if create_session(M.session_dir, M.session_name, M.sample_rate) == nil then
    M.fail("Ardour could not create the session in " .. M.session_dir)
end

local map = Temporal.TempoMap.fetch_writable()
map:set_tempo(Temporal.Tempo(90, 90, 4), Temporal.timepos_t(0))
map:set_tempo(Temporal.Tempo(120, 120, 4), Temporal.timepos_t.from_ticks(Temporal.ticks_per_beat * 4))
Temporal.TempoMap.update(map)

local midi = ARDOUR.DataType("midi")
local audio = ARDOUR.DataType("audio")
local tracks = Session:new_midi_track(ARDOUR.ChanCount(midi, 1), ARDOUR.ChanCount(audio, 2), true,
    M.plugin_info(), nil, nil, 1, M.track_name, ARDOUR.PresentationInfo.max_order,
    ARDOUR.TrackMode.Normal, true, false)
if tracks:empty() then M.fail("Ardour could not add the MIDI track") end
local track = tracks:front():to_track()

local region = track:bounce_range(0, 5 * M.sample_rate, ARDOUR.InterThreadInfo(), track:the_instrument(),
    false, "key", false)
if region:isnil() or region:to_midiregion():isnil() then M.fail("Ardour could not make a MIDI region") end
local model = region:to_midiregion():model()
local notes = model:new_note_diff_command("key")
-- Beats 0.6 and 4.6: 1152 of the 1920 ticks of a beat.
notes:add(ARDOUR.LuaAPI.new_noteptr(1, Temporal.Beats(0, 1152), Temporal.Beats(3, 0), 60, 100))
notes:add(ARDOUR.LuaAPI.new_noteptr(1, Temporal.Beats(4, 1152), Temporal.Beats(2, 0), 60, 100))
model:apply_command(Session, notes)
track:playlist():add_region(region, Temporal.timepos_t(0), 1, false)

local insert = M.instrument_insert()
M.run_engine(0.5)
local controls = M.controls(insert)
for key, value in edits:gmatch("([^;=]+)=([^;]+)") do
    local control = controls[key]
    if not control then M.fail("Ardour shows no control " .. key) end
    control:set_value(tonumber(value), PBD.GroupControlDisposition.NoGroup)
end
M.run_engine(1.0)
M.export("arp")
M.record("#done", "#done", 1)
close_session()
quit()

-- First half of the session check, as a musician would do it in Ardour: a new session with a MIDI
-- track playing the synthesizer and a short phrase, a program chosen from Ardour's preset list, three
-- parameters changed through Ardour's own controls, the session saved, then an export.
local M = dofile(assert(os.getenv("MORVEL_ARDOUR_LUA_DIR"), "MORVEL_ARDOUR_LUA_DIR is not set") .. "/morvel_session.lua")

local program = assert(os.getenv("MORVEL_ARDOUR_PROGRAM"), "MORVEL_ARDOUR_PROGRAM is not set")
-- "<control key>=<value in Ardour's units>" separated by ";"
local edits = assert(os.getenv("MORVEL_ARDOUR_EDITS"), "MORVEL_ARDOUR_EDITS is not set")

if create_session(M.session_dir, M.session_name, M.sample_rate) == nil then
    M.fail("Ardour could not create the session in " .. M.session_dir)
end

local midi = ARDOUR.DataType("midi")
local audio = ARDOUR.DataType("audio")
local tracks = Session:new_midi_track(ARDOUR.ChanCount(midi, 1), ARDOUR.ChanCount(audio, 2), true,
    M.plugin_info(), nil, nil, 1, M.track_name, ARDOUR.PresentationInfo.max_order,
    ARDOUR.TrackMode.Normal, true, false)
if tracks:empty() then M.fail("Ardour could not add the MIDI track") end
local track = tracks:front():to_track()

-- Ardour's Lua interface has no call that makes an empty MIDI region; bouncing the track's (empty)
-- MIDI input, stopping before the instrument, gives one, which then takes the notes.
local region = track:bounce_range(0, 4 * M.sample_rate, ARDOUR.InterThreadInfo(), track:the_instrument(),
    false, "phrase", false)
if region:isnil() or region:to_midiregion():isnil() then M.fail("Ardour could not make a MIDI region") end
local model = region:to_midiregion():model()
local notes = model:new_note_diff_command("phrase")
for beat, note in ipairs({36, 48, 43, 39, 36, 51, 48, 43}) do
    notes:add(ARDOUR.LuaAPI.new_noteptr(1, Temporal.Beats(beat - 1, 0), Temporal.Beats(0, 1280), note, 100))
end
model:apply_command(Session, notes)
track:playlist():add_region(region, Temporal.timepos_t(0), 1, false)

local insert = M.instrument_insert()
local plugin = insert:plugin(0)
M.run_engine(0.5)
M.record_controls("created", insert)

local preset = plugin:preset_by_label(program)
if not preset or not preset.valid then M.fail("Ardour's preset list has no program " .. program) end
if not plugin:load_preset(preset) then M.fail("Ardour could not load the program " .. program) end
M.run_engine(1.0)
M.record_controls("program-chosen", insert)
Session:save_state("program-chosen", false, false, false, false, false)

local controls = M.controls(insert)
for key, value in edits:gmatch("([^;=]+)=([^;]+)") do
    local control = controls[key]
    if not control then M.fail("Ardour shows no control " .. key) end
    control:set_value(tonumber(value), PBD.GroupControlDisposition.NoGroup)
end
M.run_engine(1.0)
M.record_controls("edited", insert)

Session:save_state("", false, false, false, false, false)
M.export("before-reopen")
M.record("#done", "#done", 1)
close_session()
quit()

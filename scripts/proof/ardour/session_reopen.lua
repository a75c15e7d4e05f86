-- Second half of the session check, in a new Ardour process: the saved session opened again, Ardour's
-- own control values read and the session saved under another snapshot name (so the plug-in's state as
-- it then stands is written beside the first) at once and after two seconds, then an export.
local M = dofile(assert(os.getenv("MORVEL_ARDOUR_LUA_DIR"), "MORVEL_ARDOUR_LUA_DIR is not set") .. "/morvel_session.lua")

if load_session(M.session_dir, M.session_name) == nil then
    M.fail("Ardour could not open the session in " .. M.session_dir)
end

local insert = M.instrument_insert()
-- As loaded, before the engine has run, and again after time for anything the plug-in or Ardour does
-- late (a deferred program change), so a late change shows as the difference between the two.
M.record_controls("loaded", insert)
Session:save_state("loaded", false, false, false, false, false)
M.run_engine(2.0)
M.record_controls("reopened", insert)

Session:save_state("reopened", false, false, false, false, false)
M.export("after-reopen")
M.record("#done", "#done", 1)
close_session()
quit()

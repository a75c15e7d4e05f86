-- Shared by the session scripts run in ardour7-lua: finding the synthesizer's insert on the track,
-- Ardour's own control for each parameter, and writing what was read for the checking script.
-- Settings come from the environment (set by ardour_session_check.sh).

local M = {}

M.format = assert(os.getenv("MORVEL_ARDOUR_FORMAT"), "MORVEL_ARDOUR_FORMAT is not set")
M.session_dir = assert(os.getenv("MORVEL_ARDOUR_SESSION_DIR"), "MORVEL_ARDOUR_SESSION_DIR is not set")
M.session_name = "morvel_check"
M.track_name = "Synth"
M.results = assert(os.getenv("MORVEL_ARDOUR_RESULTS"), "MORVEL_ARDOUR_RESULTS is not set")
M.export_dir = os.getenv("MORVEL_ARDOUR_EXPORT_DIR")
M.export_preset = os.getenv("MORVEL_ARDOUR_EXPORT_PRESET")
M.sample_rate = 48000

local lv2_uri = "https://morvel.audio/plugins/morvel-one"
local vst3_uid = "ABCDEF019182FAEB4D72766C4D763031"

function M.fail(message)
    io.stderr:write("ardour session check: " .. message .. "\n")
    os.exit(1)
end

function M.plugin_info()
    local info
    if M.format == "lv2" then
        info = ARDOUR.LuaAPI.new_plugin_info(lv2_uri, ARDOUR.PluginType.LV2)
    else
        info = ARDOUR.LuaAPI.new_plugin_info(vst3_uid, ARDOUR.PluginType.VST3)
    end
    if info:isnil() then
        M.fail("Ardour does not list the " .. M.format .. " plug-in (scan cache, plug-in path?)")
    end
    return info
end

function M.instrument_insert()
    local route = Session:route_by_name(M.track_name)
    if route:isnil() then M.fail("no track named " .. M.track_name) end
    local processor = route:the_instrument()
    if processor:isnil() then M.fail("the track holds no instrument") end
    return processor:to_insert()
end

-- Ardour's control for each of the plug-in's parameters, keyed by what names it: the parameter ID for
-- LV2 (its controls are the plug-in's properties, "property-<plug-in URI>:<ID>"), the parameter's name
-- for VST3. Bypass and Ardour's hidden port controls are left out.
function M.controls(insert)
    local automatable = insert:to_automatable()
    local found = {}
    for parameter in automatable:all_automatable_params():iter() do
        local control = automatable:automation_control(parameter, false)
        if not control:isnil() then
            local name = control:name()
            if M.format == "lv2" then
                local id = name:match("^property%-" .. lv2_uri:gsub("%p", "%%%0") .. ":(.+)$")
                if id then found[id] = control end
            elseif name ~= "hidden" and name ~= "Bypass" then
                found[name] = control
            end
        end
    end
    return found
end

-- Lines "<moment>\t<key>\t<value>" appended to the results file.
function M.record(moment, key, value)
    local file = assert(io.open(M.results, "a"))
    file:write(moment, "\t", key, "\t", tostring(value), "\n")
    file:close()
end

function M.record_controls(moment, insert)
    for key, control in pairs(M.controls(insert)) do
        M.record(moment, key, string.format("%.9g", control:get_value()))
    end
    local preset = insert:plugin(0):last_preset()
    M.record(moment, "#last-preset", preset.valid and preset.label or "")
end

-- Lets the engine run so that the plug-in processes blocks and its own deferred work completes.
function M.run_engine(seconds)
    ARDOUR.LuaAPI.usleep(math.floor(seconds * 1000000))
    if not ARDOUR.LuaAPI.wait_for_process_callback(4, 10000) then M.fail("Ardour's engine does not run") end
end

function M.export(name)
    if not M.export_dir or M.export_dir == "" then return end
    local export = Session:simple_export()
    export:set_name(name)
    export:set_folder(M.export_dir)
    export:set_range(0, 5 * M.sample_rate)
    if not export:set_preset(M.export_preset) then M.fail("Ardour has no export preset " .. M.export_preset) end
    if not export:check_outputs() then M.fail("the master bus has no outputs to export") end
    if not export:run_export() then M.fail("the export of " .. name .. " failed") end
end

return M

-- The probe on an audio track, the engine run for a second, then the value of Ardour's own control for
-- the probe's property, which the probe announces as 7.5 in every block.
if create_session(assert(os.getenv("MORVEL_PROBE_SESSION_DIR")), "probe", 48000) == nil then os.exit(1) end
local tracks = Session:new_audio_track(1, 2, nil, 1, "Probe", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local probe = ARDOUR.LuaAPI.new_plugin(Session, "urn:morvel:lv2-property-probe", ARDOUR.PluginType.LV2, "")
if probe:isnil() then print("probe: Ardour does not list the probe plug-in") os.exit(1) end
tracks:front():add_processor_by_index(probe, 0, nil, true)
ARDOUR.LuaAPI.usleep(1000000)
ARDOUR.LuaAPI.wait_for_process_callback(4, 10000)
local automatable = probe:to_automatable()
for parameter in automatable:all_automatable_params():iter() do
    local control = automatable:automation_control(parameter, false)
    if control:name():match("lv2%-property%-probe#value$") then print("probe: control " .. control:get_value()) end
end
close_session()
quit()

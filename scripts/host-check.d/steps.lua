-- Loads a session (arg 1 folder, arg 2 name) and prints each parameter of the first plug-in of each
-- track as Ardour's controls see it, with the step count Ardour takes from the plug-in.
ARDOUR.config():set_hide_dummy_backend(false)
assert(load_session(arg[1], arg[2]))
for t in Session:get_tracks():iter() do
  local proc = t:nth_plugin(0)
  if not proc:isnil() then
    local plug = proc:to_insert():plugin(0)
    local n = 0
    for j = 0, plug:parameter_count() - 1 do
      if plug:parameter_is_control(j) then
        local _, _, pd = ARDOUR.LuaAPI.plugin_automation(proc, n)
        print(string.format("STEPS n=%d label=%q lower=%g upper=%g toggled=%s int_step=%s enum=%s rangesteps=%g",
          n, plug:parameter_label(j), pd.lower, pd.upper, tostring(pd.toggled), tostring(pd.integer_step),
          tostring(pd.enumeration), pd.rangesteps))
        n = n + 1
      end
    end
    plug = nil
  end
  proc = nil
end
collectgarbage(); collectgarbage()
close_session()

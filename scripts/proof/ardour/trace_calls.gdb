# Used by ardour_session_check.sh with MORVEL_ARDOUR_TRACE=1: prints every call of the processor's
# program and state entry points while Ardour reopens the session, with the calling thread and the host
# frames above it, to show the order in which the host drives the plug-in; and every parameter value
# Ardour writes into the plug-in while it reads a VST3 control.
set pagination off
set confirm off
set breakpoint pending on
set print thread-events off
set print inferior-events off
break MorvelOneAudioProcessor::setCurrentProgram
commands
silent
printf "--- setCurrentProgram(%d) on thread %d\n", $rsi, $_thread
bt 6
continue
end
break MorvelOneAudioProcessor::setStateInformation
commands
silent
printf "--- setStateInformation on thread %d\n", $_thread
bt 6
continue
end
break MorvelOneAudioProcessor::prepareToPlay
commands
silent
printf "--- prepareToPlay on thread %d\n", $_thread
bt 4
continue
end
# Ardour writing its cached value of a VST3 parameter into the plug-in while reading the control.
break juce::AudioProcessorParameter::setValueNotifyingHost if $_any_caller_matches(".*VST3PI::get_parameter", 4)
commands
silent
printf "--- host writes %f into a parameter while reading its control, on thread %d\n", $xmm0.v4_float[0], $_thread
bt 5
continue
end
run

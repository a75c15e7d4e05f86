# Used by ardour_session_check.sh with MORVEL_ARDOUR_TRACE=1: prints every call of the processor's
# program and state entry points while Ardour reopens the session, with the calling thread and the host
# frames above it, to show the order in which the host drives the plug-in.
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
run

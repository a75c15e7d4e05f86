# Each layer's library linked whole into an empty program with only what it declares: a call into a layer
# it may not use (the engine into the parameter table, the presets into the processor, the processor into
# the editor) leaves a symbol undefined and stops the build, whichever object makes it.
set(morvel_empty_main "${PROJECT_BINARY_DIR}/layer-links/EmptyMain.cpp")
file(WRITE "${morvel_empty_main}" "int main() { return 0; }\n")

function(morvel_library_links_alone library)
    add_executable(${library}_links_alone "${morvel_empty_main}")
    target_link_libraries(${library}_links_alone PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>" ${ARGN})
endfunction()

# The engine and the patterns bring no framework build of their own: the engine programs' one.
morvel_library_links_alone(morvel_engine morvel_juce_basics)
morvel_library_links_alone(morvel_patterns morvel_juce_basics)
morvel_library_links_alone(morvel_presets)
morvel_library_links_alone(morvel_processor)
morvel_library_links_alone(morvel_editor)

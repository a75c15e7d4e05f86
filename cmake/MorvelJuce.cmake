# The framework's modules are INTERFACE libraries whose sources compile into whatever links them.
# These helpers keep each module compiled once per final program.

set(MORVEL_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1)

# Headers and definitions of juce_audio_basics without its sources: for the engine library, whose
# consumers bring the compiled module (the plug-in, or morvel_juce_basics for engine-only programs).
add_library(morvel_juce_basics_headers INTERFACE)
target_include_directories(morvel_juce_basics_headers INTERFACE
    $<TARGET_PROPERTY:juce::juce_audio_basics,INTERFACE_INCLUDE_DIRECTORIES>
    $<TARGET_PROPERTY:juce::juce_core,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions(morvel_juce_basics_headers INTERFACE
    $<TARGET_PROPERTY:juce::juce_audio_basics,INTERFACE_COMPILE_DEFINITIONS>
    $<TARGET_PROPERTY:juce::juce_core,INTERFACE_COMPILE_DEFINITIONS>
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    ${MORVEL_JUCE_DEFINITIONS})

# Headers and definitions of the plug-in's framework modules without their sources: for the libraries the
# deliverables are made of (presets, processor, editor). The modules are compiled once, with the
# plug-in's settings, in morvel_plugin_framework (plugin/), which those libraries bring at link time.
add_library(morvel_juce_plugin_headers INTERFACE)
target_include_directories(morvel_juce_plugin_headers INTERFACE
    $<TARGET_PROPERTY:juce::juce_audio_utils,INTERFACE_INCLUDE_DIRECTORIES>
    $<TARGET_PROPERTY:juce::juce_audio_processors,INTERFACE_INCLUDE_DIRECTORIES>
    $<TARGET_PROPERTY:juce::juce_gui_extra,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions(morvel_juce_plugin_headers INTERFACE
    $<TARGET_PROPERTY:juce::juce_audio_utils,INTERFACE_COMPILE_DEFINITIONS>
    $<TARGET_PROPERTY:juce::juce_audio_processors,INTERFACE_COMPILE_DEFINITIONS>
    $<TARGET_PROPERTY:juce::juce_gui_extra,INTERFACE_COMPILE_DEFINITIONS>
    ${MORVEL_JUCE_DEFINITIONS})

# A library of the deliverables: compiled as the plug-in's own sources were (its definitions, the
# framework's recommended flags, hidden symbols), with the framework's headers for its users and the
# compiled framework after it on every link line.
function(morvel_plugin_library target)
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target}
        PUBLIC morvel_juce_plugin_headers
        PRIVATE morvel_plugin_framework morvel_plugin_settings morvel_flags)
    morvel_hide_symbols(${target})
endfunction()

# The plug-ins export their entry points only, as the framework's own shared code does: two plug-ins in
# one host never bind to each other's copy of a class.
function(morvel_hide_symbols target)
    set_target_properties(${target} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN TRUE)
endfunction()

# juce_core + juce_audio_basics compiled once, for engine tests and the engine benchmark.
add_library(morvel_juce_basics STATIC)
target_link_libraries(morvel_juce_basics
    PRIVATE juce::juce_audio_basics juce::juce_recommended_config_flags
    PUBLIC morvel_juce_basics_headers)
target_compile_definitions(morvel_juce_basics PRIVATE ${MORVEL_JUCE_DEFINITIONS})
target_link_libraries(morvel_juce_basics PUBLIC Threads::Threads ${CMAKE_DL_LIBS})
find_package(Threads REQUIRED)

# Programs that host plug-ins compile the framework's bundled LV2 libraries, whose C sources trip GCC 12
# warnings that are not ours to fix. Call from the folder that defines such a program.
function(morvel_quiet_framework_lv2_sources)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        return()
    endif()
    set_source_files_properties(
        ${JUCE_MODULES_DIR}/juce_audio_processors/juce_audio_processors_lv2_libs.cpp
        DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
        PROPERTIES COMPILE_OPTIONS "-Wno-maybe-uninitialized;-Wno-format-overflow")
endfunction()

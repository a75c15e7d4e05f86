# Compiler settings shared by every target of the project (not by the framework's own sources).
option(MORVEL_WERROR "Treat warnings in the project's own code as errors" ON)

add_library(morvel_flags INTERFACE)
target_compile_options(morvel_flags INTERFACE
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wunused -Woverloaded-virtual
    # Exact figures depend on IEEE arithmetic: never fast-math, never fused multiply-add.
    -fno-fast-math -ffp-contract=off)
if(MORVEL_WERROR)
    target_compile_options(morvel_flags INTERFACE -Werror)
endif()
target_compile_features(morvel_flags INTERFACE cxx_std_17)

# Strict floating point for the framework sources as well; baseline x86-64 (no -march).
add_compile_options(-ffp-contract=off)
# GCC 12 misreads the framework's listener iterators; the framework's own code, not ours.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-dangling-pointer)
endif()

# The framework's Debug flags force -O0 on everything that links it; a Debug build that must run the
# audio tests in CI time (the sanitizer build) names a light optimisation here instead. Assertions stay on.
set(MORVEL_DEBUG_OPTIMIZATION "" CACHE STRING "Optimisation for Debug builds in place of the framework's -O0, e.g. -O1")
if(MORVEL_DEBUG_OPTIMIZATION)
    set_property(TARGET juce_recommended_config_flags PROPERTY INTERFACE_COMPILE_OPTIONS
        $<$<CONFIG:Debug>:-g1 ${MORVEL_DEBUG_OPTIMIZATION}> $<$<CONFIG:Release>:-O3>)
endif()

# Targets that link morvel_flags also compile framework modules (the plug-in, the asset generator): their
# warnings stay visible there but never stop the build, so another compiler release cannot break it.
function(morvel_framework_warnings_are_not_errors)
    file(GLOB framework_sources ${JUCE_MODULES_DIR}/*/*.cpp)
    set_property(SOURCE ${framework_sources}
        DIRECTORY ${PROJECT_SOURCE_DIR}/plugin ${PROJECT_SOURCE_DIR}/tools/assetgen
        APPEND PROPERTY COMPILE_OPTIONS -Wno-error)
endfunction()
if(MORVEL_WERROR)
    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL morvel_framework_warnings_are_not_errors)
endif()

# Release builds of the deliverables: libc's buffer checks, and every symbol bound at load so that the
# relocation tables can be made read-only. Neither changes a computed sample. Not in the sanitizer
# builds, whose run-times replace the same libc functions.
if(NOT MORVEL_SANITIZE)
    add_compile_definitions($<$<CONFIG:Release>:_FORTIFY_SOURCE=2>)
    add_link_options($<$<CONFIG:Release>:LINKER:-z,now>)
endif()

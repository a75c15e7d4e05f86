# Compiler settings shared by every target of the project (not by the framework's own sources).
add_library(morvel_flags INTERFACE)
target_compile_options(morvel_flags INTERFACE
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wunused -Woverloaded-virtual
    # Exact figures depend on IEEE arithmetic: never fast-math, never fused multiply-add.
    -fno-fast-math -ffp-contract=off)
target_compile_features(morvel_flags INTERFACE cxx_std_17)

# Strict floating point for the framework sources as well; baseline x86-64 (no -march).
add_compile_options(-ffp-contract=off)
# GCC 12 misreads the framework's listener iterators; the framework's own code, not ours.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-dangling-pointer)
endif()

# The AVX2 sources must define nothing outside themselves but their entry points: an inline function or
# template they share with baseline code (a float kernel, a std:: helper) would be emitted there with AVX2
# instructions, and the linker may keep that copy for the whole program, which then faults on a
# processor without AVX2. Usage: cmake -DNM=<nm> -DOBJECTS=<list of object files> -P Avx2ObjectsTest.cmake
set(checked 0)
foreach(object IN LISTS OBJECTS)
    if(NOT object MATCHES "Avx2\\.cpp\\.o$")
        continue()
    endif()
    math(EXPR checked "${checked} + 1")
    execute_process(COMMAND "${NM}" --defined-only --extern-only -C "${object}"
        OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${NM} failed on ${object}")
    endif()
    string(REPLACE "\n" ";" lines "${symbols}")
    foreach(line IN LISTS lines)
        # The entry point, and the exception personality reference every C++ object carries.
        if(line STREQUAL "" OR line MATCHES " T morvel::process[A-Za-z]+Avx2\\(" OR line MATCHES "DW\\.ref\\.__gxx_personality_v0$")
            continue()
        endif()
        message(FATAL_ERROR "${object} defines a symbol other code may share: ${line}")
    endforeach()
endforeach()
if(checked EQUAL 0)
    message(FATAL_ERROR "no AVX2 object among: ${OBJECTS}")
endif()
message(STATUS "${checked} AVX2 objects define only their entry points")

# Helpers shared by every folder's CMakeLists.txt.
include_guard(GLOBAL)

# The device's internal headers ("device/root.h", "device/channel.h", ...) are offered only to the
# folders that make up or test the device: platform/, device/, tests/, bench/ and fuzz/ call this
# once at their top. The program's folders (accounting/, store/, screens/, app/) see the public
# platform headers of platform/include alone, so program code cannot reach into the device.
macro(device_internal_headers)
  include_directories(${PROJECT_SOURCE_DIR}/platform/internal)
endmacro()

# quorvel_add_gtest(NAME SOURCES... LIBS ...)
# One GoogleTest executable, its cases registered with CTest one by one.
function(quorvel_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()

# quorvel_add_bench(NAME SOURCES... LIBS ...)
function(quorvel_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

include(GoogleTest)
include(${CMAKE_CURRENT_LIST_DIR}/DeviceProgram.cmake)

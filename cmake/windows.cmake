# The Windows build (cross-compiled with cmake/mingw-w64-x86_64.cmake; see
# scripts/build-windows.sh): the game, the headless runner and the tests.
# The assets come from the Linux generator's output (the same bytes on every
# system), the score server, the fuzzers and the benchmark stay on Linux.
set(GRIMVALE_LINUX_GAME_DIR "" CACHE PATH "A Linux build's game folder (bin/) holding the generated assets")
set(GRIMVALE_WINDOWS_ICON "" CACHE FILEPATH "The game's icon (.ico) for the executable")

# One file to copy: the C and C++ runtimes and the thread library linked in.
foreach(program grimvale grimvale-headless)
  target_link_options(${program} PRIVATE -static)
endforeach()
# The game is a windowed program: no console window of its own opens.
set_target_properties(grimvale PROPERTIES WIN32_EXECUTABLE ON)
if(GRIMVALE_WINDOWS_ICON)
  configure_file(${CMAKE_SOURCE_DIR}/dist/windows/grimvale.rc.in ${CMAKE_BINARY_DIR}/grimvale.rc @ONLY)
  target_sources(grimvale PRIVATE ${CMAKE_BINARY_DIR}/grimvale.rc)
endif()

if(GRIMVALE_LINUX_GAME_DIR)
  add_custom_target(assets ALL
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${GRIMVALE_LINUX_GAME_DIR}/data ${GRIMVALE_GAME_DIR}/data
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${GRIMVALE_LINUX_GAME_DIR}/sound ${GRIMVALE_GAME_DIR}/sound
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${GRIMVALE_LINUX_GAME_DIR}/wdata ${GRIMVALE_GAME_DIR}/wdata
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${GRIMVALE_LINUX_GAME_DIR}/en ${GRIMVALE_GAME_DIR}/en
    COMMENT "Copying the generated assets")
endif()

if(GRIMVALE_BUILD_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  # The tests that need no POSIX call, no score server and no asset generator.
  file(GLOB_RECURSE GRIMVALE_WINDOWS_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*.cpp)
  list(FILTER GRIMVALE_WINDOWS_TEST_SOURCES EXCLUDE REGEX ".*/tests/(tools|server|e2e|fuzz)/.*")
  # The relaunch that replaces the process in place is the POSIX one.
  list(FILTER GRIMVALE_WINDOWS_TEST_SOURCES EXCLUDE REGEX ".*/tests/engine/(exec_relaunch_test|exec_probe/).*")
  # The upload scheme's test decodes with the score server's own reader.
  list(FILTER GRIMVALE_WINDOWS_TEST_SOURCES EXCLUDE REGEX ".*/tests/online/score_scheme_test\\.cpp$")
  foreach(source ${GRIMVALE_WINDOWS_TEST_SOURCES})
    file(READ ${source} text)
    # POSIX calls, and the HTTP test servers standing in for the score server.
    if(text MATCHES "#include <(unistd|sys/|fcntl|signal|spawn|pwd|httplib)" OR text MATCHES "include \"(tests/)?[a-z/]*(relaunch_fixture|file_permissions|menu_fixture|server_fixture)\\.h\"")
      list(REMOVE_ITEM GRIMVALE_WINDOWS_TEST_SOURCES ${source})
    endif()
  endforeach()
  add_executable(grimvale_tests ${GRIMVALE_WINDOWS_TEST_SOURCES})
  target_compile_options(grimvale_tests PRIVATE ${GRIMVALE_WARNINGS})
  target_compile_definitions(grimvale_tests PRIVATE
    GRIMVALE_GAME_DIR="${GRIMVALE_GAME_DIR}"
    GRIMVALE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    GRIMVALE_CMAKE_COMMAND="${CMAKE_COMMAND}")
  # The music test drives libxmp directly, beside the engine.
  target_link_libraries(grimvale_tests PRIVATE grimvale_game PkgConfig::XMP GTest::gtest GTest::gtest_main)
  target_link_options(grimvale_tests PRIVATE -static)
  if(TARGET assets)
    add_dependencies(grimvale_tests assets)
  endif()
  # One entry for the whole binary: under Wine each process start costs
  # seconds, the cases themselves a fraction of one.
  add_test(NAME grimvale_tests COMMAND grimvale_tests)
endif()

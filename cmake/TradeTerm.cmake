# Build helpers shared by every folder.

# tt_glob_tests([QT_APP] [MAIN lib] LIBS lib...): one GoogleTest executable per *.cpp in the
# calling folder, named after the folder and the file, registered with CTest. QT_APP gives the
# tests a main that creates a QApplication (offscreen under CTest), MAIN a main of their own
# (tt_ui_test_main: the terminal's application object); otherwise gtest's own main.
function(tt_glob_tests)
  cmake_parse_arguments(ARG "QT_APP" "MAIN" "LIBS" ${ARGN})
  if(ARG_MAIN)
    set(main_lib ${ARG_MAIN})
  elseif(ARG_QT_APP)
    set(main_lib tt_qt_test_main)
  else()
    set(main_lib GTest::gtest_main)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" prefix "${rel}")
  foreach(src IN LISTS sources)
    get_filename_component(stem ${src} NAME_WE)
    set(target test_${prefix}_${stem})
    add_executable(${target} ${src})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} tt_test_support ${main_lib} GTest::gtest GTest::gmock
                                            Threads::Threads)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
  endforeach()
endfunction()

# tt_shot_tests(LIBS lib...): screenshot tests of windows a user looks at. One GoogleTest
# executable per *.cpp in the calling folder (the terminal's application object as main),
# each registered as one CTest test that runs on a virtual X display (xvfb-run -a) with the X
# platform, labelled ui_shot. The PNGs go to screenshots/ in the build folder; the tests find
# it in TT_SCREENSHOT_DIR.
function(tt_shot_tests)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" prefix "${rel}")
  set(shots ${CMAKE_BINARY_DIR}/screenshots)
  foreach(src IN LISTS sources)
    get_filename_component(stem ${src} NAME_WE)
    set(target test_${prefix}_${stem})
    add_executable(${target} ${src})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} tt_test_support tt_ui_test_main GTest::gtest
                                            GTest::gmock Threads::Threads)
    target_compile_definitions(${target} PRIVATE TT_SCREENSHOT_DIR="${shots}")
    add_test(NAME ${target} COMMAND xvfb-run -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:${target}>)
    # The X libraries read their strings with strndup over unterminated buffers, which the
    # strict string checks of the test command take for overflows; their own leaks are
    # suppressed.
    set_tests_properties(${target} PROPERTIES LABELS ui_shot TIMEOUT 300
      ENVIRONMENT
        "QT_QPA_PLATFORM=xcb;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan-window-system.supp"
      ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::strict_string_checks=0")
  endforeach()
endfunction()

# tt_glob_benches(LIBS lib...): one Google Benchmark executable per *.cpp in the calling folder.
function(tt_glob_benches)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/bench ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" prefix "${rel}")
  foreach(src IN LISTS sources)
    get_filename_component(stem ${src} NAME_WE)
    set(target bench_${prefix}_${stem})
    add_executable(${target} ${src})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} benchmark::benchmark_main Threads::Threads)
  endforeach()
endfunction()

# tt_add_leaf_dirs(): adds every subfolder below the calling folder that has a CMakeLists.txt.
# Only leaf folders carry one, so none is added twice.
function(tt_add_leaf_dirs)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(file IN LISTS lists)
    get_filename_component(dir ${file} DIRECTORY)
    add_subdirectory(${dir})
  endforeach()
endfunction()

# One folder for the files of a ctest run (tools/test_run_folder.sh): a test
# that runs first makes it, every test gets HOME, the XDG folders and TMPDIR
# inside it, and a test that runs after all the others fails when they left
# anything there, then removes it. ctest -R brings the two along.
set(ZX_TEST_RUN_LINK ${CMAKE_BINARY_DIR}/test-run)

# The two ends of the run; called once, in tests/.
function(zx_add_test_run_ends)
  add_test(NAME test_run_start COMMAND ${CMAKE_SOURCE_DIR}/tools/test_run_folder.sh start ${ZX_TEST_RUN_LINK})
  add_test(NAME test_run_end COMMAND ${CMAKE_SOURCE_DIR}/tools/test_run_folder.sh end ${ZX_TEST_RUN_LINK})
  set_tests_properties(test_run_start PROPERTIES FIXTURES_SETUP zx_test_run TIMEOUT 600)
  set_tests_properties(test_run_end PROPERTIES FIXTURES_CLEANUP zx_test_run TIMEOUT 600)
endfunction()

# Every test of the calling folder keeps its files in the run's folder; call
# at the end of the folder's CMakeLists.txt.
function(zx_use_test_run)
  get_property(_tests DIRECTORY PROPERTY TESTS)
  set(_run ${ZX_TEST_RUN_LINK})
  foreach(t ${_tests})
    if(t MATCHES "^test_run_(start|end)$")
      continue()
    endif()
    set_property(TEST ${t} APPEND PROPERTY ENVIRONMENT
      "HOME=${_run}/home" "XDG_CONFIG_HOME=${_run}/home/.config" "XDG_CACHE_HOME=${_run}/home/.cache"
      "XDG_DATA_HOME=${_run}/home/.local/share" "XDG_STATE_HOME=${_run}/home/.local/state"
      "XDG_RUNTIME_DIR=${_run}/run" "TMPDIR=${_run}/tmp")
    set_property(TEST ${t} APPEND PROPERTY FIXTURES_REQUIRED zx_test_run)
  endforeach()
endfunction()

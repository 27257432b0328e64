# Tests run headless with a private runtime folder, or Qt warns on every start.
set(VANTREL_TEST_RUNTIME_DIR "${CMAKE_BINARY_DIR}/xdg-runtime")
file(MAKE_DIRECTORY "${VANTREL_TEST_RUNTIME_DIR}")
file(CHMOD "${VANTREL_TEST_RUNTIME_DIR}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# vantrel_add_test(NAME SOURCES src... LIBS lib... [TIMEOUT s])
function(vantrel_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  if(VANTREL_SANITIZE)
    # Sanitized code runs several times slower; the limit is there to catch hangs.
    math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 4")
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${VANTREL_TEST_RUNTIME_DIR};VANTREL_BUILD_DIR=${CMAKE_BINARY_DIR};METERSIM=$<TARGET_FILE:metersim>;QT_LOGGING_RULES=qt.qpa.*=false")
endfunction()

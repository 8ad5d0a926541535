# vt_add_library(NAME SOURCES ... LIBS ...): a static model library of the program.
function(vt_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# vt_add_qtest(NAME SOURCES ... LIBS ... [LABELS ...]): one Qt Test executable and its CTest entry.
# Tests run headless and find the built database templates through VORTANA_TEMPLATE_DIR.
function(vt_add_qtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(${name} PRIVATE
        VT_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        VT_FIXTURE_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VORTANA_TEMPLATE_DIR=${CMAKE_BINARY_DIR}/bin/templates;LC_ALL=C.UTF-8"
        LABELS "${ARG_LABELS}")
    if(TARGET vt_templates)
        add_dependencies(${name} vt_templates)
    endif()
endfunction()

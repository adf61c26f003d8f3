# tidewick_library(NAME DIR [QT] [RECURSE] [EXCLUDE FILE...] [DEPS ...] [DEFINITIONS ...]):
# one static library from the sources of one folder (with RECURSE, of its
# sub-folders too), so that adding a file needs no CMake edit. A folder without
# sources yet gives an interface library, so every tool folder can be named here
# before its first file exists.
function(tidewick_library name dir)
    cmake_parse_arguments(ARG "QT;RECURSE" "" "DEPS;DEFINITIONS;EXCLUDE" ${ARGN})
    if(ARG_RECURSE)
        file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
        file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${dir}/*.h)
        file(GLOB_RECURSE resources CONFIGURE_DEPENDS ${dir}/*.qrc)
    else()
        file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
        file(GLOB headers CONFIGURE_DEPENDS ${dir}/*.h)
        file(GLOB resources CONFIGURE_DEPENDS ${dir}/*.qrc)
    endif()
    foreach(excluded ${ARG_EXCLUDE})
        list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${excluded})
    endforeach()
    if(NOT sources)
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
        return()
    endif()
    add_library(${name} STATIC ${sources} ${headers} ${resources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
    if(ARG_QT)
        set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
    endif()
endfunction()

# tidewick_gtest(NAME DIR [NO_SUPPORT] [DEPS ...]): one GoogleTest executable from
# the test sources of one folder, its cases registered with CTest under their
# plain names. NO_SUPPORT leaves out the shared fixtures (for the layers below
# the machine).
function(tidewick_gtest name dir)
    cmake_parse_arguments(ARG "NO_SUPPORT" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    if(NOT ARG_NO_SUPPORT)
        target_link_libraries(${name} PRIVATE tidewick_testsupport)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE
        TIDEWICK_FIXTURE_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
    # NO_PRETTY_VALUES: parameterised cases are named by index, not by a dump of
    # their parameter's bytes, so test names stay the same from build to build.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
        PROPERTIES ENVIRONMENT "${TIDEWICK_TEST_ENV}")
endfunction()

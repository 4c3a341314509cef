# zx_add_com_library(<target> OUTPUT_NAME <name> SOURCES <files...> [LIBRARIES <libs...>])
# Builds a component library: a shared library that the program loads by
# class id and never links. The component runtime and the text helpers it
# needs are compiled into it; only its Dll* entry points are exported.
set(ZX_COM_DIR ${CMAKE_CURRENT_LIST_DIR})
set(ZX_COM_RUNTIME_SOURCES
    ${ZX_COM_DIR}/com.cpp ${ZX_COM_DIR}/server.cpp ${ZX_COM_DIR}/registry.cpp
    ${ZX_COM_DIR}/../inifile.cpp ${ZX_COM_DIR}/../ansi.cpp)

function(zx_add_com_library target)
  cmake_parse_arguments(A "" "OUTPUT_NAME" "SOURCES;LIBRARIES" ${ARGN})
  add_library(${target} SHARED ${A_SOURCES} ${ZX_COM_RUNTIME_SOURCES})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${A_OUTPUT_NAME}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    POSITION_INDEPENDENT_CODE ON
    AUTOMOC ON)
  # Unique symbols would keep the library in memory after dlclose.
  target_compile_options(${target} PRIVATE -fno-gnu-unique)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE Qt6::Core Iconv::Iconv ${CMAKE_DL_LIBS} ${A_LIBRARIES})
  target_link_options(${target} PRIVATE -Wl,--no-undefined)
endfunction()

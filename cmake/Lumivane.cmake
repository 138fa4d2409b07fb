# One static library per source folder, named after the folder; every .cpp in it is built.
function(lumivane_library name)
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${_sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets Qt6::PrintSupport
                                       Qt6::Network Qt6::Concurrent)
endfunction()

# Every tst_*.cpp of a test folder is one Qt Test program run by ctest on the offscreen platform.
# A folder may name the libraries its tests need (default: the whole program), and leave out the
# tests named in LUMIVANE_TESTS_LEFT_OUT, which cannot hold on this build.
function(lumivane_tests)
  set(_libs ${ARGN})
  if(NOT _libs)
    set(_libs lumivane_core)
  endif()
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  get_filename_component(_folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  foreach(_src ${_tests})
    get_filename_component(_name ${_src} NAME_WE)
    if(_name IN_LIST LUMIVANE_TESTS_LEFT_OUT)
      continue()
    endif()
    set(_target ${_folder}_${_name})
    add_executable(${_target} ${_src})
    target_link_libraries(${_target} PRIVATE ${_libs} lumivane_testsupport Qt6::Test)
    add_test(NAME ${_target} COMMAND ${_target})
    set_tests_properties(${_target} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LUMIVANE_RESOURCES=${PROJECT_SOURCE_DIR}/resources/Resources"
      TIMEOUT 300)
  endforeach()
endfunction()

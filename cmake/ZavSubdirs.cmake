# Adds every sub-folder of the current source folder that has a CMakeLists.txt, so each
# area (a test program, a benchmark, a stand-in DLL) is picked up without editing its parent.
function(zav_add_subdirectories)
  file(GLOB _subdirs CONFIGURE_DEPENDS LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(dir ${_subdirs})
    if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

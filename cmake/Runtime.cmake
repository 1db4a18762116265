# Copies the mingw runtime DLLs (libstdc++, libgcc, winpthread) into bin/ once.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE _stdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libgcc_s_dw2-1.dll
                OUTPUT_VARIABLE _gcc OUTPUT_STRIP_TRAILING_WHITESPACE)
find_file(_winpthread libwinpthread-1.dll PATHS /usr/i686-w64-mingw32/lib NO_CMAKE_FIND_ROOT_PATH)
set(ZAV_RUNTIME_DLLS ${_stdcxx} ${_gcc} ${_winpthread})
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
foreach(dll ${ZAV_RUNTIME_DLLS})
  if(EXISTS ${dll})
    file(COPY ${dll} DESTINATION ${CMAKE_BINARY_DIR}/bin)
  endif()
endforeach()

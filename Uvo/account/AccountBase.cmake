# The account base class, compiled from this one source into every protocol plug-in.
#   zav_use_account_base(target [MODULE])
# MODULE also adds what a plug-in DLL needs and a test program gets from the core library:
# the plug-in's entry point and the members of the connection settings record.
function(zav_use_account_base target)
  set(ZAV_ACCOUNT_BASE_DIR ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  target_sources(${target} PRIVATE ${ZAV_ACCOUNT_BASE_DIR}/AccountBase.cpp)
  if("MODULE" IN_LIST ARGN)
    target_sources(${target} PRIVATE ${ZAV_ACCOUNT_BASE_DIR}/PluginModule.cpp
                   ${CMAKE_SOURCE_DIR}/Zav/core/ConnectionSettings.cpp)
  endif()
  target_include_directories(${target} PRIVATE ${ZAV_ACCOUNT_BASE_DIR} ${CMAKE_SOURCE_DIR}/Zav/core)
  target_link_libraries(${target} PRIVATE ZavCommon)
endfunction()

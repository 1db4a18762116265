# Lays out the program's folder as the device has it (run with -P):
# BIN (built executables and DLLs), DATA (generated packs), TREE (the folder).
foreach(dir Skins Alerts Smilies Langs Protos History)
  file(MAKE_DIRECTORY ${TREE}/${dir})
endforeach()
file(GLOB _top ${BIN}/ZavCommon.dll ${BIN}/Zav.exe ${BIN}/libstdc++-6.dll ${BIN}/libgcc_s_dw2-1.dll
     ${BIN}/libwinpthread-1.dll)
foreach(f ${_top})
  file(COPY ${f} DESTINATION ${TREE})
endforeach()
file(GLOB _langs ${BIN}/Zav_*.dll)
foreach(f ${_langs})
  file(COPY ${f} DESTINATION ${TREE}/Langs)
endforeach()
file(COPY "${DATA}/Skins/Zav PDA skin" DESTINATION ${TREE}/Skins)
file(COPY "${DATA}/Alerts/Zav PDA alerts" DESTINATION ${TREE}/Alerts)

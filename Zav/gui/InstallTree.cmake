# Lays out the program's folder as the device has it (run with -P):
# TOP and LANGS ("|"-separated files), BIN (the runtime DLLs), DATA (the generated
# packs), TREE (the folder).
foreach(dir Skins Alerts Smilies Langs Protos History)
  file(MAKE_DIRECTORY ${TREE}/${dir})
endforeach()
string(REPLACE "|" ";" TOP "${TOP}")
string(REPLACE "|" ";" LANGS "${LANGS}")
file(GLOB _runtime ${BIN}/libstdc++-6.dll ${BIN}/libgcc_s_dw2-1.dll ${BIN}/libwinpthread-1.dll)
foreach(f ${TOP} ${_runtime})
  file(COPY ${f} DESTINATION ${TREE})
endforeach()
foreach(f ${LANGS})
  file(COPY ${f} DESTINATION ${TREE}/Langs)
endforeach()
file(COPY "${DATA}/Skins/Zav PDA skin" DESTINATION ${TREE}/Skins)
file(COPY "${DATA}/Alerts/Zav PDA alerts" DESTINATION ${TREE}/Alerts)

# The program's folder holds each language pack where its controller looks: the program's
# in "Langs", each plug-in's beside the plug-in (run with -P, TREE set).
foreach(pair "Langs/Zav_Russian.dll" "Protos/Uvo/Uvo_Russian.dll=Protos/Uvo/Uvo.dll"
             "Protos/Jabber/Gox_Russian.dll=Protos/Jabber/Jabber.dll")
  string(REPLACE "=" ";" files "${pair}")
  foreach(file ${files})
    if(NOT EXISTS "${TREE}/${file}")
      message(FATAL_ERROR "${TREE}/${file} is missing")
    endif()
  endforeach()
endforeach()

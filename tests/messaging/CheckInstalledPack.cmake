# The program folder holds the default smiley pack: its code list and one GIF per line.
# Run with -DPACK=<folder>.
if(NOT EXISTS "${PACK}/_define.ini")
  message(FATAL_ERROR "no _define.ini in ${PACK}")
endif()
file(GLOB gifs "${PACK}/*.gif")
list(LENGTH gifs count)
file(STRINGS "${PACK}/_define.ini" lines)
list(LENGTH lines line_count)
if(count LESS 20 OR count GREATER 30 OR NOT count EQUAL line_count)
  message(FATAL_ERROR "${count} GIFs for ${line_count} code lines in ${PACK}")
endif()

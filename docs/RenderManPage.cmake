# cmake -DCMARK=... -DGZIP=... -DSOURCE=<command-line.md> -DHEADER=<kavelo.1.in> -DOUTPUT=<kavelo.1.gz> -DVERSION=x.y.z -P RenderManPage.cmake
# The manual page: its own name and synopsis, then the guide's command line
# chapter without its title and pictures; links to other chapters become text.
file(READ "${SOURCE}" text)
string(REGEX REPLACE "^# [^\n]*\n" "" text "${text}")
# the chapter's parts are the page's sections
string(REGEX REPLACE "\n## " "\n# " text "${text}")
string(REGEX REPLACE "\n### " "\n## " text "${text}")
# in capitals, as manual pages name their sections
string(REGEX MATCHALL "\n# [^\n]*" sections "${text}")
foreach(section IN LISTS sections)
  string(TOUPPER "${section}" upper)
  string(REPLACE "${section}" "${upper}" text "${text}")
endforeach()
string(REGEX REPLACE "!\\[[^]]*\\]\\([^)]*\\)" "" text "${text}")
string(REGEX REPLACE "\\[([^]]*)\\]\\([^)]*\\)" "\\1" text "${text}")
get_filename_component(folder "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
file(WRITE "${folder}/kavelo.1.md" "${text}")
execute_process(COMMAND "${CMARK}" -e table --to man "${folder}/kavelo.1.md" OUTPUT_VARIABLE body RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmark failed on ${SOURCE}")
endif()
configure_file("${HEADER}" "${folder}/kavelo.1" @ONLY)
file(APPEND "${folder}/kavelo.1" "${body}")
execute_process(COMMAND "${GZIP}" -9n -c "${folder}/kavelo.1" OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${folder}/kavelo.1")
endif()

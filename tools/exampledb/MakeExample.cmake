# cmake -DCREATEDB=... -DDDL=... -DDATA=... -DDATABASE=... -DINI=... -DROOT=... -P MakeExample.cmake
# Makes what is missing of the example set-up; never replaces an existing database or ini file.
file(MAKE_DIRECTORY "${ROOT}/PelkaProjects/Example/KAVELO")

if(NOT EXISTS "${DATABASE}")
  set(partial "${DATABASE}.partial")
  file(REMOVE "${partial}")
  execute_process(COMMAND "${CREATEDB}" "${partial}" "${DDL}" "${DATA}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    file(REMOVE "${partial}")
    message(FATAL_ERROR "Could not create the example database ${DATABASE}")
  endif()
  file(RENAME "${partial}" "${DATABASE}")
  message(STATUS "Example database: ${DATABASE}")
endif()

if(NOT EXISTS "${INI}")
  get_filename_component(name "${DATABASE}" NAME)
  get_filename_component(folder "${DATABASE}" DIRECTORY)
  file(WRITE "${INI}" "[Database]\nDatabaseName=${name}\nPath=${folder}/\n\n[Paths]\nDriveRoot=${ROOT}/\n")
  message(STATUS "Ini file: ${INI}")
endif()

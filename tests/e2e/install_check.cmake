# Installs the build under a fresh prefix and plays a short headless run with the installed binary,
# from a folder outside the source tree: cmake -DBUILD=... -DPREFIX=... -P install_check.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed (${rc}):\n${err}")
endif()
foreach(f bin/redline share/redline/deploy.json share/redline/CarsData.json share/redline/Cars.json
          share/redline/Levels.json
          share/redline/defaultServerData.txt share/applications/redline.desktop
          share/icons/hicolor/256x256/apps/redline.png)
  if(NOT EXISTS "${PREFIX}/${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
file(GLOB_RECURSE sources "${PREFIX}/share/redline/*.cpp" "${PREFIX}/share/redline/*.h")
if(sources)
  message(FATAL_ERROR "sources installed as data: ${sources}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=REDLINE_CONTENT_DIR
                        "${PREFIX}/bin/redline" --headless --until 2 --data-dir "${PREFIX}/data" --trace -
                WORKING_DIRECTORY "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed game exited ${rc}:\n${err}")
endif()
if(NOT out MATCHES "\"ev\":\"scene\"")
  message(FATAL_ERROR "the installed game loaded no scene:\n${out}\n${err}")
endif()

# Fails when a source below the window throws or catches: the core and the layers under
# the window give errors as values (Result), and only the window turns them into the
# exceptions its error box shows.
#   cmake -DSOURCE_DIR=<source tree> -P CheckNoThrow.cmake
set(found "")
foreach(folder util list settings fetch app/platform cli)
    file(GLOB_RECURSE sources ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
    foreach(source IN LISTS sources)
        file(STRINGS ${source} lines REGEX "(^|[^A-Za-z0-9_])(throw|try|catch)([^A-Za-z0-9_]|$)")
        foreach(line IN LISTS lines)
            # Words in string literals and comments do not count ("--catch-up").
            string(REGEX REPLACE "\"([^\"\\\\]|\\\\.)*\"" "\"\"" code "${line}")
            string(REGEX REPLACE "//.*" "" code "${code}")
            if(code MATCHES "(^|[^A-Za-z0-9_])(throw|try|catch)([^A-Za-z0-9_]|$)")
                file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
                string(APPEND found "${name}: ${line}\n")
            endif()
        endforeach()
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "exceptions below the window:\n${found}")
endif()

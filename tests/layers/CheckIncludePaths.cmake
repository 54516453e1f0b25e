# Fails when a source of a layer has an include that climbs out of its folder ("..") or
# names an absolute path: those are found without the include folders that keep the
# layers apart.
#   cmake -DSOURCE_DIR=<source tree> -P CheckIncludePaths.cmake
set(found "")
foreach(folder util list settings fetch app about cli)
    file(GLOB_RECURSE sources ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
    foreach(source IN LISTS sources)
        file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
        foreach(line IN LISTS includes)
            if(line MATCHES "[\"<](/|[^\">]*\\.\\./)" OR line MATCHES "[\"<]\\.\\.[\">]")
                file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
                string(APPEND found "${name}: ${line}\n")
            endif()
        endforeach()
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "includes outside the layers' include folders:\n${found}")
endif()

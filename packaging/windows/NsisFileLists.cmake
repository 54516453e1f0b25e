# Writes the installer's file lists from a staged install of the program (the zip's
# install rules, `cmake --install --component windows`), so that the installer carries
# exactly what the zip does and its uninstaller removes exactly that:
#   cmake -DSTAGE=<folder> -DINSTALL_NSH=<file> -DUNINSTALL_NSH=<file> -P NsisFileLists.cmake
# INSTALL_NSH: SetOutPath and File for every file, and QUORVIN_SIZE_KB, their size in KiB
# (the uninstall entry's EstimatedSize). UNINSTALL_NSH: Delete for every file, then RMDir
# for every folder, the deepest first, which removes a folder only when it is empty.
foreach(var STAGE INSTALL_NSH UNINSTALL_NSH)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "NsisFileLists.cmake: ${var} is not set")
    endif()
endforeach()

# A text as it goes between the double quotes of an NSIS string.
function(nsis_escape text out)
    string(REPLACE "$" "$$" text "${text}")
    string(REPLACE "\"" "$\\\"" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${STAGE} ${STAGE}/*)
if(NOT files)
    message(FATAL_ERROR "NsisFileLists.cmake: nothing staged in ${STAGE}")
endif()
list(SORT files)

set(install "")
set(uninstall "")
set(folders)
set(bytes 0)
set(last_dir "-")
foreach(file IN LISTS files)
    get_filename_component(dir "${file}" DIRECTORY)
    string(REPLACE "/" "\\" windows_file "${file}")
    nsis_escape("${windows_file}" windows_file)
    if(NOT dir STREQUAL last_dir)
        string(REPLACE "/" "\\" windows_dir "${dir}")
        nsis_escape("${windows_dir}" windows_dir)
        if(dir STREQUAL "")
            string(APPEND install "SetOutPath \"$INSTDIR\"\n")
        else()
            string(APPEND install "SetOutPath \"$INSTDIR\\${windows_dir}\"\n")
        endif()
        set(last_dir "${dir}")
    endif()
    nsis_escape("${STAGE}/${file}" source)
    string(APPEND install "File \"${source}\"\n")
    string(APPEND uninstall "Delete \"$INSTDIR\\${windows_file}\"\n")
    file(SIZE ${STAGE}/${file} size)
    math(EXPR bytes "${bytes} + ${size}")
    while(NOT dir STREQUAL "")
        list(APPEND folders "${dir}")
        get_filename_component(dir "${dir}" DIRECTORY)
    endwhile()
endforeach()

list(REMOVE_DUPLICATES folders)
list(SORT folders)
# A folder sorts before the folders in it: the reverse order empties the inner ones first.
list(REVERSE folders)
foreach(dir IN LISTS folders)
    string(REPLACE "/" "\\" windows_dir "${dir}")
    nsis_escape("${windows_dir}" windows_dir)
    string(APPEND uninstall "RMDir \"$INSTDIR\\${windows_dir}\"\n")
endforeach()

math(EXPR kib "(${bytes} + 1023) / 1024")
string(APPEND install "!define QUORVIN_SIZE_KB ${kib}\n")
file(WRITE ${INSTALL_NSH} "${install}")
file(WRITE ${UNINSTALL_NSH} "${uninstall}")

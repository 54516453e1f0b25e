# quorvin_read_version_data(<version data> <prefix>): reads the "Key=Value" version data
# (app/version/quarvin.version.in, configured) into variables of the caller:
# <prefix>_FixedFileVersion and <prefix>_FixedProductVersion (four numbers separated by
# dots), <prefix>_language and <prefix>_code_page (hexadecimal, from Translation),
# <prefix>_keys (the texts' keys in their order) and <prefix>_value_<key> for each text.
# The program's resource and the installer's version information both come from it.
function(quorvin_read_version_data version_file prefix)
    file(STRINGS ${version_file} lines ENCODING UTF-8)
    set(keys)
    foreach(line IN LISTS lines)
        if(line MATCHES "^#" OR NOT line MATCHES "=")
            continue()
        endif()
        string(FIND "${line}" "=" eq)
        string(SUBSTRING "${line}" 0 ${eq} key)
        math(EXPR from "${eq} + 1")
        string(SUBSTRING "${line}" ${from} -1 value)
        if(key STREQUAL "FixedFileVersion" OR key STREQUAL "FixedProductVersion")
            set(${prefix}_${key} "${value}" PARENT_SCOPE)
        elseif(key STREQUAL "Translation")
            string(REPLACE " " ";" parts "${value}")
            list(GET parts 0 language)
            list(GET parts 1 code_page)
            set(${prefix}_language ${language} PARENT_SCOPE)
            set(${prefix}_code_page ${code_page} PARENT_SCOPE)
        else()
            list(APPEND keys ${key})
            set(${prefix}_value_${key} "${value}" PARENT_SCOPE)
        endif()
    endforeach()
    set(${prefix}_keys ${keys} PARENT_SCOPE)
endfunction()

# quorvin_windows_resource(<target> <version data> <file name>): gives the Windows program
# <target> its resources: the version information (VERSIONINFO, string table 041103A4)
# from the same "Key=Value" version data that the Linux build puts in an ELF section, with
# OriginalFilename set to <file name>; the main icon; and the hand cursor "HANDPOINT".
# The icon and the cursor come from QUORVIN_WINDOWS_ICON and QUORVIN_WINDOWS_CURSOR when
# they are set (drawn by the host's build tools), else the resource has neither.
function(quorvin_windows_resource target version_file file_name)
    quorvin_read_version_data(${version_file} version)
    string(REPLACE "." "," FixedFileVersion "${version_FixedFileVersion}")
    string(REPLACE "." "," FixedProductVersion "${version_FixedProductVersion}")
    set(language ${version_language})
    set(code_page ${version_code_page})
    set(strings "")
    foreach(key IN LISTS version_keys)
        set(value "${version_value_${key}}")
        if(key STREQUAL "OriginalFilename")
            set(value "${file_name}")
        endif()
        string(REPLACE "\"" "\"\"" value "${value}")
        string(APPEND strings "            VALUE \"${key}\", \"${value}\"\n")
    endforeach()
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    set(extra "")
    if(QUORVIN_WINDOWS_ICON)
        string(APPEND extra "1 ICON \"${QUORVIN_WINDOWS_ICON}\"\n")
    endif()
    if(QUORVIN_WINDOWS_CURSOR)
        string(APPEND extra "HANDPOINT CURSOR \"${QUORVIN_WINDOWS_CURSOR}\"\n")
    endif()
    file(CONFIGURE OUTPUT ${rc} @ONLY CONTENT [[
#pragma code_page(65001)
#include <winver.h>
@extra@
1 VERSIONINFO
FILEVERSION @FixedFileVersion@
PRODUCTVERSION @FixedProductVersion@
FILEFLAGSMASK VS_FFI_FILEFLAGSMASK
FILEFLAGS 0
FILEOS VOS_NT_WINDOWS32
FILETYPE VFT_APP
FILESUBTYPE VFT2_UNKNOWN
BEGIN
    BLOCK "StringFileInfo"
    BEGIN
        BLOCK "@language@@code_page@"
        BEGIN
@strings@        END
    END
    BLOCK "VarFileInfo"
    BEGIN
        VALUE "Translation", 0x@language@, 0x@code_page@
    END
END
]])
    target_sources(${target} PRIVATE ${rc})
endfunction()

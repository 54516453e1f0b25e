# quorvin_png_pictures(<target> <resource name> PREFIX <prefix> BASE <folder> FILES <svg>...
#                      [LARGE]): for a build without Qt's SVG support, draws each SVG as PNGs
# on the build machine (QUORVIN_HOST_TOOLS/quorvin_render_icon) and adds them to the
# target's resources where the SVG would be: "<name>.png" (16 pixels) and "<name>@2x.png"
# (32); with LARGE also "<name>-48.png" and "<name>-256.png". PictureIcon finds them.
function(quorvin_png_pictures target resource_name)
    cmake_parse_arguments(P "LARGE" "PREFIX;BASE" "FILES" ${ARGN})
    set(render ${QUORVIN_HOST_TOOLS}/quorvin_render_icon)
    if(NOT EXISTS ${render})
        message(FATAL_ERROR "quorvin_render_icon for the build machine is not in QUORVIN_HOST_TOOLS (${QUORVIN_HOST_TOOLS}); tools/build-windows builds it")
    endif()
    set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/${resource_name}_png)
    set(pngs)
    foreach(svg IN LISTS P_FILES)
        get_filename_component(stem ${svg} NAME_WE)
        get_filename_component(sub ${svg} DIRECTORY)
        file(RELATIVE_PATH sub ${CMAKE_CURRENT_SOURCE_DIR}/${P_BASE} ${CMAKE_CURRENT_SOURCE_DIR}/${sub})
        foreach(size_suffix 16: 32:@2x 48:-48 256:-256)
            string(REPLACE ":" ";" parts "${size_suffix}")
            list(GET parts 0 size)
            list(LENGTH parts n)
            set(suffix "")
            if(n GREATER 1)
                list(GET parts 1 suffix)
            endif()
            if(size GREATER 32 AND NOT P_LARGE)
                continue()
            endif()
            set(png ${out_dir}/${sub}/${stem}${suffix}.png)
            add_custom_command(
                OUTPUT ${png}
                COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}/${sub}
                COMMAND ${render} ${CMAKE_CURRENT_SOURCE_DIR}/${svg} ${size} ${png}
                DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${svg}
                VERBATIM)
            list(APPEND pngs ${png})
        endforeach()
    endforeach()
    qt_add_resources(${target} ${resource_name} PREFIX ${P_PREFIX} BASE ${out_dir} FILES ${pngs})
endfunction()

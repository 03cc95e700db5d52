# The libraries of src/, one per folder of the layer table cmake/layers.txt,
# each linked to the folders it is built on. The table is the one place that
# says what may use what; scripts/check-layers.py holds the includes to it.

function(korvex_read_layers)
  file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/layers.txt lines)
  set(folders "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line STREQUAL "")
      continue()
    endif()
    string(FIND "${line}" ":" colon)
    string(SUBSTRING "${line}" 0 ${colon} folder)
    math(EXPR rest "${colon} + 1")
    string(SUBSTRING "${line}" ${rest} -1 below)
    string(STRIP "${folder}" folder)
    string(STRIP "${below}" below)
    separate_arguments(below)
    list(APPEND folders ${folder})
    set(KORVEX_BELOW_${folder} "${below}" CACHE INTERNAL "")
  endforeach()
  set(KORVEX_FOLDERS "${folders}" CACHE INTERNAL "")
endfunction()

# korvex_platform, korvex_platform_widgets, korvex_base, ...
function(korvex_library_name folder out)
  string(REPLACE "/" "_" name "${folder}")
  set(${out} korvex_${name} PARENT_SCOPE)
endfunction()

function(korvex_add_layer_libraries)
  foreach(folder IN LISTS KORVEX_FOLDERS)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
         ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/src/${folder}/*.h)
    # A subfolder that is a layer of its own is not part of this one.
    foreach(other IN LISTS KORVEX_FOLDERS)
      string(FIND "${other}" "${folder}/" at)
      if(at EQUAL 0)
        list(FILTER sources EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/src/${other}/")
      endif()
    endforeach()
    # The programs' main() functions are the executables' own.
    list(FILTER sources EXCLUDE REGEX "/src/app/(main|FdSimMain)\\.cpp$")
    if(NOT sources)
      set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
    endif()
    korvex_library_name(${folder} lib)
    add_library(${lib} STATIC ${sources})
    target_include_directories(${lib} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    foreach(below IN LISTS KORVEX_BELOW_${folder})
      korvex_library_name(${below} below_lib)
      target_link_libraries(${lib} PUBLIC ${below_lib})
    endforeach()
  endforeach()
  # Qt: the platform layer exposes Qt Core and Gui (drawing into images works
  # without widgets); only platform/widgets, and what is built on it (the
  # windows and the application), link Qt Widgets.
  target_link_libraries(korvex_platform PUBLIC Qt6::Core Qt6::Gui)
  target_link_libraries(korvex_platform_widgets PUBLIC Qt6::Widgets Qt6::PrintSupport)
  # The web map's tiles from a tile server (platform/widgets/TileMapWidget).
  target_link_libraries(korvex_platform_widgets PRIVATE Qt6::Network)
  # The window libraries parse the Qt Widgets headers once (cmake/QtWidgetsPch.h).
  # They do no numerical work: a test build compiles them with the test code's
  # options (korvex_test_code_options, e.g. -O0), which halves their compile time.
  foreach(lib korvex_platform_widgets korvex_windows)
    target_precompile_headers(${lib} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/QtWidgetsPch.h)
    target_compile_options(${lib} PRIVATE ${korvex_test_code_options})
  endforeach()
  # PROJ: the projection layer of the platform (platform/Projection) calls it.
  target_link_libraries(korvex_platform PRIVATE PkgConfig::PROJ)
  # HDF5 with its table interface: the HDF5 layer of the platform
  # (platform/Hdf5File) calls it.
  target_include_directories(korvex_platform PRIVATE ${HDF5_INCLUDE_DIRS})
  target_link_libraries(korvex_platform PRIVATE ${HDF5_HL_LIBRARIES} ${HDF5_C_LIBRARIES})
endfunction()

# True in out when folder is built, directly or not, on base_folder.
function(korvex_built_on folder base_folder out)
  set(todo ${KORVEX_BELOW_${folder}})
  set(seen "")
  set(found FALSE)
  while(todo)
    list(POP_FRONT todo f)
    if(f STREQUAL base_folder)
      set(found TRUE)
    endif()
    if(NOT f IN_LIST seen)
      list(APPEND seen ${f})
      list(APPEND todo ${KORVEX_BELOW_${f}})
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Helpers that keep the per-folder libraries uniform.
set(KORVEX_MODULES "" CACHE INTERNAL "")

function(korvex_add_module name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp
       ${PROJECT_SOURCE_DIR}/src/${name}/*.h)
  if(NOT sources)
    set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(korvex_${name} STATIC ${sources})
  target_include_directories(korvex_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  # Only the platform layer and window files use Qt; the include path is
  # public so window files in other folders can reach their Qt classes.
  target_link_libraries(korvex_${name} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets)
  set(KORVEX_MODULES ${KORVEX_MODULES} korvex_${name} CACHE INTERNAL "")
endfunction()

function(korvex_link_all target)
  string(REPLACE ";" "," group "${KORVEX_MODULES}")
  target_link_libraries(${target} PRIVATE "$<LINK_GROUP:RESCAN,${group}>"
                        Qt6::Core Qt6::Gui Qt6::Widgets)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
endfunction()

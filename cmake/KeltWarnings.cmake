# Shared compile settings: strict warnings everywhere, sanitizers on request.
function(kelt_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                                           -Wnon-virtual-dtor -Wold-style-cast
                                           -Wcast-align -Woverloaded-virtual)
  if(KELT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
endfunction()

if(KELT_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Every folder's CMakeLists includes the *.cmake fragments beside it, so that
# each area of a folder (logic, forms, launcher, ...) keeps its own list.
macro(kelt_include_fragments)
  file(GLOB _kelt_fragments CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cmake)
  list(SORT _kelt_fragments)
  foreach(_kelt_fragment IN LISTS _kelt_fragments)
    include(${_kelt_fragment})
  endforeach()
endmacro()

# The pictures are drawn by our own small program at build time and compiled
# into the forms library as Qt resources under :/kelt/pictures.
add_executable(kelt_draw_pictures DrawPictures.cpp)
kelt_target_defaults(kelt_draw_pictures)
target_link_libraries(kelt_draw_pictures PRIVATE Qt6::Gui)

set(KELT_PICTURES scriba.png simora.png wavel.png corvat.png download.png
    kelt.png logo.png)
set(_pictures_dir ${CMAKE_CURRENT_BINARY_DIR}/pictures)
set(_picture_files)
set(_qrc_entries)
foreach(picture IN LISTS KELT_PICTURES)
  list(APPEND _picture_files ${_pictures_dir}/${picture})
  string(APPEND _qrc_entries "    <file>pictures/${picture}</file>\n")
endforeach()
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/kelt_pictures.qrc.in
     "<RCC>\n  <qresource prefix=\"/kelt\">\n${_qrc_entries}  </qresource>\n</RCC>\n")
configure_file(${CMAKE_CURRENT_BINARY_DIR}/kelt_pictures.qrc.in
               ${CMAKE_CURRENT_BINARY_DIR}/kelt_pictures.qrc COPYONLY)

add_custom_command(
  OUTPUT ${_picture_files}
  COMMAND kelt_draw_pictures ${_pictures_dir}
  DEPENDS kelt_draw_pictures
  COMMENT "Drawing the program's pictures")
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/qrc_kelt_pictures.cpp
  COMMAND Qt6::rcc --name kelt_pictures
          -o ${CMAKE_CURRENT_BINARY_DIR}/qrc_kelt_pictures.cpp
          ${CMAKE_CURRENT_BINARY_DIR}/kelt_pictures.qrc
  DEPENDS ${_picture_files} ${CMAKE_CURRENT_BINARY_DIR}/kelt_pictures.qrc
  COMMENT "Compiling the pictures into resources")

add_library(kelt_pictures STATIC ${CMAKE_CURRENT_BINARY_DIR}/qrc_kelt_pictures.cpp)
target_link_libraries(kelt_pictures PRIVATE Qt6::Core)
target_link_libraries(kelt_forms PUBLIC kelt_pictures)

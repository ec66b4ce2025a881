# kelt-demo writes an invented suite and vendor installation with a sample
# project; its environment puts the stand-in programs first on PATH.
add_library(kelt_demo_installation STATIC
  demo/DemoInstallation.cpp demo/DemoInstallation.h
)
kelt_target_defaults(kelt_demo_installation)
target_include_directories(kelt_demo_installation PUBLIC ${PROJECT_SOURCE_DIR})

add_executable(kelt-demo demo/main.cpp)
kelt_target_defaults(kelt-demo)
target_link_libraries(kelt-demo PRIVATE kelt_demo_installation)
target_compile_definitions(kelt-demo PRIVATE
  KELT_STANDIN_BIN="${CMAKE_BINARY_DIR}/standin-bin")

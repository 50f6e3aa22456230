# Included by bench/CMakeLists.txt when the desktop program is built.
if(TARGET velorn_design_window)
  add_executable(bench_design_window ${CMAKE_CURRENT_LIST_DIR}/bench_design_window.cpp)
  target_link_libraries(bench_design_window PRIVATE velorn_design_window velorn_ui
                        benchmark::benchmark)
endif()

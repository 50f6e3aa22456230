# SPDX-License-Identifier: GPL-3.0-or-later
# Included by bench/CMakeLists.txt when the desktop program is built.
if(TARGET velorn_ui)
  find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
  add_executable(bench_ui ${CMAKE_CURRENT_LIST_DIR}/bench_ui.cpp)
  target_link_libraries(bench_ui PRIVATE velorn_ui Qt6::Test benchmark::benchmark)

  # Start-up to the first painted window against a trivial Qt window
  # (bench/ui_startup.sh runs them under Xvfb and openbox).
  add_executable(trivial_window ${CMAKE_CURRENT_LIST_DIR}/trivial_window.cpp)
  target_link_libraries(trivial_window PRIVATE Qt6::Widgets)
  find_package(X11 REQUIRED)
  if(X11_Xdamage_FOUND)
    add_executable(bench_first_paint ${CMAKE_CURRENT_LIST_DIR}/bench_first_paint.cpp)
    target_link_libraries(bench_first_paint PRIVATE X11::X11 X11::Xdamage)
    add_dependencies(bench_first_paint velorn trivial_window)
  endif()
endif()

# SPDX-License-Identifier: GPL-3.0-or-later
# Included by bench/CMakeLists.txt when the desktop program is built.
if(TARGET velorn_ui)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  add_executable(bench_ui ${CMAKE_CURRENT_LIST_DIR}/bench_ui.cpp)
  target_link_libraries(bench_ui PRIVATE velorn_ui Qt6::Test benchmark::benchmark)
endif()

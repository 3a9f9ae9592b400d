# SPDX-License-Identifier: MIT
# The layers, enforced: each library is linked whole into an empty program together with the
# libraries below it and nothing else, as part of every build. A call upward (the question file
# into the console, the quiz into the authors' check) leaves a symbol undefined, and the build
# stops there with the name of the call.
function(typwahl_layer library)
  set(target layer_${library})
  add_executable(${target} ${PROJECT_SOURCE_DIR}/cmake/layers/alone.cpp)
  target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>" ${ARGN})
endfunction()

typwahl_layer(text)
typwahl_layer(console text)
typwahl_layer(console_terminal console text ${CURSES_LIBRARIES})
typwahl_layer(questionfile text)
typwahl_layer(quiz questionfile console text)
typwahl_layer(authors quiz questionfile console text)

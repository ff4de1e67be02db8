# The stylers that styled actions give the windows they open: the browse styler with its
# grid painter, and the band-chart and web-view stylers. Apart from the actions, so that
# the action target never links the grid.
add_library(RvsGridStylers STATIC
  ${CMAKE_CURRENT_LIST_DIR}/RvsStylers.cpp ${CMAKE_CURRENT_LIST_DIR}/RvsStylers.h
)
target_include_directories(RvsGridStylers PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(RvsGridStylers PUBLIC RvsActions TarvoGridModel)

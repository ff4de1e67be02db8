# The grid bound to a data-table view, without widgets: binding, refreshes, focus and marks
# across refreshes, sorting from the header, search, widths and the copied text.
add_library(RvsGridModel STATIC
  ${CMAKE_CURRENT_LIST_DIR}/RvsGrid.cpp ${CMAKE_CURRENT_LIST_DIR}/RvsGrid.h
)
target_include_directories(RvsGridModel PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(RvsGridModel PUBLIC RvsGridStylers TarvoGridModel RvsTables)
target_link_libraries(RvsGridModel PUBLIC RvsExport Win1251 TarvoLocale)

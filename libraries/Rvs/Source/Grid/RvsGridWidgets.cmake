# The data grid on screen.
if(NOT TT_TSAN)
  add_library(RvsGrid STATIC
    ${CMAKE_CURRENT_LIST_DIR}/RvsGridView.cpp ${CMAKE_CURRENT_LIST_DIR}/RvsGridView.h
  )
  target_include_directories(RvsGrid PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(RvsGrid PUBLIC RvsGridModel TarvoControls Qt6::Widgets)
endif()

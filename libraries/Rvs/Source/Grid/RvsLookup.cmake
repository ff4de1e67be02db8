# The lookup combo box: its rules with the data grid's model, its widget with the data grid.
target_sources(RvsGridModel PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/RvsLookupModel.cpp ${CMAKE_CURRENT_LIST_DIR}/RvsLookupModel.h
)
if(NOT TT_TSAN)
  target_sources(RvsGrid PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/RvsLookup.cpp ${CMAKE_CURRENT_LIST_DIR}/RvsLookup.h
    ${CMAKE_CURRENT_LIST_DIR}/RvsLookupPresentation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RvsLookupPresentation.h
  )
endif()

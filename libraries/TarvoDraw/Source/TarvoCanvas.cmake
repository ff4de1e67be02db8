# The drawing canvas: the interface, its QPainter implementation and the graphics switch.
add_library(TarvoCanvas STATIC
  vyDrawing.cpp vyDrawing.h
  vyCanvasQt.cpp vyCanvasQt.h
  zoGraphics.cpp zoGraphics.h
)
target_include_directories(TarvoCanvas PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(TarvoCanvas PUBLIC Rtl Qt6::Gui)
target_sources(TarvoCanvas PRIVATE BufferCanvas.cpp BufferCanvas.h)
# The run-time layer's canvas drawn through a QPainter: what cell renderers and the window
# layers paint with.
target_sources(TarvoCanvas PRIVATE PainterCanvas.cpp PainterCanvas.h)

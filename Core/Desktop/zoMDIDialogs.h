#pragma once
// The desktop's dialogs as the main window runs them, declared apart from the dialogs: their
// base declares a border style "bsSingle" of its own beside the desktop widgets' one, so the
// dialogs' headers and the desktop's views cannot meet in one file.

class QWidget;
class TImageList;
class TMDIFrame;
class TMDILayer;
class TMDIManager;

// Installs the sheet edit dialog as the desktop manager's editor of new sheets and
// IconFromFile as its loader of sheet icons (zoMDILayerEditDialog.h). Both need
// FindLayerEditHost to find a host.
void InstallSheetEditDialog();
// "Setup Sheets" for the manager's active board, modal over `parent`; the modal result.
int ShowSetupSheets(TMDIManager& manager, TImageList* windowImages, QWidget* parent);
// "Go To Window" over the board of `layer`, modal over `parent`: the chosen window, null when
// the user cancelled. Either image list may be null; both must outlive the call.
TMDIFrame* ChooseWindow(TMDIManager& manager, TMDILayer* layer, TImageList* windowImages,
                        TImageList* sheetImages, QWidget* parent);

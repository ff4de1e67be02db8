#pragma once
// What the sheet edit dialog (zoMDILayerEditDialog.h) needs of its host, apart from the dialog
// so that a window can implement it without the dialog's declarations.

class IMDIManagerHost;
class TImageList;

// The sheet images and the mapping between positions of the icon box
// (0 .. PageImagesCount() - 1) and sheet icon numbers. The main window implements it beside
// the desktop manager's host interface, IMDIManagerHost.
class ILayerEditHost {
 public:
  virtual ~ILayerEditHost() = default;
  virtual TImageList& GetSheetImages() = 0;
  virtual int PageImagesCount() = 0;
  virtual int IndexToIcon(int index) = 0;
  virtual int IconToIndex(int icon) = 0;
};

// The sheet edit dialog's host of a desktop: the manager's host itself when it implements
// ILayerEditHost, else its host window (IMDIManagerHost::HostWindow) when that does; null
// when neither does.
ILayerEditHost* FindLayerEditHost(IMDIManagerHost& host);

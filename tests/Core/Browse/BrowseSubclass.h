#pragma once
// The class of a test's own table window, a TfrBaseBrowse subclass: the table window's class
// with its windows made as `Browse`.
//
//   static const TBaseChildClass& ClassInfo() { return BrowseSubclassInfo<TMyBrowse>(); }

#include "Core/Browse/zoBaseBrowseFrame.h"

#include <memory>

template <class Browse> const TBaseChildClass& BrowseSubclassInfo() {
  static const TBaseChildClass kInfo = [] {
    TBaseChildClass copy = TfrBaseBrowse::ClassInfo();
    copy.Create = [](TMDIManager& manager) -> std::unique_ptr<TBaseChild> {
      return std::make_unique<Browse>(manager);
    };
    return copy;
  }();
  return kInfo;
}

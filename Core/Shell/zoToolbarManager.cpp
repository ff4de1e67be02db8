/*
 * Keeps captions and flags in a hash keyed by the toolbar's address, filled by Register and read
 * by the look-ups.
 */
#include "Core/Shell/zoToolbarManager.h"

#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Xml.h"

void TToolbarManager::Register(const IToolbar* toolbar, const QString& caption, bool customizable,
                               bool visible) {
  if (fToolbars.contains(toolbar))
    throw EListError(QStringLiteral("Duplicates not allowed"));
  fToolbars.insert(toolbar, TToolbarProperties{caption, customizable, visible});
}

QString TToolbarManager::ToolbarCaption(const IToolbar* toolbar) const {
  auto found = fToolbars.constFind(toolbar);
  if (found != fToolbars.constEnd())
    return found->Caption;
  // A null toolbar gives an empty string.
  return toolbar ? toolbar->ToolbarName() : QString();
}

const TToolbarProperties* TToolbarManager::Properties(const IToolbar* toolbar) const {
  auto found = fToolbars.constFind(toolbar);
  // Points into the hash, so it holds only until the next Register, which may move the entries.
  return found != fToolbars.constEnd() ? &*found : nullptr;
}

void TToolbarManager::Load(const TXmlNode& /*bars*/) const {}

void TToolbarManager::Save(const TXmlNode& /*bars*/) const {}

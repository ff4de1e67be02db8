/*
 * Adds only the edition's texts; the behaviour is that of the base price frame.
 */
#include "Currency/fqTransElemPriceFrame.h"

#include "Currency/fqTransElemTexts.h"

TfrmTransElemPriceC::TfrmTransElemPriceC(TTransControl* parent, const QString& name)
    : TfrmTransElemPriceA(parent, name) {
  TranslateElementTexts(this, QStringLiteral("TransElemPriceC"));
}

#pragma once
// Structural comparison of two XML trees: element names, attribute sets (any order), the
// trimmed own text of leaf elements and the children in order. Layout (indentation, line
// ends) does not count. Gives the path of the first difference, or '' when equal.
//
//   EXPECT_EQ(tt_test::XmlDifference(written.DocumentElement(), fixture.DocumentElement()), "");

#include "Platform/Rtl/Xml.h"

#include <QString>
#include <algorithm>
#include <string>

namespace tt_test {

inline std::string XmlDifference(const TXmlNode& left, const TXmlNode& right,
                                 const QString& path = QString()) {
  if (!left || !right)
    return (left || right) ? (path + QStringLiteral(": missing element")).toStdString() : "";
  const QString here = path + u'/' + left.Name();
  if (left.Name() != right.Name())
    return (here + QStringLiteral(": element ") + right.Name()).toStdString();
  QStringList leftNames = left.AttributeNames();
  QStringList rightNames = right.AttributeNames();
  std::sort(leftNames.begin(), leftNames.end());
  std::sort(rightNames.begin(), rightNames.end());
  if (leftNames != rightNames)
    return (here + QStringLiteral(": attributes [") + leftNames.join(u',') +
            QStringLiteral("] vs [") + rightNames.join(u',') + u']')
        .toStdString();
  for (const QString& name : leftNames)
    if (left.Attribute(name) != right.Attribute(name))
      return (here + QStringLiteral("@") + name + QStringLiteral(": \"") + left.Attribute(name) +
              QStringLiteral("\" vs \"") + right.Attribute(name) + u'"')
          .toStdString();
  const auto leftChildren = left.Children();
  const auto rightChildren = right.Children();
  if (leftChildren.empty() && rightChildren.empty()) {
    if (left.Text().trimmed() != right.Text().trimmed())
      return (here + QStringLiteral(": text \"") + left.Text() + QStringLiteral("\" vs \"") +
              right.Text() + u'"')
          .toStdString();
    return "";
  }
  if (leftChildren.size() != rightChildren.size())
    return (here + QStringLiteral(": %1 vs %2 children")
                       .arg(leftChildren.size())
                       .arg(rightChildren.size()))
        .toStdString();
  for (std::size_t i = 0; i < leftChildren.size(); ++i) {
    std::string difference = XmlDifference(leftChildren[i], rightChildren[i], here);
    if (!difference.empty())
      return difference;
  }
  return "";
}

} // namespace tt_test

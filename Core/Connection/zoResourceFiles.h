#pragma once
// Files of the program's resource tree named as the program's resources are: "name" for a
// file at the root, "module/name" for a file in the folder of a module. Names match without
// regard to ASCII letter case, as resource names always have.

#include <QString>

// The resource path (":/...") of the file, or empty when there is none.
QString FindResourceFile(const QString& name);

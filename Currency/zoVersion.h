#pragma once
// The program's version: the build's version record (the version resource compiled in)
// becomes the application's version at start-up.

// Sets the application's version to the product version of the version record.
void ApplyVersionInfo();

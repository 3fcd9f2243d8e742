#pragma once
// Where a save dialog starts when the folder it would start in cannot take
// a new file (an installed program's read-only folder, a folder removed
// since): the user's documents folder, else the home folder.

#include <QString>

namespace mra {

// `folder` when it is a folder that can take a new file; otherwise the
// user's documents folder where it exists, else the home folder.
QString WritableStartFolder(const QString& folder);

}  // namespace mra

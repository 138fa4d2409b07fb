// Naming the file a crop is written to: beside its source, the source's name without an earlier
// date-time marker, the marker of the commit, and ".jpg" whatever the source's format.
#pragma once

#include <QString>

namespace render {

// The new file's name (not its folder) for the picture file at sourcePath, with the date-time
// marker given (as GetDateAndTime writes it); made fit for a file name. A copy number above 1
// goes before the marker, after a blank: the name to take when the first ones are taken.
QString CropFileName(const QString& sourcePath, const QString& marker, int copy = 1);

} // namespace render
